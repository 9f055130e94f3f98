// Frames per second through tcp_get (loopback read, splitting, password check, the socket log line and
// dispatch) for a burst of 20,481 song records, beside a plain memchr scan of the same bytes.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/remote/studiolink/song_burst.h"
#include "bench/support/bench_support.h"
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

    sockaddr_in a{};
    const int listener = vorna::bench::loopback_listener(a);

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

using vorna::bench::memchr_scan;
BENCHMARK(memchr_scan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
