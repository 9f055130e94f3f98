// A radio station on loopback for tests: every connection gets the same body. A client that asks for
// stream titles ("Icy-MetaData: 1") gets the body in blocks of `metaint` bytes, each followed by a
// metadata block that holds the title `titles` names for that block (empty elsewhere); any other
// client gets the body with its length. `headers` are the station's own response lines (icy-*).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace vorna::test {

class RadioStation {
public:
    RadioStation(std::vector<std::uint8_t> body, std::map<int, std::string> titles,
                 std::string headers = "icy-name: Loopback FM\r\n", std::size_t metaint = 8000)
        : body_(std::move(body)),
          titles_(std::move(titles)),
          headers_(std::move(headers)),
          metaint_(metaint) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 4);
        thread_ = std::thread([this] { serve(); });
    }
    ~RadioStation() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    RadioStation(const RadioStation&) = delete;
    RadioStation& operator=(const RadioStation&) = delete;

    std::string url(const std::string& path = "/live") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    void serve() {
        while (!stop_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            const bool icy = request.find("Icy-MetaData: 1") != std::string::npos;
            std::string head = "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n" + headers_;
            head += icy ? "icy-metaint: " + std::to_string(metaint_) + "\r\n"
                        : "Content-Length: " + std::to_string(body_.size()) + "\r\n";
            head += "\r\n";
            ::send(c, head.data(), head.size(), MSG_NOSIGNAL);
            for (std::size_t at = 0, block = 0; at < body_.size() && !stop_; ++block) {
                const std::size_t n = icy ? std::min(metaint_, body_.size() - at) : body_.size() - at;
                if (::send(c, body_.data() + at, n, MSG_NOSIGNAL) < 0) break;
                at += n;
                if (!icy) continue;
                std::string meta(1, '\0');
                if (const auto title = titles_.find(static_cast<int>(block)); title != titles_.end()) {
                    const std::string text = "StreamTitle='" + title->second + "';";
                    meta[0] = static_cast<char>((text.size() + 15) / 16);
                    meta += text;
                    meta.resize(1 + static_cast<std::size_t>(meta[0]) * 16, '\0');
                }
                ::send(c, meta.data(), meta.size(), MSG_NOSIGNAL);
            }
            ::close(c);
        }
    }

    std::vector<std::uint8_t> body_;
    std::map<int, std::string> titles_;
    std::string headers_;
    std::size_t metaint_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace vorna::test
