// A 100 MB file sent to and received from the studio simulator on loopback through the transfer
// threads, beside the limit of the same bytes through a loopback socket: memory to memory (the
// simulator keeps nothing it receives), and cat-style copying from file to file.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/bench_support.h"
#include "bench/support/ratio_reporter.h"
#include "platform/core/app_folder.h"
#include "platform/hub/recording_sink.h"
#include "platform/net/socket_kit.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "remote/studiolink/connection_panel.h"
#include "remote/studiolink/file_transfers.h"
#include "remote/studiolink/link_host.h"
#include "remote/studiolink/main_commands.h"
#include "tools/studiosim/studio_sim.h"

namespace {

namespace fs = std::filesystem;
// 104,857,600 bytes, which must stay equal to the 100 blocks of 1 MB that Bench writes, since the
// benchmarks compare their totals with it.
constexpr std::int64_t kFileBytes = 100LL * 1024 * 1024;

// The offer's 110 ms pause is the program's pacing of the control connection, not transfer time: the
// neutral host runs the work after a pause at once.
using NoPauseHost = vorna::LinkHost;

// The shared fixture of the transfer benchmarks: a simulator and a client link in one process,
// joined by the control connection in slot 0. The constructor's order matters: the files exist
// before the simulator starts, and the simulator runs before its port is copied into the slot.
struct Bench {
    Bench() {
        folder = fs::temp_directory_path().string() + "/bench_transfer_" + std::to_string(::getpid()) + "/";
        fs::create_directories(folder + "Debug");
        fs::create_directories(folder + "Download/AudioFiles");
        fs::create_directories(folder + "fixtures");
        vorna::set_app_folder(folder);
        // The file: 100 MB of a repeating pattern.
        std::string block(1 << 20, '\0');
        // 131 is odd, so the pattern runs through all 256 byte values before it repeats: 0, 131, 6
        // (262 & 0xFF), 137 and so on.
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131) & 0xFF);
        std::ofstream out(folder + "Download/AudioFiles/big.mp3", std::ios::binary);
        for (int i = 0; i < 100; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
        // Closing flushes the stream's buffer. Without it the copy below could miss the end of the
        // file.
        out.close();
        // The send benchmark offers the file under Download, and the simulator gets its own copy
        // to serve in the receive benchmark.
        fs::copy_file(folder + "Download/AudioFiles/big.mp3", folder + "fixtures/big.mp3");

        // The sink has to be in place before tcp_client below, so that the connect's events are
        // recorded for pump_for.
        sink.install();
        // The same enciphered text goes to the simulator's options and to the client's settings,
        // so the two ends agree on the password.
        const std::string stored = vorna::encipher_text("pw", vorna::kDefaultTextCipherKey);
        vorna::studiosim::SimOptions o;
        o.password = stored;
        o.keep_uploads = false;
        o.fixtures_folder = folder + "fixtures";
        sim = std::make_unique<vorna::studiosim::StudioSim>(o);
        sim->start();
        table = std::make_unique<std::array<vorna::connection_slot, vorna::kConnectionSlots>>();
        settings = std::make_unique<vorna::settings_record>();
        vorna::write_field(settings->studio_password, stored);
        link = std::make_unique<vorna::ConnectionSlots>(kit, *table, *settings, host);
        link->init_slots();
        panel = std::make_unique<vorna::ConnectionPanel>(*link, session);
        studio = std::make_unique<vorna::studio_settings_block>();
        transfers = std::make_unique<vorna::FileTransfers>(*link, *studio);
        vorna::install_main_commands(*link, *panel, session, transfers.get());
        vorna::write_field(link->slot(0).host, "127.0.0.1");
        link->slot(0).port = sim->port();
        link->set_payload(0, vorna::keep_alive_payload());
        // The constructor does not wait for the connect's outcome; the socket events are served
        // later, when a benchmark calls pump_for.
        link->tcp_client(0);
    }
    // The folder is removed last, after the simulator that serves from it and the link are gone
    // and the kit is shut down.
    ~Bench() {
        sim.reset();
        link.reset();
        kit.shutdown();
        fs::remove_all(folder);
    }
    // Serves the socket events until the message arrives.
    std::intptr_t pump_for(std::uint32_t number) {
        // Each turn looks for the wanted message without waiting, then waits at most 5 ms for a
        // socket event and hands it to tcp_get. The short wait bounds how long a finished transfer
        // goes unnoticed when no events come. There is no overall time limit: the only way out is
        // the message, whose lparam the callers compare with kFileBytes.
        for (;;) {
            if (auto m = sink.wait_for(number, std::chrono::milliseconds(0))) return m->lparam;
            if (auto e = sink.wait_for(vorna::WM_APP_SOCKET_EVENT, std::chrono::milliseconds(5)))
                link->tcp_get(e->wparam);
        }
    }
    void close_side_slots() {
        // Slot 0 is left out because it carries the control connection, which later rounds reuse.
        // The sink is cleared after the closing, so that leftover messages, those from the closing
        // among them, cannot be taken by the next pump_for.
        for (int i = 1; i <= 30; ++i) link->tcp_close(i);
        sink.clear();
    }

    std::string folder;
    vorna::RecordingSink sink;
    // Members are destroyed from the bottom up. The kit, host, table and settings stand above link
    // because it is built from them and must not outlive them.
    vorna::SocketKit kit;
    NoPauseHost host;
    std::unique_ptr<vorna::studiosim::StudioSim> sim;
    std::unique_ptr<std::array<vorna::connection_slot, vorna::kConnectionSlots>> table;
    std::unique_ptr<vorna::settings_record> settings;
    std::unique_ptr<vorna::ConnectionSlots> link;
    vorna::LinkSession session;
    std::unique_ptr<vorna::ConnectionPanel> panel;
    std::unique_ptr<vorna::studio_settings_block> studio;
    std::unique_ptr<vorna::FileTransfers> transfers;
};

// Built on the first call and kept until the program exits, so the 100 MB files are written once.
// The benchmarks call it ahead of their timed loops, which keeps the setup out of the measurement.
Bench& bench() {
    static Bench b;
    return b;
}

void send_100mb_to_studiosim(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        // A size left from the round before would end the wait for upload_size below at once.
        b.sim->forget_uploads();
        b.transfers->offer_file("\\Download\\AudioFiles\\big.mp3", 4);
        // This message covers the sending side only. The wait after it runs until the simulator
        // reports a size too, so the time includes the arrival of the last bytes, and both counts
        // are then checked.
        const std::intptr_t sent = b.pump_for(vorna::WM_APP_FILE_SENT);
        while (b.sim->upload_size("big.mp3") < 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (sent != kFileBytes || b.sim->upload_size("big.mp3") != kFileBytes)
            state.SkipWithError("short send");
        // Closing the side slots is cleanup between rounds and is kept out of the transfer time.
        state.PauseTiming();
        b.close_side_slots();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
// The count is fixed at five rounds, 500 MB in all, and real time is measured because the transfer
// runs on other threads.
BENCHMARK(send_100mb_to_studiosim)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void receive_100mb_from_studiosim(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        b.transfers->request_file("big.mp3", 4);
        const std::intptr_t got = b.pump_for(vorna::WM_APP_FILE_RECEIVED);
        // The lparam of the received message is the byte count, so a transfer that ended early
        // shows up here.
        if (got != kFileBytes) state.SkipWithError("short download");
        state.PauseTiming();
        b.close_side_slots();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(receive_100mb_from_studiosim)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// cat file | socket | cat > file: the same bytes through a plain loopback connection.
void plain_socket_copy(benchmark::State& state, bool sync) {
    Bench& b = bench();
    const std::string source = b.folder + "Download/AudioFiles/big.mp3";
    const std::string target = b.folder + "plain_copy.bin";
    sockaddr_in a{};
    const int listener = vorna::bench::loopback_listener(a);
    for (auto _ : state) {
        // Each round opens a new connection, because the sender's close is what tells the
        // receiving loop that the file is complete. The captured references stay valid because the
        // thread is joined before the round ends.
        std::thread sender([&] {
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            const int in = ::open(source.c_str(), O_RDONLY);
            std::vector<char> buffer(1 << 16);
            ssize_t n;
            while ((n = ::read(in, buffer.data(), buffer.size())) > 0) {
                // send may take less than it was given. If 40,000 of 65,536 bytes go out, the next
                // call sends the remaining 25,536 from offset 40,000.
                for (ssize_t off = 0; off < n;) {
                    const ssize_t w =
                        ::send(s, buffer.data() + off, static_cast<std::size_t>(n - off), MSG_NOSIGNAL);
                    if (w <= 0) break;
                    off += w;
                }
            }
            ::close(in);
            ::close(s);
        });
        const int peer = ::accept(listener, nullptr, nullptr);
        // O_TRUNC empties the copy left by the round before, so each round writes the file from
        // the start.
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> buffer(1 << 16);
        ssize_t n;
        std::int64_t total = 0;
        while ((n = ::recv(peer, buffer.data(), buffer.size(), 0)) > 0) {
            total += n;
            for (ssize_t off = 0; off < n;) {
                const ssize_t w = ::write(out, buffer.data() + off, static_cast<std::size_t>(n - off));
                if (w <= 0) break;
                off += w;
            }
        }
        // The sync falls inside the timed part and is the only difference between the two
        // benchmarks built on this function.
        if (sync) ::fdatasync(out);
        ::close(out);
        ::close(peer);
        sender.join();
        if (total != kFileBytes) state.SkipWithError("short copy");
    }
    ::close(listener);
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
// BENCHMARK registers a function that takes only the state, so this wrapper and the synced one
// below fix the flag.
void plain_socket_copy_100mb(benchmark::State& state) { plain_socket_copy(state, false); }
BENCHMARK(plain_socket_copy_100mb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// The same with the received file synced to disk before it is closed, as the transfer thread does
// before it renames the complete file over the local copy.
void plain_socket_copy_100mb_synced(benchmark::State& state) { plain_socket_copy(state, true); }
BENCHMARK(plain_socket_copy_100mb_synced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The loopback limit: 100 MB from memory through a plain loopback connection into a buffer that is
// overwritten, in 1 MB calls.
void loopback_memory_to_memory_100mb(benchmark::State& state) {
    sockaddr_in a{};
    const int listener = vorna::bench::loopback_listener(a);
    std::vector<char> data(1 << 20, 'x');
    for (auto _ : state) {
        std::thread sender([&] {
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            // A partial send is not resumed: the next call starts again at the front of data, as
            // the content does not matter here. The last call may therefore pass the target by up
            // to 1,048,575 bytes, which is why the check below asks for at least kFileBytes and
            // not for equality.
            for (std::int64_t sent = 0; sent < kFileBytes;) {
                const ssize_t w = ::send(s, data.data(), data.size(), MSG_NOSIGNAL);
                if (w <= 0) break;
                sent += w;
            }
            ::close(s);
        });
        const int peer = ::accept(listener, nullptr, nullptr);
        std::vector<char> buffer(1 << 20);
        std::int64_t total = 0;
        ssize_t n;
        while ((n = ::recv(peer, buffer.data(), buffer.size(), 0)) > 0) total += n;
        benchmark::DoNotOptimize(buffer.data());
        ::close(peer);
        sender.join();
        if (total < kFileBytes) state.SkipWithError("short copy");
    }
    ::close(listener);
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(loopback_memory_to_memory_100mb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // The receive is set against two limits: bare memory to memory, and the file copy with a sync,
    // which shares its disk work.
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"send_100mb_to_studiosim", "loopback_memory_to_memory_100mb", "limit: memory-to-memory loopback"},
         {"receive_100mb_from_studiosim", "loopback_memory_to_memory_100mb",
          "limit: memory-to-memory loopback"},
         {"receive_100mb_from_studiosim", "plain_socket_copy_100mb_synced",
          "limit: file to socket to synced file, 64 KB calls"}});
    return 0;
}
