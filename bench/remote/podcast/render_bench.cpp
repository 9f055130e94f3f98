// Rendering a one-hour playlist to MP3 128k on the offline render mixer, beside ffmpeg doing the
// plain part of the same work in the same run: concatenating the same files in the same order and
// encoding them with libmp3lame at 128k.
//
// The playlist: 15 songs of 220 s, each but the last followed by an 8-second outro voice that starts
// 5 s before the song's End (talk-over), a looping bed under the second hour quarter's voices, and two
// commercial breaks of three 30-second spots framed by two 5-second liners. About 3,600 s of sound.
// Counters: x_realtime (seconds of sound per second of wall time), seconds (wall time of the render),
// ffmpeg_seconds and ratio_to_ffmpeg (render time / ffmpeg time; the goal is at most 1.2).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "bench/support/ratio_reporter.h"
#include "platform/audio/audio_kit.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/core/random_source.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/audio_engine.h"
#include "remote/main/remote_state.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"
#include "remote/playlists/start_times.h"
#include "remote/podcast/podcast_render_list.h"
#include "remote/podcast/podcast_renderer.h"
#include "remote/records/element_ops.h"
#include "tests/support/playlist_models.h"
#include "tests/support/podcast_fakes.h"

namespace {

using namespace vorna;
namespace fs = std::filesystem;
// Builds a playlist of generated sound, renders it through PodcastRenderer and has ffmpeg encode
// the same files, timing the two one after the other. Program owns the folder, the audio kit, the
// engine and the renderer, and makes the MP3 files in its constructor, before any timing. In each
// round fill() writes player_list and returns the file order for ffmpeg; podcast_expand must then
// succeed before the renderer may begin. The kit runs at kRate, the rate the sound files are made
// with.
constexpr int kRate = 44100;

// Music-like stereo sound of the given length as a 16-bit WAV, encoded to MP3 128k by ffmpeg.
std::string make_mp3(const std::string& dir, const std::string& name, double seconds, double f1, double f2) {
    const std::string mp3 = dir + name + ".mp3";
    // A file of this name is returned as it is, whatever length or tones are asked for, so each
    // sound needs a name of its own.
    if (fs::exists(mp3)) return mp3;
    const std::string wav = dir + name + ".wav";
    const int frames = static_cast<int>(seconds * kRate);
    // Two interleaved samples per frame, left then right. The 220 s song has 9,702,000 frames, or
    // 19,404,000 samples.
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames) * 2);
    std::uint32_t seed = 777;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same noise in each
        // run.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits become a fraction from 0 to just under 1, which is centred and scaled
        // to about -0.02 to 0.02.
        const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.04;
        // Loudness swings between 0.4 and 1.0 about every 3.3 s. The peak is at most 1.0 * (0.25 +
        // 0.02) * 32767, about 8,847, so the conversion to 16 bits cannot overflow.
        const double env = 0.7 + 0.3 * std::sin(2 * M_PI * 0.3 * t);
        pcm[2 * static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(env * (0.25 * std::sin(2 * M_PI * f1 * t) + noise) * 32767);
        // The noise is subtracted here and added on the left, so the channels differ in more than
        // their tone.
        pcm[2 * static_cast<std::size_t>(i) + 1] =
            static_cast<std::int16_t>(env * (0.25 * std::sin(2 * M_PI * f2 * t) - noise) * 32767);
    }
    bench::write_wav16(wav, pcm, kRate, 2);
    bench::run_ffmpeg({"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libmp3lame", "-b:a", "128k", mp3});
    // The WAV has served its purpose, and the song's alone takes about 39 MB.
    fs::remove(wav);
    return mp3;
}

struct Program {
    Program() {
        char pattern[] = "/tmp/vprb-XXXXXX";
        dir = std::string(::mkdtemp(pattern)) + "/";
        fs::create_directories(dir + "Debug");
        fs::create_directories(dir + "Temp");
        fs::create_directories(dir + "Download/Playlist");
        set_app_folder(dir);
        init_defaults(state);
        studio_settings_block& b = *state.config.studio_settings;
        b.default_fade_seconds = 2.0f;
        b.default_volume = 0.4f;
        b.voice_fade_seconds = 1.0f;
        // The five seconds by which a voice overlaps the end of the song before it.
        b.voice_overlap_seconds = 5;
        b.gap_level = 0;
        audio::KitOptions o;
        o.null_clock = audio::NullClock::offline;
        kit = std::make_unique<audio::AudioKit>(o);
        kit->init(0, kRate);
        engine = std::make_unique<RemoteAudio>(AudioEngineTables::of(state), *kit);
        models = std::make_unique<test::PlaylistModels<RemoteState>>(state);
        breaks = &models->breaks;
        // Here the elements are opened by the real engine, so the expansion works with the
        // generated files. The lambda holds this, so a Program must stay where it was built.
        engine_media.open = [this](playout_element& e, std::uint32_t flags, bool no_search) {
            return engine->sound_header1(e, flags, no_search);
        };
        // An empty handler: texts shown during the render go nowhere.
        ports.messages.shown = [](const std::string&, const std::string&, int) {};
        render = std::make_unique<PodcastRenderList>(
            PodcastTables::of(state),
            PodcastParts{models->lists, models->breaks, models->files, engine_media, nullptr, nullptr},
            ports.ports(), clock, random);
        renderer = std::make_unique<PodcastRenderer>(*render, *engine);
        // Encoding the five sounds takes time, but it happens here, outside both measured spans.
        song = make_mp3(dir, "song", 220, 220, 330);
        voice = make_mp3(dir, "voice", 8, 500, 500);
        spot = make_mp3(dir, "spot", 30, 880, 660);
        liner = make_mp3(dir, "liner", 5, 1200, 1000);
        bed = make_mp3(dir, "bed", 60, 110, 165);
    }
    ~Program() {
        // The renderer refers to the engine and goes before the kit's devices are freed. The
        // folder is removed after that, when the renderer no longer exists to use files in it.
        renderer.reset();
        kit->free_devices();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    playout_element media(const std::string& path, std::uint8_t mode = 0) {
        // Folder and file name go into separate fields, the folder with its trailing slash. mode
        // is 0 for songs, spots and liners, 2 for the bed and 3 for voices.
        playout_element e = state.lists.element_template[0];
        e.kind = element_kind::media_file;
        write_field(e.second_text, fs::path(path).parent_path().string() + "/");
        write_field(e.file_name, fs::path(path).filename().string());
        e.element_properties.volume = 1.0f;
        e.element_properties.stop_mode = cue_point::end;
        e.element_properties.play_mode = mode;
        e.cue_points.fade_out = 1.0f;
        return e;
    }

    // The playlist and, beside it, the files ffmpeg concatenates in the same order.
    std::vector<std::string> fill() {
        // The expansion works on this list in place, so every slot goes back to the template
        // first. Places count from 1.
        for (std::size_t i = 0; i < kListSlots; ++i)
            state.lists.player_list[i] = state.lists.element_template[0];
        std::vector<std::string> order;
        int place = 1;
        // Writes the element and its path together, which keeps ffmpeg's order the same as the
        // list's.
        const auto add = [&](const playout_element& e, const std::string& path) {
            state.lists.player_list[static_cast<std::size_t>(place++)] = e;
            order.push_back(path);
        };
        for (int i = 1; i <= 15; ++i) {
            add(media(song), song);
            // After songs 4 and 8 the break comes between the song and its voice, so that voice
            // follows the closing liner.
            if (i == 4 || i == 8) {  // a commercial break: liner, three spots, liner
                add(media(liner), liner);
                for (int k = 0; k < 3; ++k) add(media(spot), spot);
                add(media(liner), liner);
            }
            if (i == 10) {  // a looping bed under the next voices
                playout_element b = media(bed, 2);
                b.element_properties.repeat = 1;
                b.element_properties.volume = 0.3f;
                // Placed without add(), so ffmpeg's list leaves the bed out: concatenation cannot
                // lay one sound under another. The playlist has 40 elements and ffmpeg gets 39
                // files, 15 * 220 + 2 * 100 + 14 * 8 = 3,612 s in all.
                state.lists.player_list[static_cast<std::size_t>(place++)] = b;
            }
            if (i < 15) add(media(voice, 3), voice);
        }
        return order;
    }

    std::string dir, song, voice, spot, liner, bed;
    ManualClock clock{ole_from_civil(2026, 12, 21, 6, 0, 0)};
    ScopedClock use{clock};
    SeededRandom random{27};
    RemoteState state;
    // The kit stands before the engine built on it, and render and engine before the renderer that
    // uses both, so that destruction in reverse order removes users first.
    std::unique_ptr<audio::AudioKit> kit;
    std::unique_ptr<RemoteAudio> engine;
    std::unique_ptr<test::PlaylistModels<RemoteState>> models;
    CommercialBreaks* breaks = nullptr;
    test::FakeElementMedia engine_media;
    test::PodcastFakes ports;
    test::PostedMessages posted;
    std::unique_ptr<PodcastRenderList> render;
    std::unique_ptr<PodcastRenderer> renderer;
};

double seconds_since(std::chrono::steady_clock::time_point t) {
    // steady_clock cannot be set back, so a change of the system time does not distort a span.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_podcast_render_one_hour_mp3_128k(benchmark::State& st) {
    Program p;
    double render_wall = 0, ffmpeg_wall = 0, sound = 0;
    for (auto _ : st) {
        const std::vector<std::string> order = p.fill();
        std::int32_t expanded = 1;
        p.render->podcast_expand([&](std::int32_t r) { expanded = r; });
        if (expanded != 0) {
            // SkipWithError does not leave a range-for loop by itself, hence the return.
            st.SkipWithError("the render list did not expand");
            return;
        }
        // The span starts before begin(), so setting up the encoder counts as part of the render,
        // while filling and expanding the list do not.
        const auto t0 = std::chrono::steady_clock::now();
        if (!p.renderer->begin(p.dir + "hour.mp3", 23, p.state.audio.encoder_preset_table.all())) {
            st.SkipWithError("the render did not start");
            return;
        }
        p.renderer->run_to_end();
        render_wall += seconds_since(t0);
        sound += p.renderer->rendered_seconds();

        std::ofstream list(p.dir + "concat.txt");
        for (const std::string& f : order) list << "file '" << f << "'\n";
        // Closing flushes the lines to disk; ffmpeg would otherwise read an incomplete list.
        list.close();
        const auto t1 = std::chrono::steady_clock::now();
        // The concat reader refuses absolute paths unless -safe is 0, and the listed files have
        // them.
        if (!bench::run_ffmpeg({"ffmpeg", "-v", "error", "-y", "-f", "concat", "-safe", "0", "-i",
                                p.dir + "concat.txt", "-c:a", "libmp3lame", "-b:a", "128k",
                                p.dir + "ffmpeg.mp3"})) {
            st.SkipWithError("ffmpeg failed");
            return;
        }
        ffmpeg_wall += seconds_since(t1);
    }
    st.counters["sound_seconds"] = sound / static_cast<double>(st.iterations());
    st.counters["seconds"] = render_wall / static_cast<double>(st.iterations());
    // Ratios are taken from the totals, the other counters are averages per round. With 3,600 s of
    // sound, a render of 36 s gives 100 here, and beside 30 s of ffmpeg it gives a ratio of 1.2.
    st.counters["x_realtime"] = sound / render_wall;
    st.counters["ffmpeg_seconds"] = ffmpeg_wall / static_cast<double>(st.iterations());
    st.counters["ratio_to_ffmpeg"] = render_wall / ffmpeg_wall;
}
// The time the benchmark library prints covers the whole loop body, ffmpeg included, so the
// counters are the figures to read.
BENCHMARK(BM_podcast_render_one_hour_mp3_128k)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The bracketed parts name counters set above, so two figures of one benchmark are compared
    // instead of two benchmarks.
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_podcast_render_one_hour_mp3_128k[seconds]", "BM_podcast_render_one_hour_mp3_128k[ffmpeg_seconds]",
          "reference: ffmpeg concatenating the same files in the same order and encoding them with "
          "libmp3lame 128k on one thread, same run; no floor, as the render decodes ahead on workers; goal 1.2x"}});
    return 0;
}
