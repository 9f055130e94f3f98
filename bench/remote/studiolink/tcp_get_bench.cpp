// Frames per second through tcp_get (loopback read, splitting, password check, the socket log line and
// dispatch) for a burst of 20,481 song records, beside its limit: the same bytes received from a
// plain loopback socket, split at their terminators and each frame copied out, done plainly; and the
// memchr scan of the bytes alone.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/remote/studiolink/song_burst.h"
#include "bench/support/bench_support.h"
#include "bench/support/ratio_reporter.h"
#include "platform/core/app_folder.h"
#include "platform/core/messages.h"
#include "platform/net/socket_kit.h"
#include "platform/text/fixed_field.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/link_host.h"

namespace {

using vorna::bench::burst_records;
using vorna::bench::song_burst;
const std::string& password = vorna::bench::burst_password;

// Keeps only the socket events (the connect's outcome among them), for the benchmark to hand to
// tcp_get.
class SocketEvents final : public vorna::MessageSink {
public:
    void post(vorna::AppMessage m) override {
        // Other messages are dropped here, so next() yields nothing but the wparam of socket
        // events.
        if (m.number != vorna::WM_APP_SOCKET_EVENT) return;
        std::lock_guard lock(mutex_);
        events_.push_back(m.wparam);
        arrived_.notify_all();
    }
    std::optional<std::intptr_t> next(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        // The predicate covers an event posted before the wait began as well as a spurious wakeup.
        // A timeout with the queue still empty gives nullopt.
        if (!arrived_.wait_for(lock, timeout, [&] { return !events_.empty(); })) return std::nullopt;
        const std::intptr_t e = events_.front();
        events_.pop_front();
        return e;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::intptr_t> events_;
};

// send may take only part of the bytes, so the view is shortened by what went out until it is
// empty. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
// the process. A failed send returns without a report; tcp_get_song_burst notices it by its record
// count.
void send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Both ends live in this process: peer is the studio's end, a bare descriptor, and slot 0 of link
// is the program's end. In each round a writer thread pushes the burst into peer while this thread
// calls tcp_get until the handler has counted 20481 records.
void tcp_get_song_burst(benchmark::State& state) {
    // The process id keeps runs at the same time out of each other's folder. The closing slash
    // matters, since "Debug" is appended directly.
    const std::string folder = std::filesystem::temp_directory_path().string() + "/bench_tcp_get_" +
                               std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder + "Debug");
    vorna::set_app_folder(folder);
    SocketEvents sink;
    vorna::set_message_sink(&sink);

    sockaddr_in a{};
    const int listener = vorna::bench::loopback_listener(a);

    {
        // This scope closes before the sink is unset and the folder removed below, so the link and
        // the kit are destroyed while both still exist. link is declared last because it is built
        // from the others and has to go first.
        vorna::SocketKit kit;
        auto table = std::make_unique<std::array<vorna::connection_slot, vorna::kConnectionSlots>>();
        auto settings = std::make_unique<vorna::settings_record>();
        vorna::write_field(settings->studio_password, password);
        vorna::LinkHost host;
        vorna::ConnectionSlots link(kit, *table, *settings, host);
        link.init_slots();
        vorna::write_field(link.slot(0).host, "127.0.0.1");
        // sockaddr_in holds the port in network byte order. On a little-endian machine port 8080
        // (0x1F90) would read as 0x901F, 36895, without ntohs.
        link.slot(0).port = ntohs(a.sin_port);
        link.set_payload(0, vorna::keep_alive_payload());
        link.tcp_client(0);
        const int peer = ::accept(listener, nullptr, nullptr);
        // The connect finishes on the kit's thread and is reported as a socket event.
        while (!link.connected(0)) {
            const auto event = sink.next(std::chrono::seconds(5));
            // Five seconds without an event end the wait, and the check of the slot's socket below
            // decides whether the run goes on.
            if (!event) break;
            link.tcp_get(static_cast<int>(*event));
        }
        const int socket = link.slot(0).socket;
        if (socket < 0) {
            state.SkipWithError("no connection");
            ::close(peer);
            ::close(listener);
            // sink is a local, so the global pointer to it must be cleared before this return
            // destroys it.
            vorna::set_message_sink(nullptr);
            return;
        }
        std::size_t got = 0;
        link.set_command(vorna::CMD_SONG_RECORD, [&](const vorna::LinkCommand& c) {
            benchmark::DoNotOptimize(c.parameters.data());
            ++got;
        });
        const std::string& burst = song_burst();
        for (auto _ : state) {
            got = 0;
            // The burst is far larger than the socket buffers usually hold, so sending it from
            // this thread would block with nobody reading the other end.
            std::thread writer([&] { send_all(peer, burst); });
            while (got < static_cast<std::size_t>(burst_records)) {
                if (kit.is_readable(socket, 2000) <= 0) break;
                link.tcp_get(socket);
            }
            // After a stalled round the writer may still be blocked in send, and join would then
            // wait forever. Shutting the socket down makes that send fail, so send_all returns.
            if (got != static_cast<std::size_t>(burst_records))
                ::shutdown(peer, SHUT_RDWR);  // frees the writer
            writer.join();
            if (got != static_cast<std::size_t>(burst_records)) state.SkipWithError("frames lost");
        }
        state.SetItemsProcessed(state.iterations() * burst_records);
        state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(burst.size()));
        ::close(peer);
    }
    ::close(listener);
    vorna::set_message_sink(nullptr);
    std::filesystem::remove_all(folder);
}
// Real time is used because the work is spread over several threads and includes waiting, which
// the CPU time of this thread would leave out.
BENCHMARK(tcp_get_song_burst)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit: the burst from a plain loopback socket in 64 KB reads, split at each "&&&&" (a frame cut
// by a read carried over) and every frame copied out into a reused buffer.
void plain_receive_split_copy(benchmark::State& state) {
    sockaddr_in a{};
    const int listener = vorna::bench::loopback_listener(a);
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // The connect above can finish before accept is called, because the kernel completes the
    // handshake for a listening socket. That is why one thread can do both in turn.
    const int peer = ::accept(listener, nullptr, nullptr);
    const std::string& burst = song_burst();
    std::vector<char> buffer(1 << 16);
    std::string pending, frame;
    for (auto _ : state) {
        std::size_t frames = 0;
        std::thread writer([&] { send_all(peer, burst); });
        std::size_t received = 0;
        // The round ends on bytes, not frames: this search also cuts at the "&&&&" inside every
        // seventh title, which alone adds 2925 pieces to the 20481 records.
        while (received < burst.size()) {
            const ssize_t n = ::recv(socket, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            received += static_cast<std::size_t>(n);
            pending.append(buffer.data(), static_cast<std::size_t>(n));
            // start is the place after the last terminator found. With "ab&&&&cd" pending, "ab" is
            // copied out, start becomes 6 and "cd" stays for the next read. A terminator cut as
            // "ab&&" is not found yet, stays whole in pending and matches once the rest is
            // appended.
            std::size_t start = 0;
            for (;;) {
                const std::size_t end = pending.find("&&&&", start);
                if (end == std::string::npos) break;
                frame.assign(pending, start, end - start);
                benchmark::DoNotOptimize(frame.data());
                ++frames;
                start = end + 4;
            }
            // One erase per read moves the leftover tail once, rather than once for each frame.
            pending.erase(0, start);
        }
        writer.join();
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(state.iterations() * burst_records);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(burst.size()));
    ::close(peer);
    ::close(socket);
    ::close(listener);
}
BENCHMARK(plain_receive_split_copy)->Unit(benchmark::kMillisecond)->UseRealTime();

using vorna::bench::memchr_scan;
BENCHMARK(memchr_scan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(argc, argv,
                                  {{"tcp_get_song_burst", "plain_receive_split_copy",
                                    "limit: loopback receive, split and copy done plainly"}});
    return 0;
}
