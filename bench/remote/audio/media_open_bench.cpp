// Opening the media of a 500-element playlist with sound_header1 (find, open, length, tags, cue
// checks, log lines), beside its limit: one FFmpeg open of each file that gives its tags and length.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>


extern "C" {
#include <libavformat/avformat.h>
}

#include "bench/support/bench_support.h"
#include "bench/support/ratio_reporter.h"
#include "platform/audio/audio_kit.h"
#include "platform/core/app_folder.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/audio_engine.h"
#include "remote/main/remote_state.h"

namespace {

using vorna::bench::run_ffmpeg;

namespace fs = std::filesystem;
// Also the item count of one pass, so the reported items per second are playlist elements per
// second.
constexpr int kElements = 500;

// <bench folder>/playlist/: 500 songs of 3 minutes (links to one tagged MP3 made the first time).
const std::vector<std::string>& playlist_files() {
    // A local static is built on the first call only, and the returned reference stays valid for
    // the rest of the run. The benchmarks call this before their loops, which keeps ffmpeg and the
    // linking out of the timing.
    static const std::vector<std::string> files = [] {
        const std::string dir =
            fs::read_symlink("/proc/self/exe").parent_path().string() + "/bench-media/playlist/";
        fs::create_directories(dir);
        const std::string master = dir + "song.mp3";
        if (!fs::exists(master)) {
            run_ffmpeg({"ffmpeg", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=44100:duration=180", "-ac", "2", "-c:a", "libmp3lame",
                        "-b:a", "128k", "-metadata", "artist=Bench Artist", "-metadata", "title=Bench Title",
                        master});
        }
        std::vector<std::string> out;
        for (int i = 0; i < kElements; ++i) {
            const std::string link = dir + "song" + std::to_string(i) + ".mp3";
            std::error_code ec;
            // Hard links give 500 distinct paths to one file's data, so the disk holds a single
            // copy and the system's file cache serves them all from the same pages.
            if (!fs::exists(link)) fs::create_hard_link(master, link, ec);
            out.push_back(link);
        }
        return out;
    }();
    return files;
}

// What both sound_header1 benchmarks run on. The application folder is set first because the
// subfolders are made from it; the engine comes last because it is built from the state's tables
// and the kit.
struct Engine {
    Engine() {
        vorna::set_app_folder(fs::temp_directory_path().string() + "/vorna-bench-app/");
        fs::create_directories(vorna::app_folder() + "Debug");
        fs::create_directories(vorna::app_folder() + "Temp");
        state = std::make_unique<vorna::RemoteState>();
        vorna::init_defaults(*state);
        kit = std::make_unique<vorna::audio::AudioKit>();
        kit->init(0, 44100);
        engine = std::make_unique<vorna::RemoteAudio>(vorna::AudioEngineTables::of(*state), *kit);
    }
    ~Engine() {
        // The engine was handed the kit by reference, so it goes first, and the devices are freed
        // while the kit still exists. The state, declared first, is destroyed after both.
        engine.reset();
        kit->free_devices();
        kit.reset();
    }
    std::unique_ptr<vorna::RemoteState> state;
    std::unique_ptr<vorna::audio::AudioKit> kit;
    std::unique_ptr<vorna::RemoteAudio> engine;
};

// Splits the path after its last slash: "/a/song7.mp3" becomes the folder "/a/" and the name
// "song7.mp3". Without a slash, npos + 1 wraps to 0, so the folder is empty and the whole path is
// the name.
vorna::playout_element element_for(const std::string& path) {
    vorna::playout_element e{};
    e.kind = vorna::element_kind::media_file;
    const std::size_t slash = path.rfind('/');
    vorna::write_field(e.second_text, path.substr(0, slash + 1));
    vorna::write_field(e.file_name, path.substr(slash + 1));
    e.element_properties.stop_mode = vorna::cue_point::end;
    return e;
}

// The playlist check: open, length, tags and cue checks of every element (flags 0x8D).
void BM_SoundHeader1Playlist(benchmark::State& st) {
    const auto& files = playlist_files();
    Engine e;
    std::vector<vorna::playout_element> list;
    // The elements are prepared outside the timing and reused, so from the second pass on they
    // still hold what the pass before wrote into them.
    for (const std::string& f : files) list.push_back(element_for(f));
    for (auto _ : st) {
        for (vorna::playout_element& el : list) {
            const std::int32_t found = e.engine->sound_header1(el, 0x8D, true);
            benchmark::DoNotOptimize(found);
        }
        // The songs last 180 s, and elements start zeroed, so a length that was never filled in
        // fails here; one second is left as tolerance. The first element stands for the list.
        if (list.front().cue_points.original_length < 179.0f) st.SkipWithError("the song was not measured");
    }
    st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(BM_SoundHeader1Playlist)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same with the bitrate measured (flags 0x3), as the renderer opens its elements.
void BM_SoundHeader1Measured(benchmark::State& st) {
    const auto& files = playlist_files();
    Engine e;
    std::vector<vorna::playout_element> list;
    for (const std::string& f : files) list.push_back(element_for(f));
    for (auto _ : st) {
        for (vorna::playout_element& el : list)
            benchmark::DoNotOptimize(e.engine->sound_header1(el, 0x3, true));
    }
    st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(BM_SoundHeader1Measured)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The least any opener does: each file opened once with FFmpeg, its artist and title taken from the
// tags the open read and its length from the stream header, without decoding.
void BM_OneFfmpegOpen(benchmark::State& st) {
    const auto& files = playlist_files();
    // Keeps FFmpeg's messages from being printed, which would otherwise count in the time.
    av_log_set_level(AV_LOG_QUIET);
    for (auto _ : st) {
        for (const std::string& f : files) {
            // Must be null so that avformat_open_input allocates the context itself. When the open
            // fails nothing is left to close, hence the plain return below.
            AVFormatContext* ctx = nullptr;
            if (avformat_open_input(&ctx, f.c_str(), nullptr, nullptr) != 0) {
                st.SkipWithError("FFmpeg could not open a file");
                return;
            }
            for (const char* key : {"artist", "title"})
                if (const AVDictionaryEntry* tag = av_dict_get(ctx->metadata, key, nullptr, 0))
                    benchmark::DoNotOptimize(std::string(tag->value));
            // A file without streams gives null here and ends in the same error as one without a
            // length.
            const AVStream* stream = ctx->nb_streams > 0 ? ctx->streams[0] : nullptr;
            // FFmpeg marks an unknown duration with a negative value, so this test catches it
            // along with zero.
            if (!stream || stream->duration <= 0) {
                st.SkipWithError("no length in the stream header");
                // The return leaves the loop early, so the context has to be closed here too.
                avformat_close_input(&ctx);
                return;
            }
            // The duration counts in units of the time base: with a base of 1/1000, 180000 would
            // be 180 s.
            benchmark::DoNotOptimize(stream->duration * av_q2d(stream->time_base));
            avformat_close_input(&ctx);
        }
    }
    st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(BM_OneFfmpegOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // Both sides go through the same 500 files in one iteration, so their times compare directly.
    // The measured variant is reported without a ratio.
    vorna::bench::run_with_ratios(argc, argv,
                                  {{"BM_SoundHeader1Playlist", "BM_OneFfmpegOpen",
                                    "limit: one FFmpeg open of each file, its tags and header length"}});
    return 0;
}
