// The sound system behind the kit's endpoints: PortAudio on a real machine, a scripted one in tests.
//
// Threading: endpoints() and open_*() are called with the kit's device lock held, from any thread.
// The stream callbacks run on the sound system's own threads and must not block: the kit's callbacks
// only move samples between a lock-free ring and the device.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_types.h"

namespace vorna::audio {

struct EndpointDescription {
    std::string name;
    std::string id;  // stable across listings (name and direction)
    bool input = false;
    bool is_default = false;
    bool loopback = false;
    int rate = 44100;  // default rate
    int channels = 2;
    int native_index = -1;  // the sound system's own device number
};

struct EndpointStreamParams {
    int rate = 44100;
    int channels = 2;
    int period_frames = 441;
    int buffer_frames = 3528;
    bool exclusive = false;
};

// Fills `frames` interleaved float frames for an output.
using OutputCallback = std::function<void(float* out, int frames)>;
// Receives `frames` interleaved float frames from an input.
using InputCallback = std::function<void(const float* in, int frames)>;

class EndpointStream {
public:
    virtual ~EndpointStream() = default;  // stops and closes
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual bool is_active() const = 0;
    // True when the device stopped on its own (unplugged, failed).
    virtual bool has_failed() const { return false; }
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // 0 when the sound system works, else an AudioError (err_driver).
    virtual int start() = 0;
    // The endpoints now present. A backend that cannot look again while streams are open returns the
    // list it has.
    virtual std::vector<EndpointDescription> endpoints() = 0;
    virtual std::unique_ptr<EndpointStream> open_output(const EndpointDescription& endpoint,
                                                        const EndpointStreamParams& params,
                                                        OutputCallback callback, int& error) = 0;
    virtual std::unique_ptr<EndpointStream> open_input(const EndpointDescription& endpoint,
                                                       const EndpointStreamParams& params,
                                                       InputCallback callback, int& error) = 0;
    // A descriptor that becomes readable when the endpoints may have changed, so that the kit's
    // watcher looks again only then (and drain_changes reads it empty); -1 when the sound system
    // tells nothing and the watcher looks on its own at its interval. Watcher thread only.
    virtual int change_fd() { return -1; }
    virtual void drain_changes() {}
};

std::unique_ptr<AudioBackend> make_portaudio_backend();

}  // namespace vorna::audio
