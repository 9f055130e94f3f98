// Speed of the audio kit beside the ffmpeg program on the same work: decoding a 5-minute MP3 to float
// PCM, and mixing 8 channels with envelopes offline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "platform/audio/audio_kit.h"

namespace {

using vorna::bench::run_ffmpeg;

using namespace vorna::audio;

std::string media_dir() {
    std::string dir =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/bench-media/";
    std::filesystem::create_directories(dir);
    return dir;
}

// A 5-minute stereo MP3 of a changing tone, made with the ffmpeg program the first time.
const std::string& mp3_file() {
    static const std::string path = [] {
        std::string p = media_dir() + "five_minutes.mp3";
        if (!std::filesystem::exists(p)) {
            run_ffmpeg(
                {"ffmpeg", "-y", "-f", "lavfi", "-i",
                 "aevalsrc=0.4*sin(2*PI*(220+110*sin(2*PI*0.05*t))*t)|0.4*sin(2*PI*330*t):s=44100:d=300",
                 "-c:a", "libmp3lame", "-b:a", "192k", p});
        }
        return p;
    }();
    return path;
}

// Eight one-minute float WAV files of different tones.
const std::vector<std::string>& wav_files() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> list;
        for (int i = 0; i < 8; ++i) {
            std::string p = media_dir() + "voice" + std::to_string(i) + ".wav";
            if (!std::filesystem::exists(p)) {
                std::string expr = "0.1*sin(2*PI*" + std::to_string(200 + 50 * i) + "*t)";
                run_ffmpeg({"ffmpeg", "-y", "-f", "lavfi", "-i",
                            "aevalsrc=" + expr + "|" + expr + ":s=44100:d=60", "-c:a", "pcm_f32le", p});
            }
            list.push_back(p);
        }
        return list;
    }();
    return files;
}

void BM_KitDecodeMp3ToFloat(benchmark::State& state) {
    const std::string& file = mp3_file();
    KitOptions o;
    o.null_clock = NullClock::offline;
    AudioKit kit(o);
    std::vector<float> buf(1536000 / 4);
    std::int64_t frames = 0;
    for (auto _ : state) {
        Handle h = kit.stream_create_file(file, 0, 0, stream_decode | stream_float);
        if (!h) {
            state.SkipWithError("cannot open the MP3");
            return;
        }
        for (;;) {
            std::int64_t got = kit.channel_get_data(h, buf.data(), 1536000 | data_float);
            if (got <= 0) break;
            frames += got / 8;
        }
        kit.channel_free(h);
    }
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KitDecodeMp3ToFloat)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_FfmpegDecodeMp3ToNull(benchmark::State& state) {
    const std::string& file = mp3_file();
    for (auto _ : state) {
        if (!run_ffmpeg({"ffmpeg", "-nostdin", "-threads", "1", "-i", file, "-f", "null", "-"})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_FfmpegDecodeMp3ToNull)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_KitMixEightWithEnvelopes(benchmark::State& state) {
    const std::vector<std::string>& files = wav_files();
    KitOptions o;
    o.null_clock = NullClock::offline;
    AudioKit kit(o);
    std::vector<float> buf(1536000 / 4);
    for (auto _ : state) {
        Handle m = kit.mixer_create(44100, 2, stream_decode | stream_float | mixer_end);
        for (std::size_t i = 0; i < files.size(); ++i) {
            Handle s = kit.stream_create_file(files[i], 0, 0, stream_decode | stream_float);
            kit.mixer_add_channel(m, s, stream_autofree);
            // a fade in over 2 s, full level, a fade out over the last 5 s
            const std::int64_t second = 44100 * 8;
            const EnvelopeNode env[] = {
                {0, 0.0f}, {2 * second, 1.0f}, {55 * second, 1.0f}, {60 * second, 0.0f}};
            kit.mixer_channel_set_envelope(s, envelope_volume, env);
        }
        for (;;) {
            std::int64_t got = kit.channel_get_data(m, buf.data(), 1536000 | data_float);
            if (got <= 0) break;
        }
        kit.channel_free(m);
    }
}
BENCHMARK(BM_KitMixEightWithEnvelopes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_FfmpegMixEightWithFades(benchmark::State& state) {
    const std::vector<std::string>& files = wav_files();
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-threads", "1"};
    std::string graph;
    for (std::size_t i = 0; i < files.size(); ++i) {
        args.insert(args.end(), {"-i", files[i]});
        graph +=
            "[" + std::to_string(i) + "]afade=t=in:d=2,afade=t=out:st=55:d=5[f" + std::to_string(i) + "];";
    }
    for (std::size_t i = 0; i < files.size(); ++i) graph += "[f" + std::to_string(i) + "]";
    graph += "amix=inputs=8:normalize=0";
    args.insert(args.end(), {"-filter_complex", graph, "-f", "null", "-"});
    for (auto _ : state) {
        if (!run_ffmpeg(args)) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_FfmpegMixEightWithFades)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
