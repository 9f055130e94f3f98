// A small HTTP server on loopback for tests: every connection runs on a thread of its own and gets
// what the test's handler writes for its request (the head up to the empty line). The handler writes
// raw bytes, so it can answer as a radio station, an HTML page, a redirect or a server that never ends
// its headers; it returns when it is done, and the connection is then closed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vorna::test {

class LoopbackHttp {
public:
    // request: the request's head; fd: the connection. stopping() tells a handler that writes without
    // end to give up.
    using Handler = std::function<void(const std::string& request, int fd)>;

    explicit LoopbackHttp(Handler handler) : handler_(std::move(handler)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 16);
        accept_thread_ = std::thread([this] { accept_loop(); });
    }
    ~LoopbackHttp() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        accept_thread_.join();
        std::lock_guard lock(mutex_);
        for (Connection& c : connections_) {
            ::shutdown(c.fd, SHUT_RDWR);
            c.thread.join();
            ::close(c.fd);
        }
    }
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }
    int requests() const { return requests_.load(); }
    bool stopping() const { return stop_.load(); }

    // Writes all bytes; false when the peer is gone.
    static bool send_all(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // The path of a request's first line ("GET /live HTTP/1.1" gives "/live").
    static std::string path_of(const std::string& request) {
        const std::size_t from = request.find(' ');
        const std::size_t to = request.find(' ', from + 1);
        return from == std::string::npos || to == std::string::npos ? std::string()
                                                                    : request.substr(from + 1, to - from - 1);
    }

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
    };

    void accept_loop() {
        while (!stop_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::lock_guard lock(mutex_);
            if (stop_) {
                ::close(c);
                return;
            }
            connections_.push_back({c, std::thread([this, c] { serve(c); })});
        }
    }
    void serve(int c) {
        std::string request;
        char buf[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<std::size_t>(n));
        }
        ++requests_;
        handler_(request, c);
        ::shutdown(c, SHUT_WR);
    }

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::list<Connection> connections_;
    std::thread accept_thread_;
};

}  // namespace vorna::test
