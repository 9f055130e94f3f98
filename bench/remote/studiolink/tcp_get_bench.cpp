// Frames per second through tcp_get (loopback read, splitting, password check, the socket log line and
// dispatch) for a burst of 20,481 song records, beside a plain memchr scan of the same bytes.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/app_folder.h"
#include "platform/core/messages.h"
#include "platform/net/socket_kit.h"
#include "platform/text/fixed_field.h"
#include "remote/studiolink/command_codes.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/link_host.h"

namespace {

constexpr int burst_records = 20481;
const std::string password = "secret";

const std::string& song_burst() {
    static const std::string burst = [] {
        std::string out;
        std::string record(vorna::song_record_size, '\0');
        for (int i = 1; i <= burst_records; ++i) {
            std::memset(record.data(), 0, record.size());
            const std::string artist = "Artist " + std::to_string(i);
            const std::string title =
                i % 7 == 0 ? "Rock &&&& Roll" : (i % 11 == 0 ? "\xA3\xA3\xA3\xA3 deal" : "Title");
            std::memcpy(record.data(), artist.data(), artist.size());
            std::memcpy(record.data() + 60, title.data(), title.size());
            std::memcpy(record.data() + 704, &i, sizeof i);
            vorna::append_frame(out, password,
                                vorna::record_payload(vorna::CMD_SONG_RECORD, record.data(), record.size()),
                                vorna::FrameTerminator::ampersand);
        }
        return out;
    }();
    return burst;
}

class NullSink final : public vorna::MessageSink {
public:
    void post(vorna::AppMessage) override {}
};

void send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void tcp_get_song_burst(benchmark::State& state) {
    const std::string folder = std::filesystem::temp_directory_path().string() + "/bench_tcp_get_" +
                               std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder + "Debug");
    vorna::set_app_folder(folder);
    NullSink sink;
    vorna::set_message_sink(&sink);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);

    {
        vorna::SocketKit kit;
        auto table = std::make_unique<std::array<vorna::connection_slot, vorna::kConnectionSlots>>();
        auto settings = std::make_unique<vorna::settings_record>();
        vorna::write_field(settings->studio_password, password);
        vorna::LinkHost host;
        vorna::ConnectionSlots link(kit, *table, *settings, host);
        link.init_slots();
        vorna::write_field(link.slot(0).host, "127.0.0.1");
        link.slot(0).port = ntohs(a.sin_port);
        link.set_payload(0, vorna::keep_alive_payload());
        const int socket = link.tcp_client(0);
        const int peer = ::accept(listener, nullptr, nullptr);
        std::size_t got = 0;
        link.set_command(vorna::CMD_SONG_RECORD, [&](const vorna::LinkCommand& c) {
            benchmark::DoNotOptimize(c.parameters.data());
            ++got;
        });
        const std::string& burst = song_burst();
        for (auto _ : state) {
            got = 0;
            std::thread writer([&] { send_all(peer, burst); });
            while (got < static_cast<std::size_t>(burst_records)) {
                if (kit.is_readable(socket, 2000) <= 0) break;
                link.tcp_get(socket);
            }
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
BENCHMARK(tcp_get_song_burst)->Unit(benchmark::kMillisecond)->UseRealTime();

void memchr_scan(benchmark::State& state) {
    const std::string& burst = song_burst();
    std::size_t terminators = 0;
    for (auto _ : state) {
        terminators = 0;
        const char* p = burst.data();
        const char* end = p + burst.size();
        while (p < end) {
            const void* hit = std::memchr(p, '&', static_cast<std::size_t>(end - p));
            if (!hit) break;
            const char* h = static_cast<const char*>(hit);
            if (end - h >= 4 && std::memcmp(h, "&&&&", 4) == 0) {
                ++terminators;
                p = h + 4;
            } else {
                p = h + 1;
            }
        }
        benchmark::DoNotOptimize(terminators);
    }
    state.SetItemsProcessed(state.iterations() * burst_records);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(burst.size()));
}
BENCHMARK(memchr_scan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
