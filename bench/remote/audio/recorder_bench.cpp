// One hour of recording through the manual recorder's chain, offline: the test input (music-like
// sound from a file, looped) captured into card 8's split and mixer, the meter timer's periodic step
// every 0.1 s (levels, both silence trims, the pull), and the MP3 128k encoder on its own worker.
// The figure that matters is the processor time per hour of sound: cpu_percent_of_one_core must stay
// well under 10 for the recorder to keep up with real time on a busy machine. Beside it, its floor in
// the same run: ffmpeg (the same libmp3lame) encoding the same hour of the same sound at 128k, in
// processor seconds of the ffmpeg process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "bench/support/ratio_reporter.h"
#include "platform/audio/audio_kit.h"
#include "platform/audio/test_input.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/kit_encoder_host.h"
#include "remote/audio/manual_recorder.h"
#include "remote/main/remote_state.h"
#include "remote/records/element_ops.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRate = 44100;
constexpr int kTickFrames = 4410;  // 0.1 s, what the meter timer pulls
constexpr int kHourTicks = 36000;

double cpu_seconds(int who = RUSAGE_SELF) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Ten seconds of music-like stereo sound as a 16-bit WAV: partials with a tremolo and some noise.
std::string program_wav(const std::string& dir) {
    const std::string path = dir + "program.wav";
    if (fs::exists(path)) return path;
    const int frames = kRate * 10;
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames) * 2);
    std::uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = 0.6 + 0.4 * std::sin(2 * M_PI * 0.5 * t);
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.05;
        const double l = 0.2 * std::sin(2 * M_PI * 220 * t) + 0.1 * std::sin(2 * M_PI * 660 * t) + noise;
        const double r = 0.2 * std::sin(2 * M_PI * 330 * t) + 0.1 * std::sin(2 * M_PI * 990 * t) - noise;
        pcm[2 * static_cast<std::size_t>(i)] = static_cast<std::int16_t>(env * l * 32767);
        pcm[2 * static_cast<std::size_t>(i) + 1] = static_cast<std::int16_t>(env * r * 32767);
    }
    vorna::bench::write_wav16(path, pcm, kRate, 2);
    return path;
}

void RecordOneHourMp3WithTrims(benchmark::State& state) {
    const std::string dir = fs::temp_directory_path().string() + "/vorna-bench-recorder/";
    fs::create_directories(dir);
    vorna::set_app_folder(dir + "app/");
    fs::create_directories(vorna::app_folder() + "Debug");
    fs::create_directories(vorna::app_folder() + "Download/AudioFiles");

    vorna::audio::TestInputOptions input_options;
    input_options.file = program_wav(dir);
    input_options.real_time = false;
    vorna::audio::TestInputBackend input(nullptr, input_options);
    double cpu = 0, wall = 0;
    std::uintmax_t file_bytes = 0;
    for (auto _ : state) {
        vorna::ManualClock clock;
        vorna::ScopedClock scoped(clock);
        auto remote = std::make_unique<vorna::RemoteState>();
        vorna::init_defaults(*remote);
        vorna::audio::KitOptions o;
        o.null_clock = vorna::audio::NullClock::offline;
        o.backend = &input;
        vorna::audio::AudioKit kit(o);
        kit.init(0, kRate);
        vorna::RemoteAudio engine(vorna::AudioEngineTables::of(*remote), kit);
        vorna::KitEncoderHost encoders(kit);
        vorna::ManualRecorder recorder(engine, encoders, remote->config);
        engine.set_recorder_panel(&recorder);
        remote->audio.vornacard[8].card_device_code = 1;  // the test input, the only device
        vorna::settings_record& s = *remote->config.settings;
        s.recorder_silence_start = 1;
        s.recorder_silence_end = 1;
        s.recorder_silence_threshold = 5;

        vorna::playout_element work{};
        vorna::init_object(work);
        vorna::write_field(work.second_text, dir);
        vorna::write_field(work.file_name, "hour.mp3");
        recorder.open(work, 1, 1);
        recorder.listaprofilirecm_Click(23);  // MP3 128k stereo
        engine.restart_recorder_input();
        recorder.recorder_command(150);
        if (recorder.encoder() == 0) {
            state.SkipWithError("the encoder did not start");
            return;
        }
        const double cpu_before = cpu_seconds();
        const auto wall_before = std::chrono::steady_clock::now();
        for (int t = 0; t < kHourTicks; ++t) {
            input.deliver(kTickFrames);
            clock.advance_ms(100);
            engine.aggiornameter_Timer();
        }
        recorder.recorder_command(152);
        cpu += cpu_seconds() - cpu_before;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        engine.set_recorder_panel(nullptr);
        file_bytes = fs::file_size(dir + "hour.mp3");
        kit.free_devices();
    }
    const double hours = static_cast<double>(state.iterations());
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / (3600.0 * hours);
    state.counters["cpu_seconds"] = cpu / hours;
    state.counters["x_realtime"] = 3600.0 * hours / wall;
    state.counters["MB"] = static_cast<double>(file_bytes) / 1e6;
}

// The floor: the sound file looped to one hour, decoded and encoded by ffmpeg with libmp3lame at 128k
// stereo, the processor time of the ffmpeg process counted.
void EncodeOneHourWithFfmpeg(benchmark::State& state) {
    const std::string dir = fs::temp_directory_path().string() + "/vorna-bench-recorder/";
    fs::create_directories(dir);
    const std::string wav = program_wav(dir);
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpu_seconds(RUSAGE_CHILDREN);
        if (!vorna::bench::run_ffmpeg({"ffmpeg", "-v", "error", "-y", "-stream_loop", "359", "-i", wav, "-c:a",
                                       "libmp3lame", "-b:a", "128k", dir + "floor.mp3"})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        cpu += cpu_seconds(RUSAGE_CHILDREN) - before;
    }
    state.counters["cpu_seconds"] = cpu / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(RecordOneHourMp3WithTrims)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(EncodeOneHourWithFfmpeg)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"RecordOneHourMp3WithTrims[cpu_seconds]", "EncodeOneHourWithFfmpeg[cpu_seconds]",
          "limit: ffmpeg encoding the same hour of sound with libmp3lame 128k, processor seconds"}});
    return 0;
}
