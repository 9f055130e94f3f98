// The kit's test input: one more input device beside the sound system's, whose sound is made here, a
// sequence of tones and silences or the sound of a file, for machines without a sound card, the demo
// and the tests.
//
// TestInputBackend wraps the sound system (PortAudio, or a scripted one) and lists its devices with
// the test input after them; the kit opens the test input like any input. It is the default input
// while the sound system has none. Its sound moves on a
// real-time clock (a thread delivers 10 ms at a time while the input is started), or, for tests, only
// when deliver() is called, so that a recording can be driven block by block.
//
// Threading contract: the backend calls (endpoints, open_*) come from the kit with its device lock
// held. deliver() may be called on any thread; it runs the kit's input callback on the calling
// thread, as a sound card's thread would. The real-time thread belongs to the started stream and is
// joined when the stream stops.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/device_backend.h"

namespace vorna::audio {

// One part of a generated signal: `seconds` of a sine of `frequency` Hz at `amplitude` (silence when
// the frequency is 0).
struct TestSignalPart {
    double seconds = 1.0;
    double frequency = 0.0;
    float amplitude = 0.5f;
};

struct TestInputOptions {
    std::string name = "Vorna test input";
    std::vector<TestSignalPart> parts{{1.0, 440.0, 0.5f}};
    std::string file;       // a sound file instead of the parts (decoded once, at the file's rate)
    bool loop = true;       // start again at the end; false: silence after it
    int rate = 44100;       // of the parts
    int channels = 2;       // of the parts
    bool real_time = true;  // false: the sound moves only on deliver()
};

// "silence 2; tone 440 3; silence 4" (parts separated by ";", "," or "|"; a tone's amplitude may follow
// its seconds: "tone 440 3 0.8"), "file /path/take.wav", each with "once" at the end to play it one
// time only. nullopt, with the
// reason in error, for a text that does not read so.
std::optional<TestInputOptions> parse_test_signal(std::string_view text, std::string* error = nullptr);

class TestInputBackend final : public AudioBackend {
public:
    // inner: the sound system whose devices are listed first (nullptr: the test input alone).
    TestInputBackend(AudioBackend* inner, TestInputOptions options);
    TestInputBackend(std::unique_ptr<AudioBackend> inner, TestInputOptions options);
    ~TestInputBackend() override;

    int start() override;
    std::vector<EndpointDescription> endpoints() override;
    std::unique_ptr<EndpointStream> open_output(const EndpointDescription& endpoint,
                                                const EndpointStreamParams& params, OutputCallback callback,
                                                int& error) override;
    std::unique_ptr<EndpointStream> open_input(const EndpointDescription& endpoint,
                                               const EndpointStreamParams& params, InputCallback callback,
                                               int& error) override;
    int change_fd() override { return inner_ ? inner_->change_fd() : -1; }
    void drain_changes() override {
        if (inner_) inner_->drain_changes();
    }

    // The test input's device as listed (its id is "in:" + the name).
    EndpointDescription description() const;
    // Hands the next `frames` frames of the signal to the started test input; false when it is not
    // started.
    bool deliver(int frames);
    // Frames of the signal delivered since the input was opened.
    std::int64_t delivered_frames() const;
    // False when the file of the options could not be read (the input then gives silence).
    bool signal_ready() const { return signal_ready_; }

    struct Stream;

private:
    void make_signal();
    // Fills frames of the signal from the position on (any thread; under the mutex).
    void render(float* out, int frames);

    std::unique_ptr<AudioBackend> owned_;
    AudioBackend* inner_ = nullptr;
    TestInputOptions options_;
    std::vector<float> signal_;  // interleaved, options_.channels (or the file's) per frame
    int rate_ = 44100;
    int channels_ = 2;
    bool signal_ready_ = true;
    mutable std::mutex mutex_;
    Stream* stream_ = nullptr;  // the open test input, guarded by mutex_
    std::int64_t position_ = 0;
    std::int64_t delivered_ = 0;
};

}  // namespace vorna::audio
