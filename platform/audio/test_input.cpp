// The kit's test input: a generated or file-fed input device beside the sound system's devices.
#include "platform/audio/test_input.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <sstream>
#include <thread>

#include "platform/audio/audio_types.h"
#include "platform/audio/decoder.h"
#include "platform/core/log.h"

namespace vorna::audio {

namespace {

// Builds one interleaved float signal in memory, from a parsed text or a decoded file, and serves
// it as an input device listed after those of a wrapped backend. The constructors make the signal,
// so its rate and channel count are read later without a lock. The play position, the delivered
// count and the pointer to the open stream are guarded by mutex_. open_input registers a stream,
// its start() lets deliver() through, and deliver() renders blocks into the stream's callback, on
// the stream's clock thread in real time or else on the caller's thread.
constexpr double kMaxFileSeconds = 30.0 * 60.0;
constexpr int kRealTimeBlockMs = 10;

std::string trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::optional<TestInputOptions> parse_test_signal(std::string_view text, std::string* error) {
    const auto fail = [&](std::string why) -> std::optional<TestInputOptions> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    TestInputOptions o;
    o.parts.clear();
    std::string rest = trimmed(text);
    constexpr std::string_view once = " once";
    // The word is taken off before the form is recognised, so it works for files and parts alike:
    // "tone 440 3 once" leaves "tone 440 3" with loop off.
    if (rest.size() >= once.size() && rest.compare(rest.size() - once.size(), once.size(), once) == 0) {
        o.loop = false;
        rest = trimmed(rest.substr(0, rest.size() - once.size()));
    }
    // The whole remainder is the path, so ";", "," and "|" inside a file name do not split it.
    if (rest.rfind("file ", 0) == 0) {
        o.file = trimmed(rest.substr(5));
        if (o.file.empty()) return fail("no file named");
        return o;
    }
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t cut = rest.find_first_of(";,|", start);
        const std::string item =
            trimmed(rest.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        start = cut == std::string::npos ? rest.size() + 1 : cut + 1;
        // Empty items are skipped, so "silence 2;;tone 440 3;" gives two parts. A comma always
        // separates: "tone 440 3,5" fails on the item "5".
        if (item.empty()) continue;
        std::istringstream in(item);
        std::string word;
        in >> word;
        TestSignalPart p;
        if (word == "silence") {
            p.frequency = 0;
            if (!(in >> p.seconds)) return fail("no seconds in \"" + item + "\"");
        } else if (word == "tone") {
            if (!(in >> p.frequency >> p.seconds))
                return fail("no frequency and seconds in \"" + item + "\"");
            // Read into a variable of its own because a failed extraction stores 0, which would
            // wipe out the default amplitude of 0.5.
            float amplitude = 0;
            if (in >> amplitude) p.amplitude = amplitude;
        } else {
            return fail("\"" + item + "\" is neither silence nor tone");
        }
        std::string extra;
        if (in >> extra) return fail("\"" + extra + "\" after \"" + item + "\"");
        // The negated comparisons also turn away NaN, for which every ordering comparison is
        // false. Exactly 24 hours, 20000 Hz and amplitudes 0 and 1 are accepted.
        if (!(p.seconds > 0) || p.seconds > 24 * 3600 || p.frequency < 0 || p.frequency > 20000 ||
            !(p.amplitude >= 0 && p.amplitude <= 1))
            return fail("values out of range in \"" + item + "\"");
        o.parts.push_back(p);
    }
    if (o.parts.empty()) return fail("no parts");
    return o;
}

// The test input's stream: started and stopped by the kit; in real time a thread of its own delivers.
struct TestInputBackend::Stream : public EndpointStream {
    // The stream keeps a plain reference, so the backend must outlive it: the destructor still
    // locks the backend's mutex.
    Stream(TestInputBackend& owner, InputCallback callback) : owner(owner), callback(std::move(callback)) {}
    ~Stream() override {
        // Stopping comes before the lock: the clock thread takes the same mutex in deliver(), so
        // joining it with the mutex held could deadlock.
        stop();
        std::lock_guard lock(owner.mutex_);
        if (owner.stream_ == this) owner.stream_ = nullptr;
    }
    bool start() override {
        // A second start changes nothing; assigning a new thread over one still joinable would end
        // the program.
        if (started.exchange(true)) return true;
        if (owner.options_.real_time) {
            // Set before the thread exists, or its loop could see false and end at once.
            running = true;
            clock = std::thread([this] {
                const int frames = owner.rate_ * kRealTimeBlockMs / 1000;
                auto next = std::chrono::steady_clock::now();
                while (running.load()) {
                    // The deadline advances from the previous deadline, not from the present time,
                    // so time spent in the callback does not add up as drift. After a late block
                    // the next sleeps return at once until the clock has caught up.
                    next += std::chrono::milliseconds(kRealTimeBlockMs);
                    owner.deliver(frames);
                    std::this_thread::sleep_until(next);
                }
            });
        }
        return true;
    }
    bool stop() override {
        // Clearing started makes later deliver() calls return false; the join then waits for a
        // block in progress. In real time this must not be called from the input callback, where
        // the thread would be joining itself.
        started = false;
        running = false;
        if (clock.joinable()) clock.join();
        return true;
    }
    bool is_active() const override { return started.load(); }

    TestInputBackend& owner;
    InputCallback callback;
    std::atomic<bool> started{false};
    std::atomic<bool> running{false};
    std::thread clock;
};

// This form does not own inner, which has to outlive the backend.
TestInputBackend::TestInputBackend(AudioBackend* inner, TestInputOptions options)
    : inner_(inner), options_(std::move(options)) {
    make_signal();
}

TestInputBackend::TestInputBackend(std::unique_ptr<AudioBackend> inner, TestInputOptions options)
    : owned_(std::move(inner)), options_(std::move(options)) {
    inner_ = owned_.get();
    make_signal();
}

TestInputBackend::~TestInputBackend() = default;

void TestInputBackend::make_signal() {
    if (!options_.file.empty()) {
        DecoderInput in;
        in.kind = DecoderInput::Kind::path;
        in.location = options_.file;
        AudioError error = err_ok;
        std::string detail;
        std::unique_ptr<Decoder> d = Decoder::open(in, NetworkOptions{}, error, detail);
        if (!d) {
            write_debug_log("Audio: the test input cannot read \"" + options_.file +
                            "\": " + audio_error_text(error) + " - " + detail);
            // The signal stays empty, so render() gives zeros at the rate and channel count of the
            // options, and the device can still be listed and opened.
            signal_ready_ = false;
            rate_ = options_.rate;
            channels_ = options_.channels;
            return;
        }
        rate_ = d->rate();
        channels_ = d->channels();
        // The limit counts frames: 30 minutes at 44100 Hz are 79,380,000, about 635 MB of floats
        // in stereo. It is tested before each read, so the last block may pass it slightly.
        const auto most = static_cast<std::int64_t>(kMaxFileSeconds * rate_);
        std::vector<float> block(static_cast<std::size_t>(4096 * channels_));
        for (std::int64_t total = 0; total < most;) {
            const int got = d->read(block.data(), 4096);
            if (got <= 0) break;
            signal_.insert(signal_.end(), block.begin(), block.begin() + got * channels_);
            total += got;
        }
        return;
    }
    rate_ = options_.rate;
    channels_ = options_.channels;
    for (const TestSignalPart& p : options_.parts) {
        // Rounded to whole frames. The sine restarts at phase 0 in each part; one second of 440 Hz
        // holds 440 full cycles and therefore loops without a step.
        const auto frames = static_cast<std::int64_t>(std::llround(p.seconds * rate_));
        for (std::int64_t f = 0; f < frames; ++f) {
            const float v =
                p.frequency > 0
                    ? p.amplitude *
                          static_cast<float>(std::sin(2.0 * std::numbers::pi * p.frequency * f / rate_))
                    : 0.0f;
            for (int c = 0; c < channels_; ++c) signal_.push_back(v);
        }
    }
}

EndpointDescription TestInputBackend::description() const {
    EndpointDescription d;
    d.name = options_.name;
    // open_input and open_output recognise the test input by this id alone.
    d.id = "in:" + options_.name;
    d.input = true;
    d.rate = rate_;
    d.channels = channels_;
    return d;
}

int TestInputBackend::start() {
    // The test input works without the sound system; the sound system's devices come with it when
    // it starts.
    if (inner_) inner_->start();
    return 0;
}

std::vector<EndpointDescription> TestInputBackend::endpoints() {
    std::vector<EndpointDescription> list;
    if (inner_) list = inner_->endpoints();
    EndpointDescription own = description();
    // The index follows the inner devices: with three of them, indexes 0 to 2, the test input gets
    // 3.
    own.native_index = static_cast<int>(list.size());
    own.is_default = std::none_of(list.begin(), list.end(),
                                  [](const EndpointDescription& d) { return d.input && d.is_default; });
    list.push_back(own);
    return list;
}

std::unique_ptr<EndpointStream> TestInputBackend::open_output(const EndpointDescription& endpoint,
                                                              const EndpointStreamParams& params,
                                                              OutputCallback callback, int& error) {
    if (!inner_ || endpoint.id == description().id) {
        error = err_device;
        return nullptr;
    }
    return inner_->open_output(endpoint, params, std::move(callback), error);
}

std::unique_ptr<EndpointStream> TestInputBackend::open_input(const EndpointDescription& endpoint,
                                                             const EndpointStreamParams& params,
                                                             InputCallback callback, int& error) {
    if (endpoint.id != description().id) {
        if (!inner_) {
            error = err_device;
            return nullptr;
        }
        return inner_->open_input(endpoint, params, std::move(callback), error);
    }
    std::lock_guard lock(mutex_);
    // The place is held until the stream is destroyed; stopping it does not free it.
    if (stream_) {
        error = err_busy;
        return nullptr;
    }
    auto s = std::make_unique<Stream>(*this, std::move(callback));
    // Only a plain pointer is kept, since the caller owns the stream; the stream's destructor
    // clears it.
    stream_ = s.get();
    // Opening rewinds the signal, while a stop and restart of the same stream carries on from
    // where it was.
    position_ = 0;
    delivered_ = 0;
    return s;
}

void TestInputBackend::render(float* out, int frames) {
    const auto total = static_cast<std::int64_t>(signal_.size()) / std::max(1, channels_);
    for (int f = 0; f < frames; ++f) {
        // Wrapping happens before the read: three looped frames play as 0, 1, 2, 0. Without loop
        // the position runs on past the end and the output is zeros.
        if (position_ >= total && options_.loop && total > 0) position_ = 0;
        for (int c = 0; c < channels_; ++c)
            out[f * channels_ + c] =
                position_ < total ? signal_[static_cast<std::size_t>(position_ * channels_ + c)] : 0.0f;
        ++position_;
    }
}

bool TestInputBackend::deliver(int frames) {
    // Held during the callback too, so the stream cannot finish its destruction in the middle of a
    // block. The callback must therefore not call deliver() or delivered_frames(), nor destroy the
    // stream.
    std::lock_guard lock(mutex_);
    if (!stream_ || !stream_->started.load() || frames <= 0) return false;
    float block[4096];
    // Frames that fit the buffer: 2048 in stereo, so a request for 44100 reaches the callback as
    // 21 full blocks and one of 1092.
    const int per = static_cast<int>(std::size(block)) / channels_;
    for (int done = 0; done < frames;) {
        const int n = std::min(per, frames - done);
        render(block, n);
        stream_->callback(block, n);
        done += n;
    }
    // Unlike the position this never wraps, and it includes the silence after the end.
    delivered_ += frames;
    return true;
}

std::int64_t TestInputBackend::delivered_frames() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

}  // namespace vorna::audio
