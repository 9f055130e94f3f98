// The scripted sound system: endpoints described by the caller, streams driven by pull() and feed().
#include "platform/audio/scripted_audio_backend.h"

#include "platform/audio/audio_types.h"

namespace vorna::audio {

// Simulates a sound system in memory, with the caller acting as the sound card. Opening creates a
// stream that the caller owns and registers a plain pointer to it under the endpoint's id; pull
// and feed find it there and run its callback, and destroying the stream removes the entry. The
// backend's one mutex guards the settings, the registry and each stream's flags, so the backend
// must outlive its streams. Data flows only while a stream is started and has not failed.
struct ScriptedAudioBackend::Stream : public EndpointStream {
    Stream(ScriptedAudioBackend& owner, std::string id) : owner(owner), id(std::move(id)) {}
    ~Stream() override {
        // Waits for a pull() or feed() in progress, so a stream is not destroyed by another thread
        // in the middle of its callback.
        std::lock_guard<std::mutex> lock(owner.mutex_);
        owner.streams_.erase(id);
    }
    bool start() override {
        std::lock_guard<std::mutex> lock(owner.mutex_);
        // Nothing clears failed, so a failed stream cannot be restarted; a new one has to be
        // opened.
        if (failed) return false;
        started = true;
        return true;
    }
    bool stop() override {
        std::lock_guard<std::mutex> lock(owner.mutex_);
        started = false;
        return true;
    }
    bool is_active() const override {
        std::lock_guard<std::mutex> lock(owner.mutex_);
        return started && !failed;
    }
    bool has_failed() const override {
        std::lock_guard<std::mutex> lock(owner.mutex_);
        return failed;
    }

    ScriptedAudioBackend& owner;
    std::string id;
    EndpointStreamParams params;
    OutputCallback output;
    InputCallback input;
    bool started = false;
    bool failed = false;
};

ScriptedAudioBackend::ScriptedAudioBackend() = default;
ScriptedAudioBackend::~ScriptedAudioBackend() = default;

void ScriptedAudioBackend::set_endpoints(std::vector<EndpointDescription> list) {
    std::lock_guard<std::mutex> lock(mutex_);
    list_ = std::move(list);
}

void ScriptedAudioBackend::set_start_error(int error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stays in force for each later start() until it is set again, unlike the open error, which is
    // used up by one open. Zero means success.
    start_error_ = error;
}

void ScriptedAudioBackend::fail_next_open(int error) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_error_ = error;
}

int ScriptedAudioBackend::start() {
    std::lock_guard<std::mutex> lock(mutex_);
    return start_error_;
}

std::vector<EndpointDescription> ScriptedAudioBackend::endpoints() {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_;
}

std::unique_ptr<EndpointStream> ScriptedAudioBackend::open_stream(const EndpointDescription& endpoint,
                                                                  const EndpointStreamParams& params,
                                                                  OutputCallback output, InputCallback input,
                                                                  int& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked before anything is created, so a scripted failure leaves the registry as it was.
    // Clearing the error lets the following open succeed.
    if (open_error_) {
        error = open_error_;
        open_error_ = 0;
        return nullptr;
    }
    // The endpoint is not looked up in list_, so one that was never listed can be opened too.
    auto s = std::make_unique<Stream>(*this, endpoint.id);
    s->params = params;
    s->output = std::move(output);
    s->input = std::move(input);
    // The map does not own the stream: ownership goes to the caller with the return value, and the
    // destructor takes the entry out.
    streams_[endpoint.id] = s.get();
    error = 0;
    return s;
}

std::unique_ptr<EndpointStream> ScriptedAudioBackend::open_output(const EndpointDescription& endpoint,
                                                                  const EndpointStreamParams& params,
                                                                  OutputCallback callback, int& error) {
    // The empty input callback marks this as an output, so feed() on it returns false;
    // open_input() does the reverse for pull().
    return open_stream(endpoint, params, std::move(callback), {}, error);
}

std::unique_ptr<EndpointStream> ScriptedAudioBackend::open_input(const EndpointDescription& endpoint,
                                                                 const EndpointStreamParams& params,
                                                                 InputCallback callback, int& error) {
    return open_stream(endpoint, params, {}, std::move(callback), error);
}

bool ScriptedAudioBackend::pull(const std::string& id, float* out, int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(id);
    if (it == streams_.end() || !it->second->started || it->second->failed || !it->second->output)
        return false;
    // Runs with mutex_ held, and the mutex is not recursive: the callback must not call the
    // backend or its streams' methods, or it would deadlock. The same holds for feed().
    it->second->output(out, frames);
    return true;
}

bool ScriptedAudioBackend::feed(const std::string& id, const float* in, int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(id);
    if (it == streams_.end() || !it->second->started || it->second->failed || !it->second->input)
        return false;
    it->second->input(in, frames);
    return true;
}

void ScriptedAudioBackend::fail_stream(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(id);
    if (it != streams_.end()) {
        // The callbacks are not told; the failure shows through has_failed() and is_active(). An
        // unknown id is ignored.
        it->second->failed = true;
        it->second->started = false;
    }
}

bool ScriptedAudioBackend::is_open(const std::string& id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // True from opening until destruction, so also for a stream that is stopped or has failed.
    return streams_.count(id) > 0;
}

EndpointStreamParams ScriptedAudioBackend::params_of(const std::string& id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(id);
    // With no stream open under the id, default parameters come back, which is_open() can tell
    // from real ones.
    return it == streams_.end() ? EndpointStreamParams{} : it->second->params;
}

}  // namespace vorna::audio
