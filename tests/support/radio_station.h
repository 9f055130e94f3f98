// A radio station on loopback for tests: every connection gets the same body. A client that asks for
// stream titles ("Icy-MetaData: 1") gets the body in blocks of `metaint` bytes, each followed by a
// metadata block that holds the title `titles` names for that block (empty elsewhere); any other
// client gets the body with its length. `headers` are the station's own response lines (icy-*).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/loopback_http.h"

namespace vorna::test {

class RadioStation {
public:
    RadioStation(std::vector<std::uint8_t> body, std::map<int, std::string> titles,
                 std::string headers = "icy-name: Loopback FM\r\n", std::size_t metaint = 8000)
        : body_(std::move(body)),
          titles_(std::move(titles)),
          headers_(std::move(headers)),
          metaint_(metaint),
          http_([this](const std::string& request, int fd) { serve(request, fd); }) {}
    RadioStation(const RadioStation&) = delete;
    RadioStation& operator=(const RadioStation&) = delete;

    std::string url(const std::string& path = "/live") const { return http_.url(path); }

private:
    void serve(const std::string& request, int fd) {
        const bool icy = request.find("Icy-MetaData: 1") != std::string::npos;
        std::string head = "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n" + headers_;
        head += icy ? "icy-metaint: " + std::to_string(metaint_) + "\r\n"
                    : "Content-Length: " + std::to_string(body_.size()) + "\r\n";
        head += "\r\n";
        if (!LoopbackHttp::send_all(fd, head)) return;
        const std::string_view body(reinterpret_cast<const char*>(body_.data()), body_.size());
        for (std::size_t at = 0, block = 0; at < body.size() && !http_.stopping(); ++block) {
            const std::size_t n = icy ? std::min(metaint_, body.size() - at) : body.size() - at;
            if (!LoopbackHttp::send_all(fd, body.substr(at, n))) return;
            at += n;
            if (!icy) continue;
            std::string meta(1, '\0');
            if (const auto title = titles_.find(static_cast<int>(block)); title != titles_.end()) {
                const std::string text = "StreamTitle='" + title->second + "';";
                meta[0] = static_cast<char>((text.size() + 15) / 16);
                meta += text;
                meta.resize(1 + static_cast<std::size_t>(meta[0]) * 16, '\0');
            }
            if (!LoopbackHttp::send_all(fd, meta)) return;
        }
    }

    std::vector<std::uint8_t> body_;
    std::map<int, std::string> titles_;
    std::string headers_;
    std::size_t metaint_;
    LoopbackHttp http_;  // last: its threads serve with the members above
};

}  // namespace vorna::test
