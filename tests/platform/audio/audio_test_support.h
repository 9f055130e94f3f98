// Media made in the tests (WAV written here, other formats through the ffmpeg program), a recording
// sink, a message recorder and signal measurements for the audio kit's tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_kit.h"
#include "platform/audio/device_backend.h"
#include "platform/core/messages.h"
#include "platform/encode/pcm_sink.h"

namespace vorna::audio::test {

// Interleaved float frames.
struct Pcm {
    int rate = 44100;
    int chans = 2;
    std::vector<float> samples;
    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size()) / chans; }
    float at(std::int64_t frame, int chan) const {
        return samples[static_cast<std::size_t>(frame * chans + chan)];
    }
};

Pcm sine(double freq, double seconds, int rate = 44100, int chans = 2, float amplitude = 0.5f);
Pcm silence(double seconds, int rate = 44100, int chans = 2);
// Single-sample clicks of `amplitude` at the given frames, silence elsewhere.
Pcm clicks(const std::vector<std::int64_t>& at, double seconds, int rate = 44100, int chans = 2,
           float amplitude = 0.9f);
// A click every 60/bpm seconds (a short decaying burst), for tempo detection.
Pcm click_track(double bpm, double seconds, int rate = 44100);
// A ramp whose sample value tells its frame (frame / frames), for exact position checks.
Pcm ramp(std::int64_t frames, int rate = 44100, int chans = 1);

// 16-bit PCM WAV (or 32-bit float with as_float).
void write_wav(const std::string& path, const Pcm& pcm, bool as_float = false);
std::vector<std::uint8_t> wav_bytes(const Pcm& pcm, bool as_float = false);
// Encodes a WAV with the ffmpeg program (arguments after the input); false when ffmpeg is missing or fails.
bool ffmpeg_encode(const std::string& wav, const std::string& out, const std::vector<std::string>& args);
bool have_ffmpeg();

// A sound-system device as a scripted backend lists it: id "out:<name>" or "in:<name>".
EndpointDescription endpoint(const std::string& name, bool input, bool is_default, int rate = 48000,
                             int chans = 2);

// A decoding procedure stream whose every sample is `value`.
Handle constant(AudioKit& kit, float value, int chans = 2, int rate = 44100);

// Reads a whole decoding channel as float frames.
Pcm read_all(AudioKit& kit, Handle channel);
// Reads `frames` frames of a decoding channel.
Pcm read_frames(AudioKit& kit, Handle channel, std::int64_t frames);

// Measurements.
float peak(const Pcm& pcm, std::int64_t from, std::int64_t to, int chan = -1);
float rms(const Pcm& pcm, std::int64_t from, std::int64_t to, int chan = 0);
// First frame at or after `from` whose absolute value reaches the threshold, -1 when none.
std::int64_t first_above(const Pcm& pcm, float threshold, std::int64_t from = 0, int chan = 0);
// Dominant frequency estimated from zero crossings.
double zero_cross_frequency(const Pcm& pcm, std::int64_t from, std::int64_t to, int chan = 0);
// The frames of [from, to) outside runs of at least `min_run` frames of digital silence (every channel
// exactly 0): what a source that pauses (a player starting up, a starved real-time pipe) did play.
Pcm without_silences(const Pcm& pcm, std::int64_t from, std::int64_t to, std::int64_t min_run);

// A PcmSink that keeps everything written to it.
class RecordingSink : public PcmSink {
public:
    bool open(const PcmFormat& format) override;
    bool write(const float* interleaved, std::size_t frames) override;
    bool close() override;
    Pcm take();
    std::int64_t frames() const;
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    std::atomic<bool> fail_writes{false};
    bool fail_open = false;

private:
    mutable std::mutex mutex_;
    Pcm pcm_;
};

// Installs itself as the program's message sink and records the posts.
class MessageRecorder : public MessageSink {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    void post(AppMessage message) override;
    std::vector<AppMessage> messages() const;
    // Waits (up to `ms`) until at least `count` messages arrived.
    bool wait_for(std::size_t count, int ms = 3000) const;

private:
    mutable std::mutex mutex_;
    std::vector<AppMessage> messages_;
};

// A PulseAudio server with one null sink (44.1 kHz) started for the test in a runtime folder of its
// own (XDG_RUNTIME_DIR points there while it lives); PortAudio started afterwards plays on it in real
// time. ready() is false where the server is missing or does not come up; the server is stopped by
// its process id and the old XDG_RUNTIME_DIR is restored when the object goes.
class PulseNullSink {
public:
    PulseNullSink();
    ~PulseNullSink();
    PulseNullSink(const PulseNullSink&) = delete;
    PulseNullSink& operator=(const PulseNullSink&) = delete;
    bool ready() const { return ready_; }

private:
    int pid_ = 0;
    bool ready_ = false;
    std::string dir_;
    std::string old_runtime_;
};

// The endpoint through which PortAudio reaches the PulseAudio server ("pulse", else "default"), -1
// when the kit lists neither.
int pulse_output_endpoint(AudioKit& kit);

// Waits until cond() holds, at most ms milliseconds (polling every millisecond).
template <class Cond>
bool eventually(Cond cond, int ms = 3000);

}  // namespace vorna::audio::test

#include <chrono>
#include <thread>

namespace vorna::audio::test {
template <class Cond>
bool eventually(Cond cond, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
}  // namespace vorna::audio::test
