// Frames per second through the splitter and the password check for a song-archive burst, beside a
// plain memchr scan of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "remote/studiolink/command_codes.h"
#include "remote/studiolink/studio_frame.h"

namespace {

constexpr int burst_records = 20481;

// The studio's answer to a full archive refresh: one song record frame per song. Every seventh record
// holds "&&&&" in its title and every eleventh four 0xA3 bytes, as real titles and prices can.
const std::string& song_burst() {
    static const std::string burst = [] {
        std::string out;
        out.reserve(static_cast<std::size_t>(burst_records) * (vorna::song_record_size + 16));
        std::string record(vorna::song_record_size, '\0');
        for (int i = 1; i <= burst_records; ++i) {
            std::memset(record.data(), 0, record.size());
            const std::string artist = "Artist " + std::to_string(i);
            const std::string title =
                i % 7 == 0 ? "Rock &&&& Roll" : (i % 11 == 0 ? "\xA3\xA3\xA3\xA3 deal" : "Title");
            const std::string path = "C:\\Songs\\a.mp3";
            std::memcpy(record.data(), artist.data(), artist.size());
            std::memcpy(record.data() + 60, title.data(), title.size());
            std::memcpy(record.data() + 120, path.data(), path.size());
            std::memcpy(record.data() + 704, &i, sizeof i);
            vorna::append_frame(out, "secret",
                                vorna::record_payload(vorna::CMD_SONG_RECORD, record.data(), record.size()),
                                vorna::FrameTerminator::ampersand);
        }
        return out;
    }();
    return burst;
}

void split_and_check(benchmark::State& state) {
    const std::string& burst = song_burst();
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    const vorna::FramePasswords passwords = vorna::frame_passwords("secret");
    std::size_t accepted = 0;
    for (auto _ : state) {
        vorna::FrameSplitter splitter;
        accepted = 0;
        for (std::size_t at = 0; at < burst.size(); at += chunk) {
            splitter.feed(std::string_view(burst).substr(at, chunk), [&](const vorna::Frame& f) {
                accepted += vorna::check_frame_password(f.bytes, passwords).accepted;
            });
        }
        benchmark::DoNotOptimize(accepted);
    }
    if (accepted != burst_records) state.SkipWithError("records lost");
    state.SetItemsProcessed(state.iterations() * burst_records);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(burst.size()));
}
BENCHMARK(split_and_check)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

// Only finds the places of "&&&&" (which cuts every seventh record in two): the floor of any splitter.
void memchr_scan(benchmark::State& state) {
    const std::string& burst = song_burst();
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        const char* p = burst.data();
        const char* end = p + burst.size();
        while ((p = static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p)))) !=
               nullptr) {
            if (end - p >= 4 && std::memcmp(p, "&&&&", 4) == 0) {
                ++found;
                p += 4;
            } else {
                ++p;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["terminators"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * burst_records);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(burst.size()));
}
BENCHMARK(memchr_scan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
