// One hour of stereo 44.1 kHz sound to MP3 at 128 kbit/s: our encoder beside the ffmpeg program with
// libmp3lame on the same samples.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "platform/encode/encoder.h"

// Encodes one hour of sound, made by repeating a ten-second block 360 times, once through the
// encoder class in this process and once through a spawned ffmpeg. Both draw on the same generated
// block: the encoder gets it in small writes from memory, ffmpeg loops over a raw copy on disk.
// The encoder run comes in two forms that differ just in the queued setting. Output goes to a
// temporary folder, and the size of the finished file is reported beside the speed.
extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr int kBlockSeconds = 10;
// Both x_realtime counters use a fixed 3600 s, so kRepeats times kBlockSeconds must remain 3600.
constexpr int kRepeats = 360;  // 360 x 10 s = one hour
// In LAME's options -t leaves out the info tag, -m j is joint stereo and -b 128 the bitrate. The
// ffmpeg arguments below match the bitrate and the missing tag; keep the two in step.
constexpr const char* kMp3Options = "--noreplaygain -t  --resample 44100 -m j -b 128";

// Ten seconds of music-like sound: a few partials with a slow tremolo and some noise.
const std::vector<float>& program_block() {
    // Built on the first call. Both benchmarks call this before their timed loop, so making the
    // sound is not measured.
    static const std::vector<float> block = [] {
        std::vector<float> b(static_cast<std::size_t>(kRate) * kBlockSeconds * 2);
        // A fixed seed gives the same noise, and so the same encoder input, in every run.
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < b.size() / 2; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Swings between 0.2 and 1.0 with a period of 2 s. Five periods fit the block and the
            // partials are whole numbers of Hz, so the tones join without a jump when the block
            // repeats.
            const double env = 0.6 + 0.4 * std::sin(2 * M_PI * 0.5 * t);
            double l = 0.2 * std::sin(2 * M_PI * 220 * t) + 0.1 * std::sin(2 * M_PI * 660 * t) +
                       0.05 * std::sin(2 * M_PI * 2500 * t);
            double r = 0.2 * std::sin(2 * M_PI * 330 * t) + 0.1 * std::sin(2 * M_PI * 990 * t) +
                       0.05 * std::sin(2 * M_PI * 4100 * t);
            // A linear congruential step; the unsigned arithmetic wraps at 32 bits by definition.
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits divided by 2^24 give 0 to just under 1, so the noise lies between
            // -0.025 and 0.025.
            const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.05;
            // The noise has opposite signs left and right. Peaks stay within 0.35 + 0.025 = 0.375,
            // far from clipping.
            b[2 * i] = static_cast<float>(env * l + noise);
            b[2 * i + 1] = static_cast<float>(env * r - noise);
        }
        return b;
    }();
    return block;
}

std::string work_folder() {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/vorna_bench_encode/";
    std::filesystem::create_directories(dir);
    return dir;
}

void encode_hour(benchmark::State& state, bool queued) {
    const auto& block = program_block();
    const std::string out = work_folder() + "ours.mp3";
    constexpr std::size_t chunk = 4410;  // 100 ms, as the recorder pulls its mixer
    for (auto _ : state) {
        vorna::EncoderSettings s;
        s.kind = vorna::EncoderKind::mp3;
        s.options = kMp3Options;
        s.file_path = out;
        s.queued = queued;
        // A new encoder per iteration, so opening and closing are part of the measured time.
        vorna::Encoder enc(s);
        if (!enc.open({kRate, 2})) {
            state.SkipWithError(enc.status().text.c_str());
            return;
        }
        const std::size_t frames = block.size() / 2;
        // 441,000 frames in chunks of 4,410 make 100 writes per block and 36,000 per hour. The min
        // would shorten the last write if the block were no longer a multiple of the chunk; at * 2
        // turns frames into floats.
        for (int r = 0; r < kRepeats; ++r)
            for (std::size_t at = 0; at < frames; at += chunk)
                enc.write(block.data() + at * 2, std::min(chunk, frames - at));
        // Inside the timed loop, so whatever closing takes to finish the file counts, and a
        // failure here discards the result.
        if (!enc.close()) {
            state.SkipWithError(enc.status().text.c_str());
            return;
        }
    }
    // Read after the last close, when the file is complete. An hour at 128 kbit/s is 16,000 bytes
    // x 3,600 = 57.6 MB.
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(out)) / 1e6;
    // An hour encoded in 36 s would show 100.
    state.counters["x_realtime"] =
        benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EncoderMp3Hour(benchmark::State& state) { encode_hour(state, false); }
void BM_EncoderMp3HourQueued(benchmark::State& state) { encode_hour(state, true); }

void BM_FfmpegProgramMp3Hour(benchmark::State& state) {
    const std::string dir = work_folder();
    const std::string raw = dir + "block.f32", out = dir + "ffmpeg.mp3";
    {
        // The braces end the stream's life here, so the samples are flushed and the file closed
        // before ffmpeg opens it.
        const auto& block = program_block();
        std::ofstream f(raw, std::ios::binary);
        f.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 4));
    }
    // The raw file has no header, so format, rate and channels must stand before -i. The
    // -stream_loop value counts extra plays: 359 more after the first make 360.
    const std::vector<std::string> args = {"ffmpeg",
                                           "-hide_banner",
                                           "-loglevel",
                                           "error",
                                           "-nostdin",
                                           "-y",
                                           "-stream_loop",
                                           std::to_string(kRepeats - 1),
                                           "-f",
                                           "f32le",
                                           "-ar",
                                           std::to_string(kRate),
                                           "-ac",
                                           "2",
                                           "-i",
                                           raw,
                                           "-c:a",
                                           "libmp3lame",
                                           "-b:a",
                                           "128k",
                                           "-id3v2_version",
                                           "0",
                                           "-write_xing",
                                           "0",
                                           out};
    std::vector<char*> argv;
    // These pointers borrow the strings in args, which must stay alive and unchanged while argv is
    // in use.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // The argument list of a spawned program must end with a null pointer.
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        // Looks ffmpeg up in PATH and returns an error number directly instead of setting errno.
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("ffmpeg is not installed");
            return;
        }
        int status = 0;
        // Waiting here puts the child's whole run inside the iteration.
        waitpid(pid, &status, 0);
        // A child ended by a signal counts as failed too, not just one with a non-zero exit code.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(out)) / 1e6;
    state.counters["x_realtime"] =
        benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_EncoderMp3Hour)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EncoderMp3HourQueued)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
// Elapsed time is needed because the child's processor time is not counted in this process; one
// iteration is already an hour of sound.
BENCHMARK(BM_FfmpegProgramMp3Hour)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_EncoderMp3Hour", "BM_FfmpegProgramMp3Hour", "limit: the ffmpeg program encoding the same hour"},
         {"BM_EncoderMp3HourQueued", "BM_FfmpegProgramMp3Hour", "limit: the ffmpeg program encoding the same hour"}});
    return 0;
}
