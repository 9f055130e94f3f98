// The simulator's remote audio: the port answer and the data connection of each request.
#include "tools/studiosim/remote_audio_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace vorna::studiosim {

RemoteAudioService::RemoteAudioService(RemoteAudioOptions options, SendPort send_port)
    : options_(std::move(options)), send_port_(std::move(send_port)) {}

RemoteAudioService::~RemoteAudioService() { stop(); }

// Each request works on its own copy of the options, so a change reaches only requests that come
// later.
void RemoteAudioService::set_options(RemoteAudioOptions options) {
    std::lock_guard lock(mutex_);
    options_ = std::move(options);
}

void RemoteAudioService::request(int client) {
    std::lock_guard lock(mutex_);
    if (stopping_ || options_.file.empty()) return;
    ++requests_;
    // Starting the thread under the mutex means stop() either finds it in the list or has already
    // set stopping_, which turns the request away. Finished threads stay in the list until stop()
    // joins them.
    threads_.emplace_back([this, client, o = options_] { serve(client, o); });
}

void RemoteAudioService::stop() {
    std::list<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // The threads are taken out of the list so that they can be joined without the mutex:
        // pause() needs it, and joining while holding it would deadlock.
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (std::thread& t : threads) t.join();
}

void RemoteAudioService::resume() {
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

bool RemoteAudioService::pause(int ms) {
    std::unique_lock lock(mutex_);
    // The condition is tested before any waiting, so pause(0) is a plain check for a stop. A
    // negative time counts as 0.
    return !wake_.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)), [this] { return stopping_; });
}

void RemoteAudioService::serve(int client, RemoteAudioOptions o) {
    std::ifstream in(o.file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The iterators read the stream buffer and leave the stream's state alone, so this tests
    // whether the file opened. An empty file passes.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "studiosim: cannot read the remote audio %s\n", o.file.c_str());
        return;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Port 0 lets the system choose a free port, and getsockname() writes it back into a.
    // Listening starts before the port is announced, so a client that connects at once is queued
    // until the accept.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(listener);
        return;
    }
    if (!pause(o.port_delay_ms) || !send_port_(client, std::to_string(ntohs(a.sin_port)))) {
        ::close(listener);
        return;
    }
    // The client connects at once or not at all; the wait ends with the service.
    int data = -1;
    // Waits up to 15 seconds in slices of 100 ms, checking for a stop after each slice.
    for (int waited = 0; waited < 15000 && data < 0; waited += 100) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) data = ::accept(listener, nullptr, nullptr);
        if (!pause(0)) break;
    }
    ::close(listener);
    if (data < 0) return;
    ++connections_;
    std::string_view rest(bytes);
    if (o.byte_limit > 0 && rest.size() > o.byte_limit) rest = rest.substr(0, o.byte_limit);
    // Paced sending makes ten slices a second: 16000 bytes per second gives 1600 bytes, then a
    // pause of 100 ms. Rates below 10 give a step of 0, which the loop raises to 1 so that it
    // still moves on.
    const std::size_t step =
        o.bytes_per_second > 0 ? static_cast<std::size_t>(o.bytes_per_second / 10) : 65536;
    while (!rest.empty()) {
        const std::size_t n = std::min(rest.size(), std::max<std::size_t>(step, 1));
        // MSG_NOSIGNAL turns a client's hang-up into an error return instead of a SIGPIPE that
        // would end the process. send() may take fewer than n bytes, so only the sent part is
        // dropped from rest.
        const ssize_t sent = ::send(data, rest.data(), n, MSG_NOSIGNAL);
        if (sent <= 0) break;
        bytes_sent_ += sent;
        rest.remove_prefix(static_cast<std::size_t>(sent));
        if (o.bytes_per_second > 0 && !pause(100)) break;
        if (!pause(0)) break;
    }
    // The result does not matter: a stop merely cuts the silence short, and the connection is
    // closed either way.
    if (o.hold_open_ms > 0) pause(o.hold_open_ms);
    ::shutdown(data, SHUT_RDWR);
    ::close(data);
    ++closed_;
}

}  // namespace vorna::studiosim
