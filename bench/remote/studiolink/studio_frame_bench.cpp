// Frames per second through the splitter and the password check for a song-archive burst, beside a
// plain memchr scan of the same bytes.
//
// Two ways of feeding it:
//  - the whole 21 MB burst read from memory in reads of a fixed size, and
//  - reads that are in the cache, as a socket's reads are when the splitter gets them (the kernel has
//    just copied them there): 200 records, fed again and again.
// The second set prints "of_memchr", the splitter's speed as a share of a memchr scan over the same
// bytes in the same state, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "bench/support/ratio_reporter.h"
#include "bench/remote/studiolink/song_burst.h"
#include "remote/studiolink/studio_frame.h"

namespace {

using vorna::bench::burst_records;
using vorna::bench::memchr_terminators;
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

constexpr int cached_records = 200;

const std::string& cached_burst() {
    static const std::string bytes = [] {
        const std::string& burst = song_burst();
        // Up to the end of the 200th frame: its terminator is the 200th "&&&&" that ends a frame.
        std::size_t at = 0;
        for (int i = 0; i < cached_records; ++i) {
            at = burst.find(std::string(1, '\xF8') + char(vorna::CMD_SONG_RECORD), at) + 2 +
                 vorna::song_record_size + 4;
        }
        return burst.substr(0, at);
    }();
    return bytes;
}

// Seconds per pass of `pass` over the bytes, the best of 20 timed rounds of 200 passes: the splitter
// and memchr are timed alike, so a busy machine tilts neither.
template <class Pass>
double best_seconds(Pass&& pass) {
    double best = 1e9;
    for (int round = 0; round < 20; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; ++i) pass();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        best = std::min(best, took.count() / 200);
    }
    return best;
}

void split_cached_reads(benchmark::State& state) {
    const std::string& bytes = cached_burst();
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    const vorna::FramePasswords passwords = vorna::frame_passwords(vorna::bench::burst_password);
    vorna::FrameSplitter splitter;
    std::size_t accepted = 0;
    auto pass = [&] {
        accepted = 0;
        for (std::size_t at = 0; at < bytes.size(); at += chunk) {
            splitter.feed(std::string_view(bytes).substr(at, chunk), [&](const vorna::Frame& f) {
                accepted += vorna::check_frame_password(f.bytes, passwords).accepted;
            });
        }
        benchmark::DoNotOptimize(accepted);
    };
    for (auto _ : state) pass();
    if (accepted != cached_records) state.SkipWithError("records lost");
    std::size_t found = 0;
    const double memchr = best_seconds([&] {
        found += memchr_terminators(bytes);
        benchmark::DoNotOptimize(found);
    });
    state.counters["of_memchr"] = memchr / best_seconds(pass);
    state.SetItemsProcessed(state.iterations() * cached_records);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(split_cached_reads)->Arg(1448)->Arg(4096)->Arg(65536);

}  // namespace

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"split_and_check/4096", "memchr_scan", "reference: a memchr scan for the terminators of the same bytes"},
         {"split_and_check/65536", "memchr_scan", "reference: a memchr scan for the terminators of the same bytes"}});
    return 0;
}
