// Frames per second through the splitter and the password check for a song-archive burst, beside a
// plain memchr scan of the same bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/remote/studiolink/song_burst.h"
#include "remote/studiolink/studio_frame.h"

namespace {

using vorna::bench::burst_records;
using vorna::bench::song_burst;

void split_and_check(benchmark::State& state) {
    const std::string& burst = song_burst();
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    const vorna::FramePasswords passwords = vorna::frame_passwords(vorna::bench::burst_password);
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

// The floor of any splitter.
using vorna::bench::memchr_scan;
BENCHMARK(memchr_scan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
