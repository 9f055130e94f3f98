// Endpoints of the sound system: listing, outputs pulling a mixer, inputs pushing into a stream,
// volume, levels and the polled device-change notices.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/audio/kit_internal.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"

namespace vorna::audio {

using namespace detail;

namespace detail {

AudioBackend* Impl::backend_locked() { return backend; }

// Both the first listing and each later poll go through here, so the null output stands in both
// lists and the comparison in poll_devices does not see it come or go. It is appended last, which
// leaves the system's own numbers unchanged.
std::vector<EndpointDescription> Impl::listed_endpoints(std::vector<EndpointDescription> system) const {
    if (!options.null_output) return system;
    EndpointDescription null;
    null.name = kNullOutputName;
    null.id = kNullOutputId;
    // The null output becomes the default only when no system output is one. A default input does
    // not count, so a list with just a default microphone still makes the null output the default.
    null.is_default = std::none_of(system.begin(), system.end(),
                                   [](const EndpointDescription& d) { return !d.input && d.is_default; });
    // Taken before the push, so it equals the null output's own place: with three system endpoints
    // it is 3.
    null.native_index = static_cast<int>(system.size());
    system.push_back(std::move(null));
    return system;
}

// The caller holds device_mutex. The flag is set before the start attempt, so the system is
// started once from here whether or not that succeeds.
void Impl::ensure_endpoints_locked() {
    if (endpoints_listed) return;
    endpoints_listed = true;
    AudioBackend* b = backend_locked();
    if (b->start() != 0) {
        write_debug_log(options.null_output ? "Audio: the sound system could not be started; only device 0 "
                                              "and the null output (no sound) are available"
                                            : "Audio: the sound system could not be started; only device 0 "
                                              "(no sound) is available");
        endpoint_list = listed_endpoints({});
    } else {
        endpoint_list = listed_endpoints(b->endpoints());
    }
    // Starting from the same list means the first poll reports only real changes, not every device
    // as newly arrived.
    last_seen = endpoint_list;
}

// Looks among the open endpoints, not the listed devices, so null means "not open". The pointer is
// good only while device_mutex is held, since endpoint_free may erase the entry.
Endpoint* Impl::endpoint_locked(int index) const {
    auto it = open_endpoints.find(index);
    return it == open_endpoints.end() ? nullptr : it->second.get();
}

// A zero handle is accepted and leaves src empty, which gives an output without a source. When a
// source is claimed, its driven flag stays set, so a caller that then fails must clear it.
bool Impl::claim_output_source(Handle source, ChannelRef& src) {
    if (!source) return true;
    src = resolve(source);
    if (!src) return refuse(err_handle, false);
    if (!src->decode) return refuse(err_decode, false);
    // The exchange stands last, so a channel refused for being in a mixer or owned is not marked.
    // It tests and sets in one step, so of two competing claims only one succeeds.
    if (src->mixer_handle.load() != 0 || src->owned.load() || src->driven.exchange(true))
        return refuse(err_not_available, false);
    return true;
}

void Impl::release_endpoint(Endpoint& ep) {
    // Cleared first, so an input callback still arriving returns at once and an output callback
    // stops counting underruns.
    ep.started.store(false);
    // The mixing thread lets go of an output first (it drives the null output's stream), then the
    // stream goes: no callback runs after this.
    if (!ep.input) {
        Command c{Op::endpoint_remove};
        c.ptr = &ep;
        submit_and_wait(c);
    }
    ep.stream.reset();
}

// The lister and the watcher both lock device_mutex, so they are joined before it is taken here;
// joining them while holding it could wait for ever.
void Impl::shutdown_devices() {
    {
        std::lock_guard<std::mutex> lock(watcher_mutex);
        watcher_stop = true;
        // A poll still under way then finds no proc to call. If it has already taken its copy,
        // stop_watcher waits for that call to end.
        notify_proc = nullptr;
        // The listing thread does not need watcher_mutex, so joining under it is fine, and
        // list_devices_ahead cannot start another thread in the meantime.
        if (lister.joinable()) lister.join();
    }
    stop_watcher();
    std::lock_guard<std::mutex> lock(device_mutex);
    for (auto& [index, ep] : open_endpoints) release_endpoint(*ep);
    open_endpoints.clear();
}

// Values below 1 are raised to 1, so the buffer holds at least one sample, the division by rate_
// is defined and take() always advances. The buffer holds one period.
NullOutputStream::NullOutputStream(OutputCallback callback, int period_frames, int chans, int rate,
                                   bool own_clock)
    : callback_(std::move(callback)),
      period_frames_(std::max(1, period_frames)),
      rate_(std::max(1, rate)),
      own_clock_(own_clock),
      buffer_(static_cast<std::size_t>(std::max(1, period_frames)) *
              static_cast<std::size_t>(std::max(1, chans))) {}

// Joins the clock thread, because destroying a std::thread that is still joinable ends the
// program.
NullOutputStream::~NullOutputStream() { stop(); }

// With its own clock the stream pulls from a thread; without one it only marks itself started and
// waits for take(). A second start returns early, so a running thread is not assigned over.
bool NullOutputStream::start() {
    if (started_.exchange(true) || !own_clock_) return true;
    running_ = true;
    clock_ = std::thread([this] {
        using clock = std::chrono::steady_clock;
        // Widened to 64 bits before multiplying, as frames times a billion does not fit an int.
        // 480 frames at 48000 give 10000000 ns, or 10 ms.
        const auto period =
            std::chrono::nanoseconds(static_cast<std::int64_t>(period_frames_) * 1000000000 / rate_);
        auto next = clock::now();
        while (running_.load()) {
            // The samples are simply overwritten next round; what matters is that the callback
            // consumes them at the pace of a real device.
            callback_(buffer_.data(), period_frames_);
            // The deadline advances by whole periods instead of counting from the end of the
            // callback, so time spent in the callback does not add up as drift.
            next += period;
            const auto now = clock::now();
            // Smaller delays are caught up, since sleep_until returns at once for a past time: 150
            // ms behind with a 10 ms period gives about 15 quick rounds.
            if (now - next > std::chrono::milliseconds(200)) next = now;  // far behind: do not rush
            std::this_thread::sleep_until(next);
        }
    });
    return true;
}

// The sleep is not interrupted, so the join can take about a period. Stopping again is harmless,
// but the callback itself must not call this, as the thread would join itself.
bool NullOutputStream::stop() {
    started_ = false;
    running_ = false;
    if (clock_.joinable()) clock_.join();
    return true;
}

// Used when there is no own clock; with one it returns at once, so two threads do not pull the
// same stream. Requests are cut to the buffer's size: 1024 frames with a period of 480 become 480,
// 480 and 64.
void NullOutputStream::take(int frames) {
    if (!started_.load() || own_clock_) return;
    for (int done = 0; done < frames;) {
        const int n = std::min(period_frames_, frames - done);
        callback_(buffer_.data(), n);
        done += n;
    }
}

void Impl::drive_null_outputs(int frames) {
    for (int i = 0; i < output_count; ++i) {
        Endpoint& ep = *outputs[i];
        // null_output is set only where a NullOutputStream is made, which is what makes the cast
        // valid. Streams with their own clock need no test here, as take() ignores the call.
        if (ep.null_output && ep.started.load())
            static_cast<NullOutputStream*>(ep.stream.get())->take(frames);
    }
}

namespace {

// Pushes captured frames into a push stream from the sound system's thread; a full stream is emptied
// and its splits start again, so recording goes on with fresh data.
void push_captured(Impl& kit, Handle target, const float* in, int frames, int in_chans) {
    // The handle is resolved anew for each block because the stream may be freed while recording
    // runs; frames for a missing or non-push target are dropped.
    ChannelRef ref = kit.resolve(target);
    if (!ref || ref->kind != Kind::push) return;
    auto* p = static_cast<PushStream*>(ref.get());
    float conv[2048];
    const int out_chans = p->chans;
    // Whole frames that fit conv: 1024 for stereo, 341 for six channels, using 2046 of the 2048
    // samples.
    int per = 2048 / out_chans;
    for (int done = 0; done < frames;) {
        int n = std::min(per, frames - done);
        for (int f = 0; f < n; ++f) {
            for (int c = 0; c < out_chans; ++c) {
                // A mono input is copied to every channel of the stream. Otherwise channels pair
                // by number: stereo into four leaves the last two silent, and six into stereo
                // keeps the first two. The clamp keeps the index inside the frame.
                int src_c = in_chans == 1 ? 0 : std::min(c, in_chans - 1);
                float v = c < in_chans || in_chans == 1 ? in[(done + f) * in_chans + src_c] : 0.0f;
                conv[f * out_chans + c] = v;
            }
        }
        // The space check and the write must look like one step to other producers, so the lock
        // covers both.
        while (p->producer_lock.test_and_set(std::memory_order_acquire)) {
        }
        std::size_t samples = static_cast<std::size_t>(n) * out_chans;
        // The limit is in bytes, hence the factor 4 for float samples, and zero or less means no
        // limit. With 8192, the queued samples and this piece may reach 2048 together; one more is
        // over.
        float limit = p->attrs[attr_push_limit].load();
        bool over = limit > 0 && static_cast<double>((p->ring.available() + samples) * 4) > limit;
        if (over || p->ring.free_space() < samples) {
            p->producer_lock.clear(std::memory_order_release);
            // The lock is already released, and the commands are submitted without waiting, so the
            // sound system's thread is not held up. The rest of this block is dropped.
            Command clear{Op::push_clear};
            clear.ch = p;
            kit.submit(clear);
            Command reset{Op::split_reset};
            reset.ch = p;
            kit.submit(reset);
            return;
        }
        p->ring.write(conv, samples);
        p->producer_lock.clear(std::memory_order_release);
        done += n;
    }
}

}  // namespace

}  // namespace detail

// The first call may have to start the sound system and can be slow; calls made while another
// thread is listing wait on the mutex.
int AudioKit::endpoint_count() {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    impl_->ensure_endpoints_locked();
    return impl_->succeed(static_cast<int>(impl_->endpoint_list.size()));
}

bool AudioKit::endpoint_get_info(int index, DeviceInfo& info) {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    impl_->ensure_endpoints_locked();
    // Checked against the current list, so an endpoint that poll_devices has moved past its end
    // has no info here, though calls that look up open endpoints still reach it.
    if (index < 0 || index >= static_cast<int>(impl_->endpoint_list.size()))
        return impl_->refuse(err_device, false);
    const EndpointDescription& d = impl_->endpoint_list[static_cast<std::size_t>(index)];
    info.name = d.name;
    info.id = d.id;
    info.flags = device_enabled;
    if (d.is_default) info.flags |= device_default;
    if (d.loopback) info.flags |= device_loopback;
    if (d.input) info.flags |= device_input;
    // Means that this kit has the endpoint open, started or not.
    if (impl_->endpoint_locked(index)) info.flags |= device_initialised;
    info.mix_freq = d.rate;
    info.mix_chans = d.channels;
    return impl_->succeed(true);
}

namespace {

// Works out the format from the options, with the device's own values for those not above zero,
// and writes it both to the endpoint's fields and to the stream parameters so that the two agree.
EndpointStreamParams params_for(const EndpointDescription& d, const EndpointOptions& o, int& freq, int& chans,
                                int& period, int& buffer) {
    freq = o.freq > 0 ? o.freq : d.rate;
    chans = o.chans > 0 ? o.chans : d.channels;
    // The upper bound matters to buffers sized by max_chans, such as the output's scratch.
    chans = std::max(1, std::min(chans, max_chans));
    // At least 1 ms and 32 frames: 0.01 s at 48000 is 480, while 1 ms at 8000 would be 8 and
    // becomes 32.
    period = std::max(32, static_cast<int>(std::lround(std::max(0.001, o.period_seconds) * freq)));
    // Never less than two periods, so one can play while the next is prepared: 0.015 s at 48000 is
    // 720 frames, raised to 960 for a period of 480.
    buffer = std::max(2 * period, static_cast<int>(std::lround(std::max(0.002, o.buffer_seconds) * freq)));
    EndpointStreamParams p;
    p.rate = freq;
    p.channels = chans;
    p.period_frames = period;
    p.buffer_frames = buffer;
    p.exclusive = o.exclusive;
    return p;
}

}  // namespace

// Opens the output without starting it. The stream's callback reads the endpoint's ring, and the
// endpoint is handed to the mixing thread at the end.
bool AudioKit::endpoint_init_output(int index, const EndpointOptions& options, Handle source) {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    impl_->ensure_endpoints_locked();
    if (index < 0 || index >= static_cast<int>(impl_->endpoint_list.size()) ||
        impl_->endpoint_list[static_cast<std::size_t>(index)].input) {
        impl_->fail(err_device);
        return false;
    }
    if (impl_->endpoint_locked(index)) return impl_->refuse(err_already, false);
    ChannelRef src;
    // Claimed after the other checks, so their refusals leave the source unmarked.
    if (!impl_->claim_output_source(source, src)) return false;
    auto ep = std::make_unique<Endpoint>();
    ep->index = index;
    ep->desc = impl_->endpoint_list[static_cast<std::size_t>(index)];
    ep->options = options;
    EndpointStreamParams params =
        params_for(ep->desc, options, ep->freq, ep->chans, ep->period_frames, ep->buffer_frames);
    // Counted in samples, not frames: 960 stereo frames need 1920.
    ep->ring.reset_capacity(static_cast<std::size_t>(ep->buffer_frames) * ep->chans);
    ep->scratch.reset(new float[static_cast<std::size_t>(max_block) * max_chans * 2]);
    ep->resampler.setup(src ? src->chans : 2, max_block);
    // The callback keeps this pointer. Moving the unique_ptr into the map, or to another number in
    // poll_devices, does not move the object, and release_endpoint drops the stream before the
    // endpoint is destroyed.
    Endpoint* raw = ep.get();
    Impl* kit = impl_.get();
    int error = err_ok;
    OutputCallback play = [raw, kit](float* out, int frames) {
        std::size_t want = static_cast<std::size_t>(frames) * raw->chans;
        std::size_t got = raw->ring.read(out, want);
        // Both counts are samples. If 480 stereo frames want 960 and the ring gives 700, the last
        // 260 are silenced and one underrun is counted, though not while the endpoint is stopped.
        if (got < want) {
            std::memset(out + got, 0, (want - got) * sizeof(float));
            if (raw->started.load()) raw->underruns.fetch_add(1);
        }
        // Read on every callback, so a volume or mute change is heard from the next block without
        // touching the stream.
        float gain = raw->mute.load() ? 0.0f : raw->volume.load();
        if (gain != 1.0f) {
            for (std::size_t i = 0; i < want; ++i) out[i] *= gain;
        }
        // The gain is already in the samples, hence the factor 1.
        raw->levels.push(out, frames, raw->chans, 1.0f);
        kit->wake.notify();
    };
    // The option is tested as well as the id, because only with it does the list contain the null
    // output. With the offline clock, the mixing thread drives the stream through take().
    if (ep->desc.id == kNullOutputId && impl_->options.null_output) {
        ep->null_output = true;
        ep->stream =
            std::make_unique<NullOutputStream>(std::move(play), ep->period_frames, ep->chans, ep->freq,
                                               impl_->options.null_clock != NullClock::offline);
    } else {
        ep->stream = impl_->backend_locked()->open_output(ep->desc, params, std::move(play), error);
    }
    // Nothing but the source's claim needs undoing, since the endpoint is neither in the map nor
    // known to the mixing thread yet.
    if (!ep->stream) {
        if (src) src->driven.store(false);
        impl_->fail(error ? error : err_device);
        impl_->log_failure("cannot open the output", ep->desc.name, error ? error : err_device, "");
        return false;
    }
    // Sent only once the stream exists, because drive_null_outputs uses it. From here the mixing
    // thread holds the raw pointer until endpoint_remove.
    Command c{Op::endpoint_add};
    c.ptr = raw;
    c.ch = src ? src.get() : nullptr;
    impl_->open_endpoints[index] = std::move(ep);
    impl_->submit_and_wait(c);
    return impl_->succeed(true);
}

// A zero handle just detaches the current source.
bool AudioKit::endpoint_set_source(int index, Handle source) {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    Endpoint* ep = impl_->endpoint_locked(index);
    if (!ep || ep->input) return impl_->refuse(err_device, false);
    ChannelRef src;
    // Claimed before the old source is taken off, so a refused handle leaves the output playing as
    // it was. The source already attached is refused too while its driven flag is set.
    if (!impl_->claim_output_source(source, src)) return false;
    // take the old source off first, so the resampler can be set up for the new one
    Command off{Op::endpoint_source};
    off.ptr = ep;
    impl_->submit_and_wait(off);
    if (src) {
        ep->resampler.setup(src->chans, max_block);
        Command on{Op::endpoint_source};
        on.ptr = ep;
        on.ch = src.get();
        impl_->submit_and_wait(on);
    }
    return impl_->succeed(true);
}

// Target and proc are both optional and get the same blocks. An input is not announced to the
// mixing thread, which is why release_endpoint sends its remove command for outputs only.
bool AudioKit::endpoint_init_input(int index, const EndpointOptions& options, Handle target,
                                   InputBlockProc proc) {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    impl_->ensure_endpoints_locked();
    if (index < 0 || index >= static_cast<int>(impl_->endpoint_list.size()) ||
        !impl_->endpoint_list[static_cast<std::size_t>(index)].input) {
        impl_->fail(err_device);
        return false;
    }
    if (impl_->endpoint_locked(index)) return impl_->refuse(err_already, false);
    if (target) {
        // Tells the caller of a wrong handle now; push_captured still checks again for each block.
        ChannelRef t = impl_->resolve(target);
        if (!t || t->kind != Kind::push) return impl_->refuse(err_handle, false);
    }
    auto ep = std::make_unique<Endpoint>();
    ep->index = index;
    ep->input = true;
    ep->desc = impl_->endpoint_list[static_cast<std::size_t>(index)];
    ep->options = options;
    EndpointStreamParams params =
        params_for(ep->desc, options, ep->freq, ep->chans, ep->period_frames, ep->buffer_frames);
    // Target and proc are in place before the stream is opened, so its callback cannot find them
    // half set.
    ep->target.store(target);
    ep->proc = std::move(proc);
    Endpoint* raw = ep.get();
    Impl* kit = impl_.get();
    int error = err_ok;
    ep->stream = impl_->backend_locked()->open_input(
        ep->desc, params,
        [raw, kit](const float* in, int frames) {
            if (!raw->started.load()) return;
            float gain = raw->mute.load() ? 0.0f : raw->volume.load();
            // The samples are not scaled yet, so the gain is passed along and the meter matches
            // what the target receives.
            raw->levels.push(in, frames, raw->chans, gain);
            if (gain != 1.0f) {
                // scale a copy: the sound system's buffer is not ours to change
                float scaled[4096];
                // At other than full volume a block may reach the proc in pieces: 3000 stereo
                // frames come as 2048 and 952. At full volume it arrives whole.
                int per = 4096 / raw->chans;
                for (int done = 0; done < frames;) {
                    int n = std::min(per, frames - done);
                    for (int i = 0; i < n * raw->chans; ++i) scaled[i] = in[done * raw->chans + i] * gain;
                    if (Handle t = raw->target.load()) push_captured(*kit, t, scaled, n, raw->chans);
                    if (raw->proc && !raw->proc(scaled, n, raw->chans)) raw->started.store(false);
                    done += n;
                }
                return;
            }
            if (Handle t = raw->target.load()) push_captured(*kit, t, in, frames, raw->chans);
            // A proc that returns false ends the recording by clearing the flag. The stream is not
            // stopped here, as this runs inside its own callback.
            if (raw->proc && !raw->proc(in, frames, raw->chans)) raw->started.store(false);
        },
        error);
    if (!ep->stream) {
        int code = error ? error : err_device;
        impl_->fail(code);
        impl_->log_failure("cannot open the input", ep->desc.name, code, "");
        return false;
    }
    impl_->open_endpoints[index] = std::move(ep);
    return impl_->succeed(true);
}

bool AudioKit::endpoint_start(int index) {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    Endpoint* ep = impl_->endpoint_locked(index);
    if (!ep) return impl_->refuse(err_init, false);
    // The flag alone is not enough: the sound system may have stopped the stream by itself, and
    // then it is started again.
    if (ep->started.load() && ep->stream->is_active()) return impl_->succeed(true);
    // Set before the stream starts, as the input callback drops blocks while the flag is off; it
    // is taken back if the start fails.
    ep->started.store(true);
    impl_->wake.notify();
    if (!ep->stream->start()) {
        ep->started.store(false);
        impl_->fail(err_busy);
        impl_->log_failure("cannot start", ep->desc.name, err_busy, "");
        return false;
    }
    return impl_->succeed(true);
}

// The endpoint stays open and can be started again. The flag is cleared first, so silence played
// while stopping does not count as underruns.
bool AudioKit::endpoint_stop(int index) {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    Endpoint* ep = impl_->endpoint_locked(index);
    if (!ep) return impl_->refuse(err_init, false);
    ep->started.store(false);
    bool ok = ep->stream->stop();
    impl_->fail(ok ? err_ok : err_not_playing);
    return ok;
}

bool AudioKit::endpoint_free(int index) {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    auto it = impl_->open_endpoints.find(index);
    if (it == impl_->open_endpoints.end()) return impl_->refuse(err_init, false);
    // Released before the erase, because the callback and the mixing thread use the endpoint by
    // raw pointer until then.
    impl_->release_endpoint(*it->second);
    impl_->open_endpoints.erase(it);
    return impl_->succeed(true);
}

bool AudioKit::endpoint_is_started(int index) const {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    Endpoint* ep = impl_->endpoint_locked(index);
    // The error code tells the two false results apart: err_init for an endpoint that is not open,
    // err_ok for one that is merely stopped.
    impl_->fail(ep ? err_ok : err_init);
    return ep && ep->started.load() && ep->stream && ep->stream->is_active();
}

bool AudioKit::endpoint_get_status(int index, EndpointStatus& status) const {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    Endpoint* ep = impl_->endpoint_locked(index);
    if (!ep) return impl_->refuse(err_init, false);
    status.freq = ep->freq;
    status.chans = ep->chans;
    // Frames times channels times 4 bytes per float: 960 stereo frames are 7680 bytes.
    status.buffer_bytes = static_cast<std::uint32_t>(ep->buffer_frames * ep->chans * 4);
    status.event_driven = ep->options.event_driven;
    status.started = ep->started.load();
    status.underruns = ep->underruns.load();
    return impl_->succeed(true);
}

bool AudioKit::endpoint_set_volume(int index, float volume) {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    Endpoint* ep = impl_->endpoint_locked(index);
    if (!ep) return impl_->refuse(err_init, false);
    // NaN compares false with both bounds, so it needs the finite test. Values out of range are
    // refused, not clamped.
    if (!std::isfinite(volume) || volume < 0.0f || volume > 1.0f)
        return impl_->refuse(err_illegal_parameter, false);
    ep->volume.store(volume);
    return impl_->succeed(true);
}

float AudioKit::endpoint_get_volume(int index) const {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    Endpoint* ep = impl_->endpoint_locked(index);
    // -1 lies outside the volume range, so it cannot be mistaken for a setting. Muting does not
    // change the value returned.
    if (!ep) return impl_->refuse(err_init, -1.0f);
    return impl_->succeed(ep->volume.load());
}

bool AudioKit::endpoint_set_mute(int index, bool mute) {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    Endpoint* ep = impl_->endpoint_locked(index);
    if (!ep) return impl_->refuse(err_init, false);
    // Kept apart from the volume, so unmuting brings back the earlier setting.
    ep->mute.store(mute);
    return impl_->succeed(true);
}

bool AudioKit::endpoint_get_level_ex(int index, float* levels, double seconds) const {
    std::lock_guard<std::mutex> lock(impl_->device_mutex);
    Endpoint* ep = impl_->endpoint_locked(index);
    if (!ep) return impl_->refuse(err_init, false);
    return impl_->read_levels(ep->levels, ep->chans, ep->freq, levels, seconds);
}

// The caller sets watcher_stop first and must not hold watcher_mutex, which the watcher needs in
// order to finish. Both kinds of wait are woken: the condition variable and the poll on the
// descriptor. A notify proc must not end up here, as it runs on the thread being joined.
void Impl::stop_watcher() {
    watcher_cv.notify_all();
    if (watcher_wake_fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(watcher_wake_fd, &one, sizeof one);
    }
    if (watcher.joinable()) watcher.join();
    std::lock_guard<std::mutex> lock(watcher_mutex);
    // Reset after the join so that a later set_device_notify can start a new watcher; the
    // descriptor is closed only now because the watcher was polling it.
    watcher_stop = false;
    if (watcher_wake_fd >= 0) {
        ::close(watcher_wake_fd);
        watcher_wake_fd = -1;
    }
}

// The watcher's wait before it looks again; false when it is to stop. With a sound system that tells
// of changes it waits for that (a burst of device nodes settles first), and looks anyway every
// kDeviceFallbackMs; otherwise it looks every poll_ms.
bool Impl::watcher_wait(int changes, AudioBackend* b) {
    // Also taken when the eventfd could not be made, since a poll without it could not be woken to
    // stop.
    if (changes < 0 || watcher_wake_fd < 0) {
        std::unique_lock<std::mutex> lock(watcher_mutex);
        watcher_cv.wait_for(lock, std::chrono::milliseconds(poll_ms), [&] { return watcher_stop; });
        return !watcher_stop;
    }
    const auto stop_requested = [&] {
        std::lock_guard<std::mutex> lock(watcher_mutex);
        return watcher_stop;
    };
    pollfd p[2] = {{changes, POLLIN, 0}, {watcher_wake_fd, POLLIN, 0}};
    int r;
    do r = ::poll(p, 2, std::max(poll_ms, kDeviceFallbackMs));
    while (r < 0 && errno == EINTR);
    // The flag decides, not the descriptor, and it is read under the mutex that guards it.
    if (stop_requested()) return false;
    if (r > 0 && (p[0].revents & POLLIN)) {
        pollfd stop{watcher_wake_fd, POLLIN, 0};
        // The settling time is spent waiting on the stop descriptor, so a stop cuts it short.
        // Draining afterwards clears the whole burst, and a single look covers it.
        if (::poll(&stop, 1, kDeviceSettleMs) > 0 && stop_requested()) return false;
        b->drain_changes();
    }
    return true;
}

void AudioKit::list_devices_ahead() {
    Impl& k = *impl_;
    std::lock_guard<std::mutex> lock(k.watcher_mutex);
    // The thread stays joinable after it finishes, until shutdown joins it, so repeated calls do
    // nothing.
    if (k.lister.joinable()) return;
    k.lister = std::thread([&k] {
        guarded("device listing", [&] {
            std::lock_guard<std::mutex> devices(k.device_mutex);
            k.ensure_endpoints_locked();
        });
    });
}

// An empty proc stops the watcher and waits for it. Otherwise proc and interval are replaced, and
// a watcher already running goes on with them.
void AudioKit::set_device_notify(DeviceNotifyProc proc, int poll_ms) {
    Impl& k = *impl_;
    bool stop = false;
    {
        std::lock_guard<std::mutex> lock(k.watcher_mutex);
        k.notify_proc = std::move(proc);
        // The floor keeps a zero or negative interval from turning the watcher into a busy loop.
        k.poll_ms = std::max(10, poll_ms);
        stop = !k.notify_proc;
        // Set under the mutex, so the watcher cannot check the flag and then miss the wake-up.
        if (stop) k.watcher_stop = true;
    }
    if (stop) {
        k.stop_watcher();
        return;
    }
    AudioBackend* backend = k.backend;  // made with the kit, never replaced
    if (!k.watcher.joinable()) {
        const int changes = backend ? backend->change_fd() : -1;
        // Only the wait on a change descriptor needs this; without one the condition variable does
        // the waking.
        if (changes >= 0) k.watcher_wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        k.watcher = std::thread([this, changes, backend] {
            Impl& kit = *impl_;
            // The devices are first listed here, not by the caller: starting the sound system takes a
            // while (PortAudio opens every ALSA plug-in to look at it), and the caller is the start-up
            // on the user-interface thread. Whoever needs the list first lists it; the other waits.
            guarded("device watcher", [&] {
                std::lock_guard<std::mutex> lock(kit.device_mutex);
                kit.ensure_endpoints_locked();
            });
            while (kit.watcher_wait(changes, backend)) guarded("device watcher", [&] { poll_devices(); });
        });
    }
}

// Notices are gathered under device_mutex and delivered after it is released, so a proc may call
// endpoint functions that lock it.
void AudioKit::poll_devices() {
    Impl& k = *impl_;
    std::vector<std::pair<std::uint32_t, int>> notices;
    {
        std::lock_guard<std::mutex> lock(k.device_mutex);
        k.ensure_endpoints_locked();
        AudioBackend* b = k.backend_locked();
        std::vector<EndpointDescription> now = k.listed_endpoints(b->endpoints());
        const std::vector<EndpointDescription>& before = k.last_seen;
        // Devices are matched by id because numbers shift: when B leaves A, B, C, then C moves
        // from 2 to 1 and is not reported as new.
        auto find = [](const std::vector<EndpointDescription>& list, const std::string& id) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i].id == id) return static_cast<int>(i);
            }
            return -1;
        };
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (find(before, now[i].id) < 0) notices.emplace_back(notice_enabled, static_cast<int>(i));
        }
        for (std::size_t i = 0; i < before.size(); ++i) {
            // A device that is gone has no new number, so this notice carries the one it had in
            // the old list.
            if (find(now, before[i].id) < 0) notices.emplace_back(notice_disabled, static_cast<int>(i));
        }
        auto default_of = [](const std::vector<EndpointDescription>& list, bool input) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i].input == input && list[i].is_default) return list[i].id;
            }
            return std::string();
        };
        for (bool input : {false, true}) {
            std::string was = default_of(before, input);
            std::string is = default_of(now, input);
            // Losing the default without a successor gives no notice, as there is no index to
            // report.
            if (!is.empty() && is != was) {
                notices.emplace_back(input ? notice_default_input : notice_default_output, find(now, is));
            }
        }
        // Open endpoints follow their device to its new number; one whose device is gone keeps its
        // number unless a listed device moved there, and then takes a number past the list, so no
        // endpoint ever replaces another (the mixing thread still holds every one of them).
        std::map<int, std::unique_ptr<Endpoint>> moved;
        std::vector<std::unique_ptr<Endpoint>> unplaced;
        for (auto& [index, ep] : k.open_endpoints) {
            int at = find(now, ep->desc.id);
            bool gone = at < 0;
            bool failed = gone || (ep->stream && ep->stream->has_failed());
            // The exchange makes this happen once per endpoint, however many polls find it failed.
            // The notice carries the number from before the move below.
            if (failed && !ep->failed.exchange(true)) {
                notices.emplace_back(notice_failed, index);
                k.log_failure(
                    ep->input ? "lost the input" : "lost the output", ep->desc.name,
                    gone ? err_device : err_not_playing,
                    gone ? "the device is no longer listed" : "the sound system stopped its stream");
            }
            // The second test catches two open endpoints that match the same entry; the later one
            // is placed in the next loop.
            if (!gone && !moved.count(at)) {
                ep->index = at;
                moved[at] = std::move(ep);
            } else {
                unplaced.push_back(std::move(ep));
            }
        }
        // Runs after every listed device has its number. If A was open at 0 and B at 1 and A
        // vanishes, B takes 0, and A, finding 0 taken and one device listed, moves to 1.
        for (auto& ep : unplaced) {
            int key = ep->index;
            if (moved.count(key)) {
                key = static_cast<int>(now.size());
                while (moved.count(key)) ++key;
            }
            ep->index = key;
            moved[key] = std::move(ep);
        }
        k.open_endpoints = std::move(moved);
        // Until here before refers to last_seen, so it may be replaced only after the comparisons;
        // now is copied first and moved second.
        k.last_seen = now;
        k.endpoint_list = std::move(now);
    }
    DeviceNotifyProc proc;
    {
        std::lock_guard<std::mutex> lock(k.watcher_mutex);
        // Copied under its mutex and called without it, so set_device_notify can replace the
        // stored proc while this one runs.
        proc = k.notify_proc;
    }
    if (!proc) return;
    for (auto& [kind, index] : notices) proc(kind, index);
}

}  // namespace vorna::audio
