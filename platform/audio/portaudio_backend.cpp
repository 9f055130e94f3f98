// The sound system on PortAudio: its devices as output and input endpoints, float streams with callbacks.
#include <dlfcn.h>
#include <portaudio.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <mutex>

#include "platform/audio/audio_types.h"
#include "platform/audio/device_backend.h"
#include "platform/core/shared_library.h"

namespace vorna::audio {

namespace {

// PortAudio's routines, bound when the sound system is first started: the program does not load
// PortAudio, ALSA and JACK before it lists or opens a device.
#define VORNA_PORTAUDIO_ROUTINES(X) \
    X(Pa_AbortStream)               \
    X(Pa_CloseStream)               \
    X(Pa_GetDefaultInputDevice)     \
    X(Pa_GetDefaultOutputDevice)    \
    X(Pa_GetDeviceCount)            \
    X(Pa_GetDeviceInfo)             \
    X(Pa_GetHostApiInfo)            \
    X(Pa_Initialize)                \
    X(Pa_IsStreamActive)            \
    X(Pa_OpenStream)                \
    X(Pa_SetStreamFinishedCallback) \
    X(Pa_StartStream)               \
    X(Pa_StopStream)                \
    X(Pa_Terminate)

// Binds PortAudio at run time and turns its device list into output and input endpoints that play
// or record 32-bit float streams. Starting the backend binds the library, silences ALSA and JACK,
// and initialises PortAudio; listing and opening work only after that. Opening hands a stream
// object to PortAudio as the callbacks' user pointer, so PortAudio's thread reaches the stored
// callback through it. The backend and its streams share a count of live streams, which decides
// whether the device list may be rebuilt. Separately, an inotify descriptor reports changes to the
// device nodes.
VORNA_ROUTINE_TABLE(PortAudioRoutines, bind_portaudio, VORNA_PORTAUDIO_ROUTINES)

LazyLibraries<PortAudioRoutines>& portaudio_library() {
    static LazyLibraries<PortAudioRoutines> library("PortAudio", {{"libportaudio.so.2"}}, bind_portaudio);
    return library;
}
const PortAudioRoutines& portaudio_routines() { return portaudio_library().routines(); }

// The routines, called as pa::Pa_Initialize() with PortAudio's own arguments.
namespace pa {
// Expands the same list that built the table, so a routine added to the list gets both its entry
// and its caller in pa.
#define VORNA_PORTAUDIO_CALL(name) VORNA_ROUTINE_CALL("PortAudio", portaudio_routines, name)
VORNA_PORTAUDIO_ROUTINES(VORNA_PORTAUDIO_CALL)
#undef VORNA_PORTAUDIO_CALL
}  // namespace pa

// ALSA and JACK write every probe failure to stderr while PortAudio looks for devices; keep them quiet.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
void quiet_jack(const char*) {}

// Must run before Pa_Initialize, because the probing that produces the messages happens inside
// that call.
void silence_alsa_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        // RTLD_NOLOAD finds the copy already in the process; the second dlopen loads ALSA only
        // when there is none. The handle is not closed, so the library holding the handler stays
        // loaded.
        void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib) lib = dlopen("libasound.so.2", RTLD_LAZY);
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = lib ? reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")) : nullptr;
        if (set) set(&quiet_alsa);
        // JACK is looked up but not loaded for this: if PortAudio did not bring it in, there is
        // nothing to silence.
        if (void* jack = dlopen("libjack.so.0", RTLD_LAZY | RTLD_NOLOAD)) {
            using JackSet = void (*)(void (*)(const char*));
            for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
                auto f = reinterpret_cast<JackSet>(dlsym(jack, name));
                if (f) f(&quiet_jack);
            }
        }
    });
}

// Looking for devices makes ALSA load every plug-in its configuration names (among them one that
// brings in FFmpeg's codec libraries and a hundred behind them) and keep them; none is in use once
// the list is made. ALSA's own release of its configuration lets the unused plug-ins go (it
// reads the configuration again when a device is next opened; open devices keep their own).
void release_alsa_plugins() {
    // With RTLD_NOLOAD a null result means ALSA is not loaded, so it has no configuration to
    // release. A successful call adds a reference even though nothing is loaded, hence the dlclose
    // below.
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return;
    using Release = int (*)();
    if (auto release = reinterpret_cast<Release>(dlsym(lib, "snd_config_update_free_global"))) release();
    dlclose(lib);  // only the reference taken here
}

// One open PortAudio stream. It counts itself in the backend's open_count_ for its whole life
// through a reference, so the backend must outlive it.
class PortAudioStream : public EndpointStream {
public:
    PortAudioStream(std::atomic<int>& open_count) : open_count_(open_count) { open_count_.fetch_add(1); }
    ~PortAudioStream() override {
        // stream_ is null when opening failed, and then there is nothing to abort or close.
        // Otherwise stopping_ is set first, so that the finished callback does not take this abort
        // for a device failure.
        if (stream_) {
            stopping_.store(true);
            pa::Pa_AbortStream(stream_);
            pa::Pa_CloseStream(stream_);
        }
        // Lowered only after the close, so a count of zero means PortAudio holds none of these
        // streams and may be restarted.
        open_count_.fetch_sub(1);
    }
    bool start() override {
        // Both flags are cleared before the stream runs; clearing them afterwards could wipe out a
        // failure reported right after the start.
        stopping_.store(false);
        failed_.store(false);
        PaError e = pa::Pa_StartStream(stream_);
        // Starting a stream that is already running counts as success, as does stopping a stopped
        // one in stop().
        return e == paNoError || e == paStreamIsNotStopped;
    }
    bool stop() override {
        // Set before Pa_StopStream because PortAudio calls finished() for a requested stop too,
        // and the flag is what tells the two cases apart.
        stopping_.store(true);
        PaError e = pa::Pa_StopStream(stream_);
        return e == paNoError || e == paStreamIsStopped;
    }
    // Pa_IsStreamActive returns 1 for active, 0 for inactive and a negative code on error, so an
    // error reads as not active.
    bool is_active() const override { return pa::Pa_IsStreamActive(stream_) == 1; }
    bool has_failed() const override { return failed_.load(); }

    // Runs on PortAudio's thread with `user` being the stream passed at opening. Returning
    // paContinue each time means the callback itself does not end the stream.
    static int output_callback(const void*, void* output, unsigned long frames,
                               const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
        auto* self = static_cast<PortAudioStream*>(user);
        self->output_(static_cast<float*>(output), static_cast<int>(frames));
        return paContinue;
    }
    static int input_callback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                              PaStreamCallbackFlags, void* user) {
        auto* self = static_cast<PortAudioStream*>(user);
        // PortAudio may pass a null input buffer; those frames are skipped and input_ is not
        // called.
        if (input) self->input_(static_cast<const float*>(input), static_cast<int>(frames));
        return paContinue;
    }
    // PortAudio calls this when the stream becomes inactive, whatever the cause.
    static void finished(void* user) {
        auto* self = static_cast<PortAudioStream*>(user);
        if (!self->stopping_.load()) self->failed_.store(true);  // it stopped without being asked
    }

    // Filled in by PortAudioBackend::open(), as are the two callbacks, of which just the one for
    // the stream's direction is set.
    PaStream* stream_ = nullptr;
    OutputCallback output_;
    InputCallback input_;

private:
    std::atomic<int>& open_count_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> failed_{false};
};

class PortAudioBackend : public AudioBackend {
public:
    ~PortAudioBackend() override {
        if (initialised_) pa::Pa_Terminate();
        if (changes_ >= 0) ::close(changes_);
    }

    // The sound cards' device nodes: a card that comes or goes adds or removes nodes in /dev/snd (and
    // /dev/snd itself appears with the first card).
    int change_fd() override {
        // The descriptor is made on the first call and reused. After a failure changes_ stays
        // negative, so the next call tries again.
        if (changes_ >= 0) return changes_;
        changes_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (changes_ < 0) return -1;
        ::inotify_add_watch(changes_, "/dev", IN_CREATE | IN_DELETE | IN_ONLYDIR);
        // Gives -1 while /dev/snd does not exist; the watch on /dev then reports its creation, and
        // drain_changes() tries this one again.
        snd_watch_ = ::inotify_add_watch(changes_, "/dev/snd", IN_CREATE | IN_DELETE | IN_ONLYDIR);
        return changes_;
    }
    void drain_changes() override {
        if (changes_ < 0) return;
        alignas(inotify_event) char buffer[4096];
        // The events are thrown away, since it only matters that something changed. The loop ends
        // because the descriptor is non-blocking: once the queue is empty, read returns -1 instead
        // of waiting.
        while (::read(changes_, buffer, sizeof buffer) > 0) {
        }
        if (snd_watch_ < 0)
            snd_watch_ = ::inotify_add_watch(changes_, "/dev/snd", IN_CREATE | IN_DELETE | IN_ONLYDIR);
    }

    // Returns 0 at once when already started. The order matters: the routines must be bound before
    // the first pa:: call, the handlers set before PortAudio probes, and the plug-ins released
    // after it.
    int start() override {
        if (initialised_) return 0;
        if (!portaudio_library().available()) return err_driver;  // logged by the loader
        silence_alsa_once();                                      // ALSA and JACK are loaded with PortAudio
        if (pa::Pa_Initialize() != paNoError) return err_driver;
        release_alsa_plugins();
        initialised_ = true;
        return 0;
    }

    std::vector<EndpointDescription> endpoints() override {
        if (!initialised_) return {};
        // PortAudio lists the devices when it starts; it can look again only while nothing is open
        if (listed_ && open_count_.load() == 0) {
            // PortAudio builds its device list in Pa_Initialize, so a fresh list needs a full
            // restart, which would invalidate open streams. The first call after start() skips
            // this because that list is still new.
            pa::Pa_Terminate();
            if (pa::Pa_Initialize() != paNoError) {
                // PortAudio is now shut down: clearing the flag keeps the destructor from
                // terminating it again, makes open() refuse, and lets start() initialise it anew.
                initialised_ = false;
                return {};
            }
            release_alsa_plugins();
        } else if (listed_) {
            // With a stream open the previous list is returned unchanged, so a new device shows up
            // only in a call made after the streams are gone.
            return cached_;
        }
        listed_ = true;
        cached_.clear();
        // A negative count is an error code; the loop then does not run and the list is empty.
        int count = pa::Pa_GetDeviceCount();
        PaDeviceIndex def_out = pa::Pa_GetDefaultOutputDevice();
        PaDeviceIndex def_in = pa::Pa_GetDefaultInputDevice();
        for (int i = 0; i < count; ++i) {
            const PaDeviceInfo* info = pa::Pa_GetDeviceInfo(i);
            if (!info) continue;
            const PaHostApiInfo* host = pa::Pa_GetHostApiInfo(info->hostApi);
            std::string host_name = host && host->name ? host->name : "";
            std::string name = info->name ? info->name : "";
            // Leaving out the first letter matches both "Monitor" and "monitor", and likewise
            // "Loopback" and "loopback". Only the input endpoint carries the flag.
            bool loopback =
                name.find("onitor") != std::string::npos || name.find("oopback") != std::string::npos;
            // Counts up to 8 are kept and larger ones become stereo: 6 stays 6, while 32 gives 2.
            auto channels = [](int max) { return max <= 8 ? max : 2; };
            // A device with both directions yields two endpoints with the same native_index, told
            // apart by the "out:" and "in:" prefixes of their ids.
            if (info->maxOutputChannels > 0) {
                EndpointDescription d;
                d.name = name;
                // The host API is part of the id because one card can be listed under several of
                // them with the same name.
                d.id = "out:" + host_name + ":" + name;
                d.input = false;
                d.is_default = i == def_out;
                d.rate = static_cast<int>(info->defaultSampleRate);
                d.channels = channels(info->maxOutputChannels);
                d.native_index = i;
                cached_.push_back(d);
            }
            if (info->maxInputChannels > 0) {
                EndpointDescription d;
                d.name = name;
                d.id = "in:" + host_name + ":" + name;
                d.input = true;
                d.is_default = i == def_in;
                d.loopback = loopback;
                d.rate = static_cast<int>(info->defaultSampleRate);
                d.channels = channels(info->maxInputChannels);
                d.native_index = i;
                cached_.push_back(d);
            }
        }
        return cached_;
    }

    std::unique_ptr<EndpointStream> open_output(const EndpointDescription& endpoint,
                                                const EndpointStreamParams& params, OutputCallback callback,
                                                int& error) override {
        return open(endpoint, params, std::move(callback), nullptr, error);
    }
    std::unique_ptr<EndpointStream> open_input(const EndpointDescription& endpoint,
                                               const EndpointStreamParams& params, InputCallback callback,
                                               int& error) override {
        return open(endpoint, params, nullptr, std::move(callback), error);
    }

private:
    std::unique_ptr<EndpointStream> open(const EndpointDescription& endpoint,
                                         const EndpointStreamParams& params, OutputCallback out,
                                         InputCallback in, int& error) {
        // initialised_ is tested first, so PortAudio is not asked for its count before it runs.
        // native_index is a position in PortAudio's current list and must lie within it.
        if (!initialised_ || endpoint.native_index < 0 || endpoint.native_index >= pa::Pa_GetDeviceCount()) {
            error = err_device;
            return nullptr;
        }
        // Creating the object raises open_count_ before PortAudio opens anything; on the error
        // path below its destructor lowers it again.
        auto stream = std::make_unique<PortAudioStream>(open_count_);
        stream->output_ = std::move(out);
        stream->input_ = std::move(in);
        PaStreamParameters p{};
        p.device = endpoint.native_index;
        p.channelCount = params.channels;
        p.sampleFormat = paFloat32;
        // PortAudio takes the latency in seconds: 960 buffer frames at 48000 Hz give 0.02. The
        // cast keeps the division from being done in integers.
        p.suggestedLatency = static_cast<double>(params.buffer_frames) / params.rate;
        bool is_input = endpoint.input;
        // Exactly one of the two parameter pointers is set, so each stream runs in one direction
        // and the matching callback is chosen with it.
        PaError e = pa::Pa_OpenStream(
            &stream->stream_, is_input ? &p : nullptr, is_input ? nullptr : &p, params.rate,
            static_cast<unsigned long>(params.period_frames), paNoFlag,
            is_input ? &PortAudioStream::input_callback : &PortAudioStream::output_callback, stream.get());
        if (e != paNoError) {
            // Keeps the destructor from aborting and closing a stream that was never opened.
            stream->stream_ = nullptr;
            error =
                e == paDeviceUnavailable ? err_busy : (e == paInvalidSampleRate ? err_frequency : err_device);
            return nullptr;
        }
        // PortAudio accepts this callback only while the stream is stopped, so it is set here,
        // before anyone can call start().
        pa::Pa_SetStreamFinishedCallback(stream->stream_, &PortAudioStream::finished);
        error = 0;
        return stream;
    }

    int changes_ = -1;    // inotify on /dev and /dev/snd
    int snd_watch_ = -1;  // /dev/snd's watch, once it exists
    bool initialised_ = false;
    bool listed_ = false;
    std::vector<EndpointDescription> cached_;
    // Number of live PortAudioStream objects, started or not.
    std::atomic<int> open_count_{0};
};

}  // namespace

std::unique_ptr<AudioBackend> make_portaudio_backend() { return std::make_unique<PortAudioBackend>(); }

}  // namespace vorna::audio
