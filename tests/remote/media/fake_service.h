// A fake web service on loopback for the online services' tests: one canned answer (set whole, or as a
// JSON body with a status), an optional delay before it, and the head and body of the last request
// it received.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "support/loopback_http.h"

namespace vorna::test {

// One canned answer and what the fake service received.
struct FakeService {
    int requests() const { return http.requests(); }
    std::mutex mutex;
    std::string head, body;
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: 4\r\n\r\nID3x";
    int delay_ms = 0;
    test::LoopbackHttp http{[this](const std::string& request, int fd) {
        std::string rest = request.substr(request.find("\r\n\r\n") + 4);
        const std::size_t at = request.find("Content-Length: ");
        const std::size_t length = at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
        char buf[4096];
        while (rest.size() < length) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            rest.append(buf, static_cast<std::size_t>(n));
        }
        std::string reply;
        int delay = 0;
        {
            std::lock_guard lock(mutex);
            head = request.substr(0, request.find("\r\n\r\n"));
            body = rest;
            reply = answer;
            delay = delay_ms;
        }
        for (int waited = 0; waited < delay && !http.stopping(); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        test::LoopbackHttp::send_all(fd, reply);
    }};
    void set_json(int status, const std::string& text) {
        std::lock_guard lock(mutex);
        answer = "HTTP/1.1 " + std::to_string(status) +
                 " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) +
                 "\r\n\r\n" + text;
    }
};

}  // namespace vorna::test
