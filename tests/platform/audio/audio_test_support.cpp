// Test media, measurements, a recording sink and a message recorder for the audio kit's tests.
#include "audio_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/test_support.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives children the
// current environment, including changes made with setenv.
extern char** environ;

namespace vorna::audio::test {

// The length is rounded to whole frames, so 0.5 s at 44100 gives 22050. Every channel carries the
// same value.
Pcm sine(double freq, double seconds, int rate, int chans, float amplitude) {
    Pcm p;
    p.rate = rate;
    p.chans = chans;
    auto n = static_cast<std::int64_t>(std::llround(seconds * rate));
    p.samples.resize(static_cast<std::size_t>(n * chans));
    for (std::int64_t i = 0; i < n; ++i) {
        auto v = static_cast<float>(amplitude * std::sin(2.0 * M_PI * freq * static_cast<double>(i) / rate));
        // Samples are interleaved by frame: in stereo, frame 3 of channel 1 is at index 3 * 2 + 1
        // = 7.
        for (int c = 0; c < chans; ++c) p.samples[static_cast<std::size_t>(i * chans + c)] = v;
    }
    return p;
}

Pcm silence(double seconds, int rate, int chans) {
    Pcm p;
    p.rate = rate;
    p.chans = chans;
    p.samples.assign(static_cast<std::size_t>(std::llround(seconds * rate) * chans), 0.0f);
    return p;
}

// Each click is a single frame on all channels, so its position can be measured exactly. Positions
// at or past the end are left out.
Pcm clicks(const std::vector<std::int64_t>& at, double seconds, int rate, int chans, float amplitude) {
    Pcm p = silence(seconds, rate, chans);
    for (std::int64_t f : at) {
        if (f < p.frames()) {
            for (int c = 0; c < chans; ++c) p.samples[static_cast<std::size_t>(f * chans + c)] = amplitude;
        }
    }
    return p;
}

// The beat period is rounded to whole frames: 120 bpm at 44100 gives 22050 frames between clicks,
// the first at frame 0.
Pcm click_track(double bpm, double seconds, int rate) {
    Pcm p = silence(seconds, rate, 1);
    auto period = static_cast<std::int64_t>(std::llround(60.0 / bpm * rate));
    for (std::int64_t start = 0; start < p.frames(); start += period) {
        // A click lasts a fiftieth of a second, 882 frames at 44100, and the second condition cuts
        // off one that would run past the end.
        for (int k = 0; k < rate / 50 && start + k < p.frames(); ++k) {
            // The envelope falls by a factor of e every 2.5 ms, so by the end of the 20 ms click
            // it is down to about e to the minus 8 and stops without an audible step.
            double env = std::exp(-k / (rate / 400.0));
            p.samples[static_cast<std::size_t>(start + k)] =
                static_cast<float>(0.8 * env * std::sin(2.0 * M_PI * 1000.0 * k / rate));
        }
    }
    return p;
}

// Each frame's value tells its position: with 4 frames the values are 0, 0.25, 0.5 and 0.75. The
// value 1 is not reached.
Pcm ramp(std::int64_t frames, int rate, int chans) {
    Pcm p;
    p.rate = rate;
    p.chans = chans;
    p.samples.resize(static_cast<std::size_t>(frames * chans));
    for (std::int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < chans; ++c) {
            p.samples[static_cast<std::size_t>(i * chans + c)] =
                static_cast<float>(i) / static_cast<float>(frames);
        }
    }
    return p;
}

namespace {
// RIFF numbers are little-endian, so the low byte goes first whatever the machine's own order:
// 0x1234 is written as 34 12.
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
}  // namespace

// Builds the 44-byte header followed by the samples, as 32-bit floats or 16-bit integers.
std::vector<std::uint8_t> wav_bytes(const Pcm& pcm, bool as_float) {
    std::vector<std::uint8_t> b;
    const std::uint16_t bits = as_float ? 32 : 16;
    const std::uint32_t data = static_cast<std::uint32_t>(pcm.samples.size() * (bits / 8));
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8 is 36, plus the
    // samples.
    put32(b, 36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    // Format tag 3 is IEEE float and 1 is integer PCM; the tag has to agree with the bit depth
    // chosen above.
    put16(b, as_float ? 3 : 1);
    put16(b, static_cast<std::uint16_t>(pcm.chans));
    put32(b, static_cast<std::uint32_t>(pcm.rate));
    // Bytes per second, then below it bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and
    // 4.
    put32(b, static_cast<std::uint32_t>(pcm.rate * pcm.chans * bits / 8));
    put16(b, static_cast<std::uint16_t>(pcm.chans * bits / 8));
    put16(b, bits);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, data);
    for (float v : pcm.samples) {
        if (as_float) {
            std::uint32_t u = 0;
            // Copies the bit pattern, as a plain conversion would turn the sample into an integer
            // value.
            std::memcpy(&u, &v, 4);
            put32(b, u);
        } else {
            // Clamped first so that the scaled value fits 16 bits: 1.5 is written as 32767 and -1
            // as -32767.
            float c = std::max(-1.0f, std::min(1.0f, v));
            auto s = static_cast<std::int16_t>(std::lrint(c * 32767.0f));
            put16(b, static_cast<std::uint16_t>(s));
        }
    }
    return b;
}

void write_wav(const std::string& path, const Pcm& pcm, bool as_float) {
    std::vector<std::uint8_t> b = wav_bytes(pcm, as_float);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

bool have_ffmpeg() { return access("/usr/bin/ffmpeg", X_OK) == 0; }

// Blocks until the encoder ends, and returns true only for a normal exit with status 0. A missing
// program or a failed start gives false.
bool ffmpeg_encode(const std::string& wav, const std::string& out, const std::vector<std::string>& args) {
    if (!have_ffmpeg()) return false;
    std::vector<std::string> argv_s = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", wav};
    // The extra arguments stand between the input and the output, where ffmpeg applies them to the
    // output file.
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    argv_s.push_back(out);
    std::vector<char*> argv;
    // These pointers refer into the strings of argv_s, which must not change or go away before the
    // spawn.
    for (auto& s : argv_s) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/usr/bin/ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A negative count reads until the channel gives no more. An unknown channel gives an empty
// result, and one that ends early gives fewer frames than asked.
Pcm read_frames(AudioKit& kit, Handle channel, std::int64_t frames) {
    ChannelInfo info;
    Pcm p;
    if (!kit.channel_get_info(channel, info)) return p;
    p.rate = info.freq;
    p.chans = info.chans;
    std::vector<float> buf(static_cast<std::size_t>(8192) * info.chans);
    while (frames < 0 || p.frames() < frames) {
        std::int64_t want = 8192;
        // Trims the last request so that nothing extra is consumed: 10000 frames are read as 8192
        // and then 1808.
        if (frames >= 0) want = std::min<std::int64_t>(want, frames - p.frames());
        // The length is in bytes, four for each float sample, with the float flag combined into
        // the same argument. The returned count is in bytes too, hence the division by 4 below.
        std::int64_t got = kit.channel_get_data(
            channel, buf.data(), static_cast<std::uint32_t>(want * info.chans * 4) | data_float);
        if (got <= 0) break;
        p.samples.insert(p.samples.end(), buf.begin(), buf.begin() + got / 4);
    }
    return p;
}

EndpointDescription endpoint(const std::string& name, bool input, bool is_default, int rate, int chans) {
    EndpointDescription d;
    d.name = name;
    d.id = (input ? "in:" : "out:") + name;
    d.input = input;
    d.is_default = is_default;
    d.rate = rate;
    d.channels = chans;
    return d;
}

// The value is captured by copy, so the procedure can run after this call returns. It fills every
// request completely and so never signals an end: read it with a frame count, not with read_all.
Handle constant(AudioKit& kit, float value, int chans, int rate) {
    return kit.stream_create_proc(rate, chans, stream_decode | stream_float,
                                  [value](Handle, void* buffer, std::uint32_t bytes) {
                                      auto* f = static_cast<float*>(buffer);
                                      for (std::uint32_t i = 0; i < bytes / 4; ++i) f[i] = value;
                                      return bytes;
                                  });
}

Pcm read_all(AudioKit& kit, Handle channel) { return read_frames(kit, channel, -1); }

// Looks at frames from up to but not including to, limited to the recording. A negative chan takes
// all channels together, and an empty range gives 0.
float peak(const Pcm& pcm, std::int64_t from, std::int64_t to, int chan) {
    float m = 0.0f;
    to = std::min(to, pcm.frames());
    for (std::int64_t i = std::max<std::int64_t>(0, from); i < to; ++i) {
        for (int c = 0; c < pcm.chans; ++c) {
            if (chan >= 0 && c != chan) continue;
            m = std::max(m, std::fabs(pcm.at(i, c)));
        }
    }
    return m;
}

// Measures one channel, summing in double so that long ranges keep their precision. An empty range
// gives 0 instead of dividing by zero.
float rms(const Pcm& pcm, std::int64_t from, std::int64_t to, int chan) {
    double sum = 0.0;
    to = std::min(to, pcm.frames());
    std::int64_t n = 0;
    for (std::int64_t i = std::max<std::int64_t>(0, from); i < to; ++i, ++n)
        sum += pcm.at(i, chan) * pcm.at(i, chan);
    return n > 0 ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.0f;
}

// Returns a frame index counted from the start of the recording, not from the search position, or
// -1 if no frame reaches the threshold. A sample equal to it counts.
std::int64_t first_above(const Pcm& pcm, float threshold, std::int64_t from, int chan) {
    for (std::int64_t i = std::max<std::int64_t>(0, from); i < pcm.frames(); ++i) {
        if (std::fabs(pcm.at(i, chan)) >= threshold) return i;
    }
    return -1;
}

// A cycle crosses zero twice, so 880 crossings in one second give 440 Hz. Zero itself counts as
// positive, so touching it from above is not a crossing.
double zero_cross_frequency(const Pcm& pcm, std::int64_t from, std::int64_t to, int chan) {
    to = std::min(to, pcm.frames());
    int crossings = 0;
    for (std::int64_t i = from + 1; i < to; ++i) {
        if ((pcm.at(i - 1, chan) < 0.0f) != (pcm.at(i, chan) < 0.0f)) ++crossings;
    }
    double seconds = static_cast<double>(to - from) / pcm.rate;
    return seconds > 0 ? crossings / 2.0 / seconds : 0.0;
}

// Cuts out runs of at least min_run silent frames and keeps shorter ones. With min_run 3, the mono
// frames 1 2 0 0 0 3 0 4 become 1 2 3 0 4.
Pcm without_silences(const Pcm& pcm, std::int64_t from, std::int64_t to, std::int64_t min_run) {
    Pcm out;
    out.rate = pcm.rate;
    out.chans = pcm.chans;
    from = std::max<std::int64_t>(0, from);
    to = std::min(to, pcm.frames());
    // Silence means exactly zero on every channel; a very quiet frame is still sound.
    const auto silent = [&](std::int64_t f) {
        for (int c = 0; c < pcm.chans; ++c)
            if (pcm.at(f, c) != 0.0f) return false;
        return true;
    };
    const auto frame_begin = [&](std::int64_t f) {
        return pcm.samples.begin() + static_cast<std::ptrdiff_t>(f * pcm.chans);
    };
    std::int64_t kept = from;  // the first frame not yet copied or skipped
    for (std::int64_t f = from; f < to;) {
        if (!silent(f)) {
            ++f;
            continue;
        }
        std::int64_t end = f;
        while (end < to && silent(end)) ++end;
        // Only a long run is cut: what came before it is copied and kept jumps past it. After a
        // short run kept stays put, so that run goes out with the next copy.
        if (end - f >= min_run) {
            out.samples.insert(out.samples.end(), frame_begin(kept), frame_begin(f));
            kept = end;
        }
        f = end;
    }
    // Copies what is left after the last cut. If the range ends in a long silence, kept equals to
    // and nothing is added.
    out.samples.insert(out.samples.end(), frame_begin(kept), frame_begin(to));
    return out;
}

// Counts refused attempts as well. Samples from before are not cleared, so opening again adds to
// the same recording.
bool RecordingSink::open(const PcmFormat& format) {
    opens.fetch_add(1);
    if (fail_open) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    pcm_.rate = format.sample_rate;
    pcm_.chans = format.channels;
    return true;
}

// The channel count comes from open, which must have succeeded first for the samples to be taken
// at the right length. A refused write records nothing.
bool RecordingSink::write(const float* interleaved, std::size_t frames) {
    if (fail_writes.load()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    pcm_.samples.insert(pcm_.samples.end(), interleaved, interleaved + frames * pcm_.chans);
    return true;
}

bool RecordingSink::close() {
    closes.fetch_add(1);
    return true;
}

// Returns a copy under the lock and leaves the recording in place, so a later call returns the
// earlier samples again.
Pcm RecordingSink::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pcm_;
}

std::int64_t RecordingSink::frames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pcm_.frames();
}

MessageRecorder::MessageRecorder() { set_message_sink(this); }
// Unregisters by setting null, not by putting back an earlier sink, so the lifetimes of two
// recorders should not overlap.
MessageRecorder::~MessageRecorder() { set_message_sink(nullptr); }

void MessageRecorder::post(AppMessage message) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(message));
}

std::vector<AppMessage> MessageRecorder::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

// Messages that arrived before the call count too. Each check takes the lock only for its copy, so
// other threads can post between checks.
bool MessageRecorder::wait_for(std::size_t count, int ms) const {
    return eventually([&] { return messages().size() >= count; }, ms);
}

PulseNullSink::PulseNullSink() {
    // Leaves dir_ empty, which tells the destructor not to touch the environment variable.
    if (access("/usr/bin/pulseaudio", X_OK) != 0) return;
    dir_ = vorna::test::output_dir() + "pulse-runtime";
    // Clears a previous run's folder, since a leftover socket would make the wait below succeed
    // before the server is up.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which may invalidate the pointer returned by getenv.
    if (old) old_runtime_ = old;
    // Set before the spawn so that the server inherits it and clients in this process look in the
    // same folder.
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    std::vector<std::string> args = {"pulseaudio",
                                     "-n",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--disallow-exit",
                                     "-L",
                                     "module-null-sink sink_name=ci_null rate=44100",
                                     "-L",
                                     "module-native-protocol-unix"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/usr/bin/pulseaudio", &quiet, nullptr, argv.data(), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&quiet);
    if (pid_ > 0) {
        // The server creates its socket once it can be reached, so the file's appearance stands
        // for readiness; after 5 seconds without it the sink is not ready.
        ready_ = eventually([&] { return std::filesystem::exists(dir_ + "/pulse/native"); }, 5000);
    }
}

PulseNullSink::~PulseNullSink() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Waits for the server to exit, so no process is left behind and the environment is
        // restored only afterwards.
        waitpid(pid_, &status, 0);
    }
    if (!dir_.empty()) {
        // A variable that was unset and one that was empty are treated alike: both end up unset.
        if (old_runtime_.empty()) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", old_runtime_.c_str(), 1);
        }
    }
}

// Prefers the output named "pulse" wherever it is in the list, then the first one named "default",
// and returns -1 if there is neither. Inputs are skipped.
int pulse_output_endpoint(AudioKit& kit) {
    int found = -1;
    for (int i = 0; i < kit.endpoint_count(); ++i) {
        DeviceInfo info;
        if (!kit.endpoint_get_info(i, info) || (info.flags & device_input)) continue;
        if (info.name == "pulse") return i;
        if (info.name == "default" && found < 0) found = i;
    }
    return found;
}

}  // namespace vorna::audio::test
