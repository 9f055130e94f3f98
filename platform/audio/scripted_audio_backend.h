// A sound system whose devices the caller describes: outputs are pulled and inputs fed by the caller.
//
// Tests (and machines without a sound card) use it in place of PortAudio to drive endpoints
// deterministically. Any thread may call it; pull() and feed() run the kit's callbacks on the
// calling thread, as a sound card's thread would.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/device_backend.h"

namespace vorna::audio {

class ScriptedAudioBackend : public AudioBackend {
public:
    ScriptedAudioBackend();
    ~ScriptedAudioBackend() override;

    void set_endpoints(std::vector<EndpointDescription> list);
    void set_start_error(int error);
    // The next open (of any endpoint) fails with this error.
    void fail_next_open(int error);

    int start() override;
    std::vector<EndpointDescription> endpoints() override;
    std::unique_ptr<EndpointStream> open_output(const EndpointDescription& endpoint,
                                                const EndpointStreamParams& params, OutputCallback callback,
                                                int& error) override;
    std::unique_ptr<EndpointStream> open_input(const EndpointDescription& endpoint,
                                               const EndpointStreamParams& params, InputCallback callback,
                                               int& error) override;

    // Takes `frames` frames from the started output of the endpoint `id`; false when none is running.
    bool pull(const std::string& id, float* out, int frames);
    // Hands captured frames to the started input of the endpoint `id`; false when none is running.
    bool feed(const std::string& id, const float* in, int frames);
    // The endpoint's stream stops as an unplugged device would.
    void fail_stream(const std::string& id);
    bool is_open(const std::string& id) const;
    EndpointStreamParams params_of(const std::string& id) const;

    struct Stream;

private:
    friend struct Stream;
    // An output stream (output set) or an input stream (input set) on the endpoint.
    std::unique_ptr<EndpointStream> open_stream(const EndpointDescription& endpoint,
                                                const EndpointStreamParams& params, OutputCallback output,
                                                InputCallback input, int& error);
    mutable std::mutex mutex_;
    std::vector<EndpointDescription> list_;
    int start_error_ = 0;
    int open_error_ = 0;
    std::map<std::string, Stream*> streams_;
};

}  // namespace vorna::audio
