// The video kept in step with the audio and the sound of a network video through the pipe, on the
// real libmpv with headless output and the audio kit's real-time no-sound device.
//
// AvDrift: two videos of the lavfi test picture start with two silent audio streams on the kit's clock; one
// is checked every 3 s (SyncStessaPosizione), the other never (the baseline). At every check the distance
// between where the video is and where the audio says it should be is measured before any correction;
// the counters give the largest (max_drift_ms, baseline_drift_ms) over the run. The run lasts
// VORNA_AV_SECONDS (600 by default: ten minutes).
//
// PipeUnderruns: a lavfi sine plays through the pipe into the push stream for VORNA_PIPE_SECONDS (60
// by default) while a mixer on the no-sound device takes it; an underrun is a block of the push stream
// that came short or held a run of 48 or more zero samples after the sound began.
//
// The ratio lines: the largest drift over one frame of the 25 fps picture (the step in which a
// video's position moves, so no correction can do better), and the frames that carried sound over
// the frames the mixer pulled after the sound began (every one at best).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <cstdlib>

#include "bench/support/ratio_reporter.h"
#include "remote/media/element_video.h"
#include "tests/support/queued_sink.h"

namespace vorna {
namespace {

using audio::Handle;

int seconds_from(const char* variable, int fallback) {
    const char* v = std::getenv(variable);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

void run_for(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Bed {
    audio::AudioKit kit{audio::KitOptions{audio::NullClock::real_time}};
    video::MpvPlayers players;
    MediaTables media;
    LanguageTexts texts;
    std::unique_ptr<ElementVideo> video;
    test::QueuedSink wakeups{
        [this](const AppMessage& m) { video->mpvcodaeventi(static_cast<std::uint32_t>(m.wparam)); }};
    Handle output = 0;
    Bed() {
        kit.init(0, 48000);
        ElementVideoPorts p;
        p.wakeups = &wakeups;
        ElementVideoSettings s;
        s.stream_prefixes = {"av://"};
        s.extra_options = {{"vo", "null"}, {"audio-fallback-to-null", "yes"}};
        video = std::make_unique<ElementVideo>(kit, players, media, texts, p, std::move(s));
        video->start_video_clock();
        output = kit.mixer_create(48000, 2, audio::mixer_nonstop);
        kit.channel_play(output, false);
    }
    ~Bed() { video.reset(); }
    bool start(playout_element& e, const std::string& path, int flag) {
        bool answered = false, playing = false;
        video->MPVPlayerInit(e, path, flag, [&](bool p) {
            answered = true;
            playing = p;
        });
        for (int i = 0; i < 300 && !answered; ++i) run_for(100);
        return playing;
    }
    double audio_seconds(Handle a) { return kit.channel_bytes_to_seconds(a, kit.channel_get_position(a)); }
};

void AvDrift(benchmark::State& state) {
    const int seconds = seconds_from("VORNA_AV_SECONDS", 600);
    // The lavfi test picture rendered once into a file of the run's length, so that the player knows
    // its duration as it does for a song's video.
    const std::string clip = "/tmp/vorna-av-drift-" + std::to_string(seconds) + ".mp4";
    const std::string make = "test -s " + clip +
                             " || ffmpeg -v error -y -f lavfi -i testsrc=d=" + std::to_string(seconds + 30) +
                             ":s=160x120:r=25 -c:v mpeg4 -q:v 20 " + clip;
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("ffmpeg cannot render the clip");
        return;
    }
    for (auto _ : state) {
        Bed bed;
        playout_element kept{}, free_running{};
        for (playout_element* e : {&kept, &free_running}) {
            e->kind = element_kind::song;
            e->stream = bed.kit.stream_create_silent(48000, 2, audio::stream_decode, seconds + 60.0);
            if (!bed.start(*e, clip, 0)) {
                state.SkipWithError("the video did not start");
                return;
            }
        }
        for (playout_element* e : {&kept, &free_running}) {
            bed.kit.mixer_add_channel(bed.output, e->stream, 0);
            bed.video->MPVComandoPlay(*e, true);
        }
        double max_drift = 0, baseline = 0;
        int checks = 0;
        const auto drift_of = [&](const playout_element& e) {
            const double at =
                bed.players.get_double(static_cast<std::int32_t>(e.player_index), "time-pos").value_or(0);
            return std::abs(at - bed.audio_seconds(e.stream)) * 1000.0;
        };
        for (int t = 3; t <= seconds; t += 3) {
            run_for(3000);
            max_drift = std::max(max_drift, drift_of(kept));
            baseline = std::max(baseline, drift_of(free_running));
            bed.video->SyncStessaPosizione(kept.stream, kept.mixer_channel, true);
            ++checks;
        }
        state.counters["max_drift_ms"] = max_drift;
        state.counters["baseline_drift_ms"] = baseline;
        state.counters["frame_ms"] = 1000.0 / 25;
        state.counters["checks"] = checks;
        bed.kit.channel_free(kept.stream);
        bed.kit.channel_free(free_running.stream);
    }
}
BENCHMARK(AvDrift)->Unit(benchmark::kSecond)->Iterations(1);

void PipeUnderruns(benchmark::State& state) {
    const int seconds = seconds_from("VORNA_PIPE_SECONDS", 60);
    for (auto _ : state) {
        Bed bed;
        playout_element e{};
        e.kind = element_kind::stream;
        std::atomic<std::int64_t> frames{0}, underruns{0}, zero_run{0}, pulled{0}, with_sound{0};
        std::atomic<bool> sounding{false};
        bool answered = false;
        bed.video->MPVPlayerInit(
            e, "av://lavfi:testsrc=s=160x120:r=25[out0];sine=f=1000:sample_rate=48000[out1]", -1,
            [&](bool) { answered = true; });
        if (e.stream == 0) {
            state.SkipWithError("no push stream");
            return;
        }
        bed.kit.channel_set_dsp(
            e.stream,
            [&](audio::DspHandle, Handle, float* s, int n, int channels) {
                frames += n;
                for (int i = 0; i < n; ++i) {
                    const float v = s[i * channels];
                    if (v != 0.0f) {
                        sounding = true;
                        zero_run = 0;
                        ++with_sound;
                    } else if (sounding && ++zero_run == 48) {
                        ++underruns;
                    }
                    if (sounding) ++pulled;
                }
                return true;
            },
            0);
        bed.kit.mixer_add_channel(bed.output, e.stream, 0);
        bed.video->MPVComandoPlay(e, true);
        for (int i = 0; i < 300 && !answered; ++i) run_for(100);
        run_for(seconds * 1000);
        state.counters["underruns"] = static_cast<double>(underruns.load());
        state.counters["seconds_heard"] = static_cast<double>(frames.load()) / 48000.0;
        state.counters["frames_pulled"] = static_cast<double>(pulled.load());
        state.counters["frames_with_sound"] = static_cast<double>(with_sound.load());
        bed.kit.channel_free(e.stream);
        run_for(500);
    }
}
BENCHMARK(PipeUnderruns)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace vorna

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"AvDrift[max_drift_ms]", "AvDrift[frame_ms]",
          "limit: one frame of the 25 fps picture, the step of a video's position"},
         {"PipeUnderruns[frames_with_sound]", "PipeUnderruns[frames_pulled]",
          "limit: every frame the mixer pulled after the sound began; 1.00x when none was lost"}});
    return 0;
}
