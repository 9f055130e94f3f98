// Speed of the still waveform beside decoding the same file to PCM with the same decoder and no
// drawing: a 5-minute and a 10-minute MP3 at 472 pixels, and a zoom into 10 s of a file drawn before
// (served from its summary).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "bench/support/ratio_reporter.h"
#include "platform/audio/decoder.h"
#include "platform/waveform/waveform_kit.h"

namespace {

using namespace vorna;

// The folder sits beside the running executable, found through Linux's /proc/self/exe, so files
// made once are found again whatever the working directory is. The path ends in a slash because
// mp3_file appends a bare file name to it.
std::string media_dir() {
    std::string dir =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/bench-media/";
    std::filesystem::create_directories(dir);
    return dir;
}

// A stereo MP3 of a changing tone, made with the ffmpeg program the first time.
std::string mp3_file(int minutes) {
    const std::string p = media_dir() + "waveform_" + std::to_string(minutes) + "min.mp3";
    // Existence is the only test, so a change to the ffmpeg arguments below has no effect until
    // the old MP3 is deleted.
    if (!std::filesystem::exists(p)) {
        vorna::bench::run_ffmpeg({"ffmpeg", "-y", "-f", "lavfi", "-i",
                                  "aevalsrc=0.4*sin(2*PI*(220+110*sin(2*PI*0.05*t))*t)|0.4*sin(2*PI*330*t):s="
                                  "44100:d=" +
                                      std::to_string(minutes * 60),
                                  "-c:a", "libmp3lame", "-b:a", "192k", p});
    }
    return p;
}

// Draws one picture and waits for it.
bool draw(waveform::WaveformRenderer& renderer, const std::string& file, std::int64_t start,
          std::int64_t frames) {
    // The callback reaches these locals by reference; the wait at the end keeps them alive until
    // it has reported a picture or an error.
    std::mutex m;
    std::condition_variable cv;
    bool done = false, ok = false;
    const int error = renderer.create_picture(
        waveform::still_picture_options(file, 0, 472, 230, 0x00FF00, start, frames, 1),
        [&](waveform::WaveformFrame& f) {
            // A frame with neither picture nor error is passed over and does not end the wait.
            if (f.picture.isNull() && f.error == 0) return true;
            std::lock_guard lock(m);
            // A picture of another width counts as a failure, so a wrong size is not timed as a
            // good result.
            ok = f.error == 0 && f.picture.width() == 472;
            done = true;
            cv.notify_all();
            return true;
        });
    if (error != 0) return false;
    std::unique_lock lock(m);
    // The predicate covers a callback that finished before the wait began, as well as spurious
    // wakeups.
    cv.wait(lock, [&] { return done; });
    return ok;
}

void BM_DecodeMp3ToPcm(benchmark::State& state) {
    const std::string file = mp3_file(static_cast<int>(state.range(0)));
    // Room for 16384 stereo frames: read is given its count in frames, and each frame takes two
    // floats.
    std::vector<float> buffer(16384 * 2);
    for (auto _ : state) {
        audio::DecoderInput input;
        input.location = file;
        audio::AudioError error = audio::err_ok;
        std::string detail;
        auto decoder = audio::Decoder::open(input, {}, error, detail);
        if (!decoder) {
            state.SkipWithError("cannot open the MP3");
            // SkipWithError only marks the run as failed; the return is what leaves the loop.
            return;
        }
        std::int64_t frames = 0;
        for (;;) {
            const int got = decoder->read(buffer.data(), 16384);
            if (got <= 0) break;
            frames += got;
        }
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(BM_DecodeMp3ToPcm)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// A renderer of its own each time: no summary of an earlier run helps.
void BM_StillWaveform472(benchmark::State& state) {
    const std::string file = mp3_file(static_cast<int>(state.range(0)));
    // Minutes to frames: 5 gives 5 * 60 * 44100 = 13,230,000.
    const std::int64_t frames = static_cast<std::int64_t>(state.range(0)) * 60 * 44100;
    for (auto _ : state) {
        waveform::WaveformRenderer renderer;
        if (!draw(renderer, file, 0, frames)) {
            state.SkipWithError("no picture");
            return;
        }
    }
}
// Wall time is needed because draw sleeps while it waits, and the processor time of this thread
// would leave out work done on another.
BENCHMARK(BM_StillWaveform472)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZoomTenSeconds(benchmark::State& state) {
    const std::string file = mp3_file(5);
    waveform::WaveformRenderer renderer;
    // The whole 300 s are drawn once before timing starts, on the same renderer the loop uses. A
    // new renderer per zoom would have no earlier drawing to draw on.
    if (!draw(renderer, file, 0, std::int64_t{300} * 44100)) {
        state.SkipWithError("no picture");
        return;
    }
    std::int64_t at = 0;
    for (auto _ : state) {
        // The start moves on 37 s and wraps at 280 s: 37, 74, and so on to 259, then 296 becomes
        // 16. The 10 s window therefore ends before the 300 s file does, and 280 different starts
        // pass before one repeats.
        at = (at + 37 * 44100) % (280 * 44100);
        if (!draw(renderer, file, at, 10 * 44100)) {
            state.SkipWithError("no zoom");
            return;
        }
    }
}
BENCHMARK(BM_ZoomTenSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_StillWaveform472/5", "BM_DecodeMp3ToPcm/5", "reference: the same file decoded to PCM in one pass, no drawing"},
         {"BM_StillWaveform472/10", "BM_DecodeMp3ToPcm/10", "reference: the same file decoded to PCM in one pass, no drawing"}});
    return 0;
}
