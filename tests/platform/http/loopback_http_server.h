// A tiny HTTP/1.1 server on 127.0.0.1 for tests: fixed answers by path (the whole request target, else
// the path without its query), one request per connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorna::test {

struct HttpAnswer {
    int status = 200;
    std::string reason = "OK";
    std::string body;
    // Sent as Content-Length when not negative; larger than the body and with close_early, the
    // connection ends before the promised bytes (a download cut short).
    long long content_length = -1;
    bool close_early = false;
    int chunk = 0;  // bytes per write, 0 = all at once
    int chunk_pause_ms = 0;
    std::string location;              // a Location header (redirects)
    std::vector<std::string> headers;  // further header lines, "Name: value"
    // Sends the head and then a byte every 50 ms until the client leaves or the server stops (an
    // answer that never ends).
    bool never_ends = false;
    bool send_length = true;  // false: no Content-Length, the body ends when the connection closes
};

class LoopbackHttpServer {
public:
    LoopbackHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer() {
        stop_.store(true);
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void set(const std::string& path, HttpAnswer answer) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }
    // The raw head (request line and headers) of every request received, in order.
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // The body of every request received (empty for a GET), in the same order.
    std::vector<std::string> bodies() const {
        std::lock_guard lock(mutex_);
        return bodies_;
    }
    std::size_t request_count() const {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }

private:
    void serve() {
        while (!stop_.load()) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            handle(c);
            ::close(c);
        }
    }
    void handle(int c) {
        std::string head;
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            head.append(buf, static_cast<size_t>(n));
        }
        const size_t end_of_head = head.find("\r\n\r\n") + 4;
        std::string body = head.substr(end_of_head);
        head.resize(end_of_head - 4);
        const size_t expected = content_length_of(head);
        while (body.size() < expected) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            body.append(buf, static_cast<size_t>(n));
        }
        const size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        const std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        HttpAnswer a;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(head);
            bodies_.push_back(body);
            auto it = answers_.find(path);
            if (it == answers_.end()) it = answers_.find(path.substr(0, path.find('?')));
            if (it == answers_.end()) {
                a.status = 404;
                a.reason = "Not Found";
                a.body = "no such file";
            } else {
                a = it->second;
            }
        }
        const long long length =
            a.content_length >= 0 ? a.content_length : static_cast<long long>(a.body.size());
        std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + a.reason + "\r\n";
        if (!a.never_ends && a.send_length) out += "Content-Length: " + std::to_string(length) + "\r\n";
        out += "Connection: close\r\n";
        if (!a.location.empty()) out += "Location: " + a.location + "\r\n";
        for (const std::string& h : a.headers) out += h + "\r\n";
        out += "\r\n";
        send_all(c, out);
        if (a.never_ends) {
            while (!stop_.load() && send_all(c, " "))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return;
        }
        const size_t step = a.chunk > 0 ? static_cast<size_t>(a.chunk) : a.body.size();
        for (size_t at = 0; at < a.body.size() && !stop_.load(); at += step) {
            if (!send_all(c, a.body.substr(at, step))) return;
            if (a.chunk_pause_ms > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(a.chunk_pause_ms));
        }
        if (a.close_early) ::shutdown(c, SHUT_RDWR);
    }
    static size_t content_length_of(const std::string& head) {
        std::string lower = head;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const size_t at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::stoul(head.substr(at + 17));
    }
    static bool send_all(int c, const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::send(c, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, HttpAnswer> answers_;
    std::vector<std::string> requests_;
    std::vector<std::string> bodies_;
};

}  // namespace vorna::test
