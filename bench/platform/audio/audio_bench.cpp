// Speed of the audio kit on decoding a 5-minute MP3 to float PCM and mixing 8 channels with fades
// offline, beside the limit of the same work: the same FFmpeg libraries called in this process, and a
// plain mixing loop with the same fades over the same files. The ffmpeg program runs beside them
// for reference (its times include its own start-up and, for the mix, its filter graph).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "bench/support/ratio_reporter.h"
#include "platform/audio/audio_kit.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

using vorna::bench::run_ffmpeg;

using namespace vorna::audio;

// Times decoding and mixing, each done by the kit, by hand-written code in this process and by the
// ffmpeg program. Test sounds are made on first use in a folder beside the executable and kept for
// later runs, so work on them stays outside the timed loops. The kit runs open a stream or mixer,
// pull data until nothing more comes and free it, all within one iteration. The plain mixer walks
// the WAV chunks itself and applies a gain formula equal to the kit's envelope. At the end main
// pairs the runs by name to print their ratios.
std::string media_dir() {
    std::string dir =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/bench-media/";
    std::filesystem::create_directories(dir);
    return dir;
}

// A 5-minute stereo MP3 of a changing tone, made with the ffmpeg program the first time.
const std::string& mp3_file() {
    // The lambda runs once per process. A file already on disk is kept, so a change to the tone
    // expression below takes effect once the old file is deleted.
    static const std::string path = [] {
        std::string p = media_dir() + "five_minutes.mp3";
        if (!std::filesystem::exists(p)) {
            // In aevalsrc the bar separates the channels: the left tone changes over time while
            // the right stays at 330 Hz.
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
                // Voices run from 200 Hz (i = 0) to 550 Hz (i = 7). At amplitude 0.1 the eight of
                // them sum to at most 0.8, below full scale.
                std::string expr = "0.1*sin(2*PI*" + std::to_string(200 + 50 * i) + "*t)";
                // The format must stay 32-bit float stereo: the plain mixer takes 8 bytes as one
                // frame and never reads the format chunk.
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
    // Built before the loop, so its construction is not timed; opening and freeing the stream are.
    AudioKit kit(o);
    // The size is in floats: 1,536,000 bytes / 4 = 384,000 floats, or 192,000 stereo frames. It
    // must hold the byte count asked for in the read loop.
    std::vector<float> buf(1536000 / 4);
    std::int64_t frames = 0;
    for (auto _ : state) {
        Handle h = kit.stream_create_file(file, 0, 0, stream_decode | stream_float);
        if (!h) {
            // SkipWithError does not leave the loop by itself, so the return is needed.
            state.SkipWithError("cannot open the MP3");
            return;
        }
        for (;;) {
            // The length is in bytes and shares its argument with the float flag; the result is in
            // bytes too.
            std::int64_t got = kit.channel_get_data(h, buf.data(), 1536000 | data_float);
            if (got <= 0) break;
            // One stereo float frame is 2 x 4 = 8 bytes.
            frames += got / 8;
        }
        kit.channel_free(h);
    }
    // Frames add up over all iterations and kIsRate divides by the elapsed time: ten passes of the
    // 300 s file in 3 s would show 1000.
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KitDecodeMp3ToFloat)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_FfmpegDecodeMp3ToNull(benchmark::State& state) {
    const std::string& file = mp3_file();
    for (auto _ : state) {
        // The null muxer throws the decoded sound away, so no output file is written; -nostdin
        // keeps the program from reading the terminal.
        if (!run_ffmpeg({"ffmpeg", "-nostdin", "-threads", "1", "-i", file, "-f", "null", "-"})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_FfmpegDecodeMp3ToNull)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The limit: libavformat and libavcodec decoding the file in this process, one thread, and
// libswresample converting each frame to interleaved float, as the kit delivers it.
void BM_LibavDecodeMp3ToFloat(benchmark::State& state) {
    const std::string& file = mp3_file();
    // This level is global to the FFmpeg libraries and stays set for the rest of the process.
    av_log_set_level(AV_LOG_QUIET);
    // Room for 8,192 stereo frames, well above the 1,152 samples per channel of an MPEG-1 Layer
    // III frame.
    std::vector<float> out(2 * 8192);
    std::int64_t frames = 0;
    for (auto _ : state) {
        AVFormatContext* fmt = nullptr;
        if (avformat_open_input(&fmt, file.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(fmt, nullptr) < 0) {
            state.SkipWithError("cannot open the MP3");
            return;
        }
        const AVCodec* codec = nullptr;
        // Returns the stream's index and also fills in the decoder that suits it.
        const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, fmt->streams[index]->codecpar);
        // Must be set before avcodec_open2, which sets up the decoder's threading.
        ctx->thread_count = 1;
        avcodec_open2(ctx, codec, nullptr);
        SwrContext* swr = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // Input and output rates are equal, so this converts the sample format and layout without
        // resampling.
        swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, ctx->sample_rate, &ctx->ch_layout,
                            ctx->sample_fmt, ctx->sample_rate, 0, nullptr);
        swr_init(swr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        // A packet may yield no frame or several, so this receives until the decoder wants more
        // input or has ended. Each converted frame overwrites the start of out; the count of
        // frames is all that is kept.
        const auto drain = [&] {
            while (avcodec_receive_frame(ctx, frame) == 0) {
                auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
                const int n =
                    swr_convert(swr, &dst, 8192, const_cast<const std::uint8_t**>(frame->extended_data),
                                frame->nb_samples);
                if (n > 0) frames += n;
                benchmark::DoNotOptimize(out.data());
            }
        };
        while (av_read_frame(fmt, packet) >= 0) {
            // Packets of other streams, such as a cover picture, are skipped but still released on
            // the next line.
            if (packet->stream_index == index && avcodec_send_packet(ctx, packet) == 0) drain();
            // av_read_frame hands over a reference each time; without this the packet's data would
            // leak.
            av_packet_unref(packet);
        }
        // A null packet puts the decoder into draining mode, so that frames it still holds come
        // out in the last drain.
        avcodec_send_packet(ctx, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&swr);
        avcodec_free_context(&ctx);
        avformat_close_input(&fmt);
    }
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibavDecodeMp3ToFloat)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_KitMixEightWithEnvelopes(benchmark::State& state) {
    const std::vector<std::string>& files = wav_files();
    KitOptions o;
    o.null_clock = NullClock::offline;
    AudioKit kit(o);
    std::vector<float> buf(1536000 / 4);
    for (auto _ : state) {
        // The pull loop below stops on a result of zero or less and has no length of its own, so
        // the mix must come to an end by itself.
        Handle m = kit.mixer_create(44100, 2, stream_decode | stream_float | mixer_end);
        for (std::size_t i = 0; i < files.size(); ++i) {
            Handle s = kit.stream_create_file(files[i], 0, 0, stream_decode | stream_float);
            // The sources are handed over with stream_autofree; this function frees the mixer
            // alone.
            kit.mixer_add_channel(m, s, stream_autofree);
            // a fade in over 2 s, full level, a fade out over the last 5 s
            const std::int64_t second = 44100 * 8;
            // Positions are in bytes of float stereo: one second is 44100 x 8 = 352,800, so the
            // fade in ends at 705,600 and the fade out runs from 19,404,000 to 21,168,000.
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
        // For i = 0 this adds "[0]afade=t=in:d=2,afade=t=out:st=55:d=5[f0];", input 0 faded and
        // labelled f0.
        graph +=
            "[" + std::to_string(i) + "]afade=t=in:d=2,afade=t=out:st=55:d=5[f" + std::to_string(i) + "];";
    }
    for (std::size_t i = 0; i < files.size(); ++i) graph += "[f" + std::to_string(i) + "]";
    // The 8 must match the number of files. With normalize=0 amix gives a plain sum, as the mixing
    // loop does, instead of scaling the inputs down.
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

// Where a float WAV file's samples begin, and how many bytes they take.
bool wav_data(std::FILE* f, long& offset, std::uint32_t& bytes) {
    // The RIFF header is 12 bytes: the tag, a size and the form type. After it come the chunks.
    char riff[12];
    if (std::fread(riff, 1, 12, f) != 12 || std::memcmp(riff, "RIFF", 4) != 0) return false;
    for (;;) {
        char id[4];
        // Read straight into an integer, which relies on a little-endian machine, as WAV sizes are
        // little-endian.
        std::uint32_t size = 0;
        if (std::fread(id, 1, 4, f) != 4 || std::fread(&size, 4, 1, f) != 1) return false;
        // On success the file stands at the first sample, so the caller can read on without
        // seeking.
        if (std::memcmp(id, "data", 4) == 0) {
            offset = std::ftell(f);
            bytes = size;
            return true;
        }
        // RIFF chunks are padded to an even length: a chunk of 3 bytes is followed by one pad
        // byte, so 4 are skipped.
        std::fseek(f, static_cast<long>(size + (size & 1)), SEEK_CUR);
    }
}

// The limit: the eight files read block by block and summed with the same fades (in over 2 s, out
// over the last 5 s, linear), one gain per frame, into one 4,096-frame block.
void BM_PlainMixEightWithFades(benchmark::State& state) {
    const std::vector<std::string>& files = wav_files();
    constexpr int kBlock = 4096;
    const double second = 44100;
    // Example: 1 s gives 1 / 2 = 0.5, 30 s gives 1 and 57.5 s gives 2.5 / 5 = 0.5. The max keeps
    // the gain from going negative past 60 s.
    const auto gain = [&](std::int64_t frame) {
        const double t = static_cast<double>(frame) / second;
        if (t < 2) return static_cast<float>(t / 2);
        if (t < 55) return 1.0f;
        return static_cast<float>(std::max(0.0, (60 - t) / 5));
    };
    std::vector<float> in(2 * kBlock), mix(2 * kBlock);
    for (auto _ : state) {
        std::vector<std::FILE*> open;
        std::vector<std::int64_t> left;
        for (const std::string& name : files) {
            std::FILE* f = std::fopen(name.c_str(), "rb");
            long offset = 0;
            std::uint32_t bytes = 0;
            if (!f || !wav_data(f, offset, bytes)) {
                state.SkipWithError("cannot read the WAV files");
                return;
            }
            open.push_back(f);
            // Remaining length in frames: a full minute is 21,168,000 bytes / 8 = 2,646,000.
            left.push_back(bytes / 8);
        }
        // All files start at frame 0, so one position serves the gain of them all. A minute takes
        // 646 blocks, the last with 4,080 frames, and one more pass that finds nothing left.
        for (std::int64_t at = 0;; at += kBlock) {
            // The voices are added into this block, so the previous sum has to be cleared first.
            std::fill(mix.begin(), mix.end(), 0.0f);
            bool any = false;
            for (std::size_t k = 0; k < open.size(); ++k) {
                const auto n = static_cast<int>(std::min<std::int64_t>(kBlock, left[k]));
                if (n <= 0) continue;
                any = true;
                const auto got =
                    static_cast<int>(std::fread(in.data(), 8, static_cast<std::size_t>(n), open[k]));
                // Counts the frames asked for, not those read, so a file shorter than its header
                // says still brings the loop to an end.
                left[k] -= n;
                for (int i = 0; i < got; ++i) {
                    const float g = gain(at + i);
                    mix[2 * i] += in[2 * i] * g;
                    mix[2 * i + 1] += in[2 * i + 1] * g;
                }
            }
            benchmark::DoNotOptimize(mix.data());
            if (!any) break;
        }
        for (std::FILE* f : open) std::fclose(f);
    }
}
BENCHMARK(BM_PlainMixEightWithFades)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

// The runs are named by text, which the compiler cannot check: a renamed benchmark function needs
// its new name here as well.
int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(argc, argv,
                                  {{"BM_KitDecodeMp3ToFloat", "BM_LibavDecodeMp3ToFloat",
                                    "limit: the same FFmpeg libraries in process"},
                                   {"BM_KitMixEightWithEnvelopes", "BM_PlainMixEightWithFades",
                                    "limit: a plain mixing loop with the same fades"},
                                   {"BM_KitDecodeMp3ToFloat", "BM_FfmpegDecodeMp3ToNull",
                                    "reference: the ffmpeg program, its start-up included"},
                                   {"BM_KitMixEightWithEnvelopes", "BM_FfmpegMixEightWithFades",
                                    "reference: the ffmpeg program's amix graph"}});
    return 0;
}
