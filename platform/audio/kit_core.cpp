// The audio kit's threads: the mixing thread with its command queue, the relay that runs syncs and
// frees what was released, and the decoding workers; plus the handle table and shared helpers.
#include <cmath>
#include <cstring>

#include "platform/audio/kit_internal.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"

namespace vorna::audio::detail {

namespace {
// Kept per thread, so a failure on one thread never overwrites the code another thread is about to
// read. fail() and set_thread_error() write it.
thread_local int t_last_error = 0;
// The kit whose mixing thread this is, or null on other threads. on_mix_thread() compares it with
// its own kit, so one kit's mixing thread counts as an outsider to a second kit and goes through
// that kit's queue.
thread_local const Impl* t_mix_owner = nullptr;
}  // namespace

int current_thread_error() { return t_last_error; }
void set_thread_error(int code) { t_last_error = code; }

// ---------------------------------------------------------------------------------------------------
// small helpers

int attr_index(Attribute a) {
    switch (a) {
        case Attribute::frequency:
            return attr_frequency;
        case Attribute::volume:
            return attr_volume;
        case Attribute::pan:
            return attr_pan;
        case Attribute::resample_quality:
            return attr_resample_quality;
        case Attribute::buffer:
            return attr_buffer;
        case Attribute::push_limit:
            return attr_push_limit;
        case Attribute::volume_dsp:
            return attr_volume_dsp;
        case Attribute::tempo:
            return attr_tempo;
        case Attribute::tempo_pitch:
            return attr_tempo_pitch;
        case Attribute::tempo_frequency:
            return attr_tempo_frequency;
        default:
            return -1;
    }
}

// Nodes must be sorted by position. The value is linear between neighbours and held flat outside
// them: with nodes (0, 1.0) and (1000, 0.0), position 250 gives t = 0.25 and 0.75, and position
// 2000 gives 0.0. An envelope without nodes leaves the level at 1.0.
float Envelope::value_at(std::int64_t p) const {
    if (count == 0) return 1.0f;
    if (p <= nodes[0].position) return nodes[0].value;
    for (int i = 0; i + 1 < count; ++i) {
        const EnvelopeNode& a = nodes[i];
        const EnvelopeNode& b = nodes[i + 1];
        if (p < b.position) {
            // Keeps the division below from having a zero denominator when two nodes share a
            // position.
            if (b.position == a.position) return b.value;
            double t = static_cast<double>(p - a.position) / static_cast<double>(b.position - a.position);
            return static_cast<float>(a.value + (b.value - a.value) * t);
        }
    }
    return nodes[count - 1].value;
}

// Rows are outputs and columns are inputs, stored as m[o * in + i]. Code that fills or reads the
// matrix must use the input count as the stride.
Matrix default_matrix(int in, int out, bool downmix) {
    Matrix mx;
    mx.in = in;
    mx.out = out;
    auto at = [&](int o, int i) -> float& { return mx.m[o * in + i]; };
    if (in == out) {
        for (int c = 0; c < in; ++c) at(c, c) = 1.0f;
        mx.identity = true;
    } else if (in == 1) {
        for (int o = 0; o < out; ++o) at(o, 0) = 1.0f;  // a mono source feeds every mixer channel
    } else if (in > out) {
        if (downmix) {
            if (out == 1) {
                for (int i = 0; i < in; ++i) at(0, i) = 1.0f / static_cast<float>(in);
            } else {
                // The most inputs one output can receive, rounded up, so an output's weights never
                // add up to more than 1. From 6 to 2 channels per is 3: output 0 takes inputs 0, 2
                // and 4 at 1/3 each, output 1 the odd ones.
                int per = (in + out - 1) / out;
                for (int i = 0; i < in; ++i) at(i % out, i) = 1.0f / static_cast<float>(per);
            }
        } else {
            // Without downmix the leading channels pass through unchanged, and inputs from index
            // out onwards are not heard.
            for (int c = 0; c < out; ++c) at(c, c) = 1.0f;
        }
    } else {
        for (int c = 0; c < in; ++c) at(c, c) = 1.0f;
    }
    return mx;
}

// Takes the largest magnitude per channel of interleaved frames. The gain is applied to the
// finished peaks, which costs one multiplication per channel instead of one per sample. chans must
// not exceed max_chans, the size of the local array.
void LevelMeter::push(const float* data, int frames, int chans, float gain) {
    float peaks[max_chans] = {};
    for (int i = 0; i < frames; ++i) {
        const float* f = data + static_cast<std::size_t>(i) * chans;
        for (int c = 0; c < chans; ++c) peaks[c] = std::max(peaks[c], std::fabs(f[c]));
    }
    for (int c = 0; c < chans; ++c) peaks[c] *= gain;
    push_peaks(peaks, frames, chans);
}

namespace {
// A steady clock, so setting the system time cannot make a stored block look older or newer than
// it is.
std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// Writes one block into the next slot of a ring. The index is advanced by a plain load and store,
// so only one thread may push to a meter at a time.
void LevelMeter::push_peaks(const float* peaks, int frames, int chans) {
    std::uint32_t idx = (index_.load(std::memory_order_relaxed) + 1) % slots;
    // A frame count of zero marks the slot as empty while it is refilled, and read() stops at such
    // a slot.
    frames_[idx].store(0, std::memory_order_relaxed);
    for (int c = 0; c < max_chans; ++c)
        peaks_[idx][c].store(c < chans ? peaks[c] : 0.0f, std::memory_order_relaxed);
    stamps_[idx].store(steady_ms(), std::memory_order_relaxed);
    // Stored after the peaks and the stamp with release order, so a reader that acquires this
    // count also sees the values that belong to it.
    frames_[idx].store(frames, std::memory_order_release);
    index_.store(idx, std::memory_order_release);
}

// Walks back from the newest block and keeps the largest peak per channel until enough frames are
// covered. Blocks count whole: asking for 1000 frames with blocks of 441 reads three of them, 1323
// frames.
void LevelMeter::read(float* out, int chans, std::int64_t frames_wanted) const {
    for (int c = 0; c < chans; ++c) out[c] = 0.0f;
    std::uint32_t idx = index_.load(std::memory_order_acquire);
    std::int64_t total = 0;
    std::int64_t now = steady_ms();
    for (int k = 0; k < slots && total < frames_wanted; ++k) {
        // Adding slots before subtracting keeps the unsigned value from going below zero: index 0
        // and k = 1 give slots - 1.
        std::uint32_t i = (idx + slots - static_cast<std::uint32_t>(k)) % slots;
        int f = frames_[i].load(std::memory_order_acquire);
        if (f <= 0) break;
        if (now - stamps_[i].load(std::memory_order_relaxed) > 500) break;  // nothing played lately
        for (int c = 0; c < chans && c < max_chans; ++c)
            out[c] = std::max(out[c], peaks_[i][c].load(std::memory_order_relaxed));
        total += f;
    }
}

void LevelMeter::clear() {
    // Empty counts are enough, since read() stops at the first one before it looks at the peaks.
    for (int i = 0; i < slots; ++i) frames_[i].store(0);
}

Channel::~Channel() = default;

// ---------------------------------------------------------------------------------------------------
// construction and shutdown

Impl::Impl(KitOptions opts) : options(opts) {
    // Zero or negative options fall back to usable values. block_ms must stay positive, because
    // wake_clock() divides by the block's duration.
    if (options.block_ms <= 0) options.block_ms = 10;
    if (options.decode_threads <= 0) options.decode_threads = 1;
    // Every scratch buffer holds max_block frames of max_chans channels, which is why the render
    // loops split longer requests into pieces of max_block.
    root_scratch.reset(new float[static_cast<std::size_t>(max_block) * max_chans]);
    for (auto& s : render_scratch) s.reset(new float[static_cast<std::size_t>(max_block) * max_chans]);
    backend = options.backend;
    if (!backend) {  // PortAudio itself is opened and started by the first listing
        own_backend = make_portaudio_backend();
        backend = own_backend.get();
    }
    // Set before the mixing thread starts, because that thread reads and advances it without a
    // lock.
    next_tick = std::chrono::steady_clock::now();
    mix_thread = std::thread([this] {
        // Must come before the loop: submit() relies on it to tell commands made inside the loop
        // from those of other threads.
        t_mix_owner = this;
        guarded("audio mixing thread", [&] { mix_loop(); });
        // mix_loop() sets this itself on a normal stop. Setting it here too covers any other way
        // out, so that submit_and_wait() does not wait for a thread that no longer takes commands.
        stopped.store(true);
    });
    relay_thread = std::thread([this] { guarded("audio relay thread", [&] { relay_loop(); }); });
    for (int i = 0; i < options.decode_threads; ++i) {
        workers.emplace_back([this] { guarded("audio decoding worker", [&] { worker_loop(); }); });
    }
}

// The order matters. Freeing channels needs a running mixing thread to carry out the commands and
// a running relay to delete what they release. The relay stops after the mixing thread and drains
// its lists first; from then on reap() sees stopped and skips its barrier.
Impl::~Impl() {
    shutdown_devices();
    free_all_channels();
    // let the mixing thread finish what was queued, then stop it
    submit_and_wait(Command{Op::barrier});
    // Set before the notification, so the woken thread finds it on its next pass.
    stopping.store(true);
    wake.notify();
    if (mix_thread.joinable()) mix_thread.join();
    relay_stopping.store(true);
    relay_wake.notify();
    if (relay_thread.joinable()) relay_thread.join();
    workers_stopping.store(true);
    decode_wake.notify();
    for (auto& w : workers) {
        if (w.joinable()) w.join();
    }
}

void Impl::free_all_channels() {
    for (std::uint32_t i = 0; i < slots.made(); ++i) {
        Handle h = slots[i].handle.load();
        if (h == 0) continue;
        ChannelRef ref = resolve(h);
        if (!ref) continue;
        Channel* ch = ref.get();
        // Whoever clears the handle sends the one free command. If another thread got there first,
        // the channel is already on its way out.
        if (!release_handle(ch)) continue;
        Completion done;
        Command c{Op::free};
        c.ch = ch;
        c.done = &done;
        submit(c);
        // Gives up the hold on the slot before waiting, because reap() spins until the slot has no
        // users and the relay would be held up by this call.
        ref = ChannelRef();
        done.wait();
    }
    // wait for the relay to have handled what that released
    submit_and_wait(Command{Op::barrier});
    relay_flush_and_wait();
}

// Both the sink's owner and this function may try to close it. try_close() with the remembered
// serial decides who does, and the loser leaves the slot alone.
void Impl::close_freed_sinks(Channel& ch) {
    for (int i = 0; i < ch.freed_sink_count; ++i) {
        SinkSlot* s = ch.freed_sinks[i].slot;
        if (!s->try_close(ch.freed_sinks[i].serial)) continue;  // closed already, by its owner or the freer
        try {
            // An exception from the sink is logged and goes no further, so the slot still returns
            // to the pool and the remaining sinks are closed too.
            s->sink->close();
        } catch (...) {
            log_procedure_error("audio sink close");
        }
        sink_pool.give_back(s);
    }
    ch.freed_sink_count = 0;
}

void Impl::relay_flush_and_wait() {
    // two rounds of the relay: the second one began after this call, so it saw every event queued before
    std::uint32_t target = relay_rounds.load() + 2;
    // A limit, so a procedure that blocks the relay cannot hang the caller for good. After five
    // seconds the wait ends even if the rounds were not reached.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (relay_rounds.load() < target && std::chrono::steady_clock::now() < give_up) {
        relay_wake.notify();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// ---------------------------------------------------------------------------------------------------
// handles

Handle Impl::publish(Channel* ch) {
    std::uint32_t i = 0;
    // Unused slots are taken first and given-back ones after that. When neither is left the
    // channel gets no handle and 0 is returned.
    if (!slots.claim(i) && !free_slots.try_pop(i)) return 0;
    Slot& s = slots[i];
    // The serial makes an old handle to a reused slot fail to match. It has 16 bits and skips 0:
    // after 0xFFFF comes 1.
    s.serial = (s.serial + 1) & 0xFFFF;
    if (s.serial == 0) s.serial = 1;
    Handle h = make_handle(i, s.serial);
    ch->handle = h;
    // The pointer is stored before the handle, so resolve() finds the right channel once the
    // handle matches.
    s.ptr.store(ch, std::memory_order_release);
    s.handle.store(h, std::memory_order_release);
    live_channels.fetch_add(1);
    return h;
}

// Turns a handle into a counted hold on its channel, or an empty ref for zero, out-of-range and
// outdated handles.
ChannelRef Impl::resolve(Handle h) const {
    if (h == 0) return {};
    std::uint32_t i = handle_index(h);
    if (i >= slots.made()) return {};
    Slot& s = slots[i];
    // Counted before the handle is compared. release_handle() clears the handle first and reap()
    // waits for the count afterwards, so a channel found here stays alive until the ref is given
    // up. Checking first and counting later would leave a gap in which it could be deleted.
    s.users.fetch_add(1, std::memory_order_acq_rel);
    if (s.handle.load(std::memory_order_acquire) != h) {
        s.users.fetch_sub(1, std::memory_order_acq_rel);
        return {};
    }
    return ChannelRef(&s, s.ptr.load(std::memory_order_acquire));
}

ChannelRef Impl::checked(Handle h) const {
    ChannelRef ref = resolve(h);
    if (!ref) fail(err_handle);
    return ref;
}

SinkSlot* Impl::checked_sink(SinkHandle h) const {
    SinkSlot* slot = sink_pool.find(h);
    if (!slot) fail(err_handle);
    return slot;
}

// Only one caller can swap the handle for 0, and that one has to queue the free. New lookups fail
// from here on, while refs already taken stay valid. ch->handle keeps its value, since reap()
// needs it to find the slot.
bool Impl::release_handle(Channel* ch) {
    Slot& s = slots[handle_index(ch->handle)];
    Handle h = ch->handle;
    if (!s.handle.compare_exchange_strong(h, 0, std::memory_order_acq_rel)) return false;
    return true;
}

void Impl::fail(int code) const { t_last_error = code; }

bool Impl::read_levels(const LevelMeter& meter, int chans, int freq, float* levels, double seconds) const {
    // The upper limit of one second is relied on elsewhere: null_roots_quiet() waits for a second
    // of silence so that no reading can still reach back to sound.
    if (!levels || seconds <= 0 || seconds > 1.0) return refuse(err_illegal_parameter, false);
    // Rounded up, so even a very short span asks for at least one frame: 0.0001 s at 44100 Hz is
    // 4.41 and becomes 5.
    meter.read(levels, chans, static_cast<std::int64_t>(std::ceil(seconds * freq)));
    return succeed(true);
}

void Impl::log_failure(const std::string& what, const std::string& where, int code,
                       const std::string& detail) const {
    if (!options.log_failures) return;
    // Builds a line such as: Audio: what "where": text (code) - detail. The quoted part and the
    // detail are left out when empty.
    std::string line = "Audio: " + what;
    if (!where.empty()) line += " \"" + where + "\"";
    line += ": " + audio_error_text(code) + " (" + std::to_string(code) + ")";
    if (!detail.empty()) line += " - " + detail;
    write_debug_log(line);
}

NetworkOptions Impl::network_options() const {
    // Held until the agent has been copied as well, so the options are one consistent snapshot.
    std::lock_guard<std::mutex> lock(config_mutex);
    NetworkOptions n;
    auto get = [&](ConfigOption o, int def) {
        auto it = config.find(static_cast<std::uint32_t>(o));
        // Options missing from the map get the default given by the caller: 10 seconds to connect,
        // 60 seconds to read.
        return it == config.end() ? def : it->second;
    };
    n.connect_timeout_ms = get(ConfigOption::net_timeout, 10000);
    n.read_timeout_ms = get(ConfigOption::net_read_timeout, 60000);
    n.agent = agent;
    return n;
}

// ---------------------------------------------------------------------------------------------------
// commands

bool Impl::on_mix_thread() const { return t_mix_owner == this; }

// Syncs and DSPs can issue commands in the middle of a render. Those listed here are applied on
// the spot; the rest, such as a free, wait for apply_deferred(). A new op is deferred unless it is
// added here.
bool Impl::immediate_on_mix_thread(Op op) const {
    switch (op) {
        case Op::seek:
        case Op::set_attr:
        case Op::slide:
        case Op::add_sync:
        case Op::remove_sync:
        case Op::set_envelope:
        case Op::set_matrix:
        case Op::source_flags:
        case Op::split_reset:
        case Op::push_clear:
        case Op::barrier:
            return true;
        default:
            return false;
    }
}

void Impl::submit(const Command& c) {
    // The mixing thread never pushes to the queue it alone empties: with the queue full it would
    // spin forever. Other threads can wait for room, because this one keeps taking commands out.
    if (on_mix_thread()) {
        if (immediate_on_mix_thread(c.op)) {
            apply(c);
        } else if (deferred_count < static_cast<int>(std::size(deferred))) {
            deferred[deferred_count++] = c;
        } else {
            // The deferred list is full. The command is lost, but its waiter is still released,
            // and the relay logs the count.
            dropped_commands.fetch_add(1);
            if (c.done) c.done->signal();
        }
        return;
    }
    while (!commands.try_push(c)) std::this_thread::yield();
    wake.notify();
}

void Impl::submit_and_wait(Command c) {
    if (on_mix_thread()) {
        // the mixing thread cannot wait for itself: carry it out now when that is safe, else later
        if (c.op == Op::render || immediate_on_mix_thread(c.op)) {
            Completion done;
            c.done = &done;
            apply(c);
        } else {
            // The command runs after this call has returned, so it must not point to a Completion
            // on this stack.
            c.done = nullptr;
            submit(c);
        }
        return;
    }
    // Once the mixing thread has finished, nobody would signal the completion.
    if (stopped.load()) return;
    Completion done;
    c.done = &done;
    submit(c);
    done.wait();
}

void Impl::apply_deferred() {
    // commands queued by syncs and DSPs on this thread; they may queue more
    for (int i = 0; i < deferred_count; ++i) {
        // deferred_count is read again on each turn, so commands added by this one run in the same
        // pass: with two queued and the first adding another, the third runs at i = 2.
        Command c = deferred[i];
        apply(c);
    }
    deferred_count = 0;
}

// Hands the object over to the relay, which deletes it in reap(). The caller must not use it as
// its owner afterwards. Null is ignored.
void Impl::trash(Garbage* g) {
    if (!g) return;
    garbage.push(g);
    relay_wake.notify();
}

// ---------------------------------------------------------------------------------------------------
// the mixing thread

void Impl::mix_loop() {
    const RenderCtx exact = RenderCtx::exact_render();
    for (;;) {
        // Taken before the queue is looked at. A notification that arrives between the last check
        // and the wait belongs to a newer token, so the wait does not sleep through it.
        std::uint32_t token = wake.token();
        // A resting clock counts in the blocks it owes before any command sees the positions.
        if (clock_resting) wake_clock(std::chrono::steady_clock::now());
        bool busy = false;
        Command c;
        int n = 0;
        // At most 512 commands per pass, so a flood of them cannot keep the clock and the outputs
        // from being served.
        while (n < 512 && commands.try_pop(c)) {
            apply(c);
            // Run after each command, so what its syncs queued takes effect before the next
            // command from outside.
            apply_deferred();
            ++n;
        }
        if (n > 0) busy = true;
        if (stopping.load()) {
            while (commands.try_pop(c)) {
                apply(c);
                apply_deferred();
            }
            // Set between the two drains. The first loop still carries commands out; a command
            // that slips in behind it is not applied, but the last loop releases whoever waits for
            // it.
            stopped.store(true);
            // nobody may wait for this thread any more
            while (commands.try_pop(c)) {
                if (c.done) c.done->signal();
            }
            return;
        }
        // Frames per block: 44100 Hz and 10 ms give 441. At least one, so a low rate still makes
        // progress.
        const int block = std::max(1, null_rate.load() * options.block_ms / 1000);
        auto now = std::chrono::steady_clock::now();
        if (options.null_clock == NullClock::real_time) {
            if (serve_clock()) busy = true;
        } else if (options.null_clock == NullClock::free_run && null_root_count > 0) {
            // This clock follows no time. While a root exists, each pass renders a block and the
            // thread does not sleep.
            render_null_block(block, exact);
            apply_deferred();
            busy = true;
        }
        serve_outputs();
        apply_deferred();
        if (!busy) {
            // Nothing to render until a command (or a stop) wakes the thread; a due block and the
            // outputs set a limit.
            std::chrono::nanoseconds timeout = std::chrono::nanoseconds(-1);
            // The initial -1 means no limit. A due block shortens the wait to the time left until
            // next_tick, and an overdue one makes it zero, which skips the wait below. A resting
            // clock sets no limit, since any command wakes it.
            if (options.null_clock == NullClock::real_time && null_root_count > 0 && !clock_resting) {
                timeout = std::max<std::chrono::nanoseconds>(std::chrono::nanoseconds(0), next_tick - now);
            }
            // A sound card's output is looked at every 5 ms; the null output wakes the thread itself.
            if (device_output_count > 0) {
                timeout = timeout.count() < 0
                              ? std::chrono::milliseconds(5)
                              : std::min<std::chrono::nanoseconds>(timeout, std::chrono::milliseconds(5));
            }
            if (timeout.count() != 0) wake.wait(token, timeout);
        }
    }
}

// Renders at most one block per call and returns whether it did. serve_render() calls it too,
// between the pieces of a long read, so it must cope with being called early or late.
bool Impl::serve_clock() {
    if (options.null_clock != NullClock::real_time) return false;
    auto now = std::chrono::steady_clock::now();
    if (null_root_count == 0) {
        // Without roots the clock moves along with the time, so the first channel to be played
        // does not find a pile of overdue blocks.
        next_tick = now;
        return false;
    }
    if (clock_resting) return false;
    if (null_roots_quiet()) {
        clock_resting = true;  // from next_tick on, the blocks are owed
        clock_rest_pub.store(true);
        return false;
    }
    if (now < next_tick) return false;
    if (now - next_tick > std::chrono::milliseconds(200)) next_tick = now;  // far behind: do not rush
    const RenderCtx realtime = RenderCtx::within(std::chrono::milliseconds(5));
    render_null_block(std::max(1, null_rate.load() * options.block_ms / 1000), realtime);
    apply_deferred();
    // Advanced by one block length, not set to the current time, so small delays do not add up: a
    // thread 30 ms late with 10 ms blocks catches up over the next calls.
    next_tick += std::chrono::microseconds(static_cast<std::int64_t>(options.block_ms) * 1000);
    return true;
}

// A channel played on device 0 whose blocks are silence nothing hears or reads: a non-stop mixer
// without sources, syncs, DSPs, sinks, splits or slides; or one that does not play at all.
bool Impl::quiet_root(const Channel& ch) const {
    // A dead root is not quiet: render_null_block() still has to run to take it out of the list.
    if (ch.dead) return false;
    if (ch.play_state != active_playing) return true;
    if (ch.kind != Kind::mixer) return false;
    const auto& m = static_cast<const Mixer&>(ch);
    if (!m.nonstop || m.count != 0) return false;
    // Each of these could notice or change the blocks, so one of them is enough to keep the clock
    // running.
    if (ch.syncs || ch.dsps || ch.sinks || ch.split_buffer || ch.driver) return false;
    for (const Slide& slide : ch.slides)
        if (slide.active) return false;
    return true;
}

// Every root quiet, and for a second at least: the level meters, which look back a second at most,
// read silence.
bool Impl::null_roots_quiet() const {
    if (quiet_frames < null_rate.load()) return false;
    for (int r = 0; r < null_root_count; ++r)
        if (!quiet_root(*null_roots[r])) return false;
    return true;
}

// For callers about to read a position. While the clock rests the published positions stand still;
// the barrier wakes the mixing thread, which makes up the owed blocks before it takes any command.
void Impl::settle_clock() {
    if (clock_rest_pub.load() && !on_mix_thread()) submit_and_wait(Command{Op::barrier});
}

void Impl::wake_clock(std::chrono::steady_clock::time_point now) {
    clock_resting = false;
    clock_rest_pub.store(false);
    const auto period = std::chrono::microseconds(static_cast<std::int64_t>(options.block_ms) * 1000);
    // Only whole blocks are made up and the remainder stays owed. With 10 ms blocks and 1234 ms
    // passed, that is 123 blocks; next_tick moves on by 1230 ms and 4 ms are left.
    const std::int64_t blocks = now > next_tick ? (now - next_tick) / period : 0;
    if (blocks <= 0) return;
    const int rate = null_rate.load();
    // The block is rounded first and multiplied afterwards, to match what rendering would have
    // counted: 22050 Hz and 10 ms give 220 frames, so 100 blocks are 22000 and not 22050.
    const std::int64_t frames = blocks * std::max(1, rate * options.block_ms / 1000);
    // What render_null_block does to a quiet root, for all the owed blocks at once.
    for (int r = 0; r < null_root_count; ++r) {
        Channel* ch = null_roots[r];
        if (ch->dead || ch->play_state != active_playing) continue;
        const double speed = ch->attrs[attr_frequency].load() / static_cast<double>(rate);
        ch->null_accum += static_cast<double>(frames) * speed;
        const auto want = static_cast<std::int64_t>(ch->null_accum);
        ch->null_accum -= static_cast<double>(want);
        ch->pos += want;
        ch->position_pub.store(ch->pos, std::memory_order_release);
    }
    // The silence made up counts as quiet time, so the clock can go back to rest without waiting
    // another second.
    quiet_frames += frames;
    next_tick += blocks * period;
}

void Impl::render_null_block(int frames, const RenderCtx& ctx) {
    const int rate = null_rate.load();
    bool quiet = true;
    for (int r = 0; r < null_root_count && quiet; ++r) quiet = quiet_root(*null_roots[r]);
    // One root that is not quiet starts the count again, and null_roots_quiet() then needs a full
    // second of silence.
    quiet_frames = quiet ? quiet_frames + frames : 0;
    for (int r = 0; r < null_root_count; ++r) {
        Channel* ch = null_roots[r];
        if (ch->dead || ch->play_state != active_playing) continue;
        // a channel played at another rate (its frequency attribute) is pulled faster or slower
        double speed = ch->attrs[attr_frequency].load() / static_cast<double>(rate);
        // The fraction is carried to the next block. At half speed a block of 441 frames asks for
        // 220.5: 220 are rendered now and 0.5 is kept, so the next block renders 221.
        ch->null_accum += frames * speed;
        auto want = static_cast<std::int64_t>(ch->null_accum);
        ch->null_accum -= static_cast<double>(want);
        bool ended = false;
        bool stalled = false;
        // dead is checked on each turn, because a command applied during render() may have freed
        // the channel.
        while (want > 0 && !ch->dead) {
            int n = static_cast<int>(std::min<std::int64_t>(want, max_block));
            GenStatus st = GenStatus::ok;
            int got = render(*ch, root_scratch.get(), n, ctx, st);
            want -= got;
            if (st == GenStatus::ended) {
                ended = true;
                break;
            }
            if (st == GenStatus::stalled || got < n) {
                stalled = true;
                break;
            }
        }
        if (ch->dead) continue;
        if (ended) {
            ch->play_state = active_stopped;
            ch->active.store(active_stopped);
        } else {
            // A stall changes only the published state. play_state stays at playing, so the
            // channel is tried again with the next block.
            ch->active.store(stalled ? active_stalled : active_playing);
            // The stall sync fires on a change only, with 0 when the channel stalls and 1 when it
            // goes on, not once per silent block.
            if (stalled != ch->stalled_reported) {
                ch->stalled_reported = stalled;
                fire_syncs(*ch, sync_stall, stalled ? 0 : 1);
            }
        }
    }
    // drop the channels that ended or were stopped; an auto-free channel goes with its end
    for (int r = 0; r < null_root_count;) {
        Channel* ch = null_roots[r];
        if (ch->dead || ch->play_state == active_stopped) {
            // Closes the gap and keeps the order of the roots. r does not advance, because the
            // next root now sits at the same index.
            for (int k = r; k + 1 < null_root_count; ++k) null_roots[k] = null_roots[k + 1];
            --null_root_count;
            ch->on_null = false;
            // Done after the root has left the list, so the list never holds a channel that is
            // being freed here.
            if (!ch->dead && (ch->live_flags.load() & stream_autofree)) do_free(ch);
            continue;
        }
        ++r;
    }
}

void Impl::serve_outputs() {
    for (int i = 0; i < output_count; ++i) serve_output(*outputs[i]);
}

void Impl::serve_output(Endpoint& ep) {
    if (!ep.started.load()) return;
    const RenderCtx ctx = RenderCtx::within(std::chrono::milliseconds(2));
    // Counted in samples, not frames, as the ring is: 480 frames of stereo are 960.
    const std::size_t period = static_cast<std::size_t>(ep.period_frames) * ep.chans;
    int rounds = 0;
    // Only whole periods are written. The limit of 64 rounds keeps one endpoint from holding the
    // mixing thread.
    while (ep.ring.free_space() >= period && rounds++ < 64) {
        float* out = ep.scratch.get();
        int got = 0;
        if (ep.source && !ep.source->dead) {
            Channel& src = *ep.source;
            // The source's frames lie behind the output part of the same scratch buffer, so the
            // mapping below does not overwrite samples it has yet to read.
            float* tmp = ep.scratch.get() + static_cast<std::size_t>(max_block) * max_chans;
            int in_ch = src.chans;
            // The frequency attribute serves as the source's rate, so changing it changes the
            // speed heard here: 88200 on a 44100 Hz endpoint consumes two source frames per output
            // frame.
            auto src_rate = static_cast<std::int64_t>(std::lround(src.attrs[attr_frequency].load()));
            GenStatus st = GenStatus::ok;
            int frames = ep.period_frames;
            if (src_rate == ep.freq) {
                got = render(src, tmp, frames, ctx, st);
            } else {
                got = ep.resampler.process(
                    tmp, frames, src_rate, ep.freq,
                    [&](float* dst, int n) { return render(src, dst, std::min(n, max_block), ctx, st); },
                    [&] { return st == GenStatus::ended; });
            }
            // map the source's channels onto the endpoint's
            for (int f = 0; f < got; ++f) {
                for (int c = 0; c < ep.chans; ++c) {
                    // A mono source goes to every endpoint channel. Otherwise channels are matched
                    // by index: missing ones stay silent and surplus ones are dropped.
                    float v = 0.0f;
                    if (in_ch == 1) {
                        v = tmp[f];
                    } else if (c < in_ch) {
                        v = tmp[f * in_ch + c];
                    }
                    out[f * ep.chans + c] = v;
                }
            }
            // What syncs queued during this period takes effect before the next one, and the loop
            // then checks again whether the source still lives.
            apply_deferred();
        }
        // silence for what the source did not give, so the device keeps its clock
        if (got < ep.period_frames) {
            std::memset(out + static_cast<std::size_t>(got) * ep.chans, 0,
                        static_cast<std::size_t>(ep.period_frames - got) * ep.chans * sizeof(float));
        }
        ep.ring.write(out, period);
    }
}

// Reads decoded samples straight from a channel into the caller's buffer. The completion gets the
// number of bytes, or -1 with an error code.
void Impl::serve_render(RenderRequest& req, Completion* done) {
    Channel& ch = *req.ch;
    std::int64_t result = -1;
    int error = err_ok;
    if (ch.dead) {
        error = err_handle;
    } else if (ch.as_source || ch.driver || ch.owned.load()) {
        // A channel that something else already reads is refused, as two readers would take frames
        // from each other. The source of a tempo stream carries owned until reap() clears it.
        error = err_not_available;
    } else {
        // The condition covers both flags: 4 bytes if the request or the channel asks for floats,
        // else 2.
        const int out_bps = req.as_float || ch.float_samples ? 4 : 2;
        const int frame_bytes = out_bps * ch.chans;
        // Only whole frames are delivered: 1003 bytes of 16-bit stereo are 250 frames, and the
        // last 3 bytes stay untouched.
        const std::int64_t wanted = req.bytes / static_cast<std::uint32_t>(frame_bytes);
        const RenderCtx exact = RenderCtx::exact_render();
        std::int64_t produced = 0;
        GenStatus st = GenStatus::ok;
        auto* dst = static_cast<std::uint8_t*>(req.buffer);
        // Picked by nesting depth: a procedure called inside render() can ask for another render,
        // whose samples must not overwrite those the outer one has yet to copy.
        float* scratch =
            render_scratch[std::min(render_depth, static_cast<int>(std::size(render_scratch)) - 1)].get();
        ++render_depth;
        while (produced < wanted) {
            int n = static_cast<int>(std::min<std::int64_t>(wanted - produced, max_block));
            int got = render(ch, scratch, n, exact, st);
            std::size_t samples = static_cast<std::size_t>(got) * ch.chans;
            if (out_bps == 4) {
                std::memcpy(dst + produced * frame_bytes, scratch, samples * sizeof(float));
            } else {
                auto* o = reinterpret_cast<std::int16_t*>(dst + produced * frame_bytes);
                for (std::size_t i = 0; i < samples; ++i) {
                    float v = scratch[i] * 32768.0f;
                    // Clipped before the conversion, since +1.0 scales to 32768, one more than 16
                    // bits can hold. It becomes 32767, while -1.0 fits exactly as -32768.
                    v = std::min(32767.0f, std::max(-32768.0f, v));
                    o[i] = static_cast<std::int16_t>(std::lrint(v));
                }
            }
            produced += got;
            // Only the outermost read does this. A nested one runs inside a render that is still
            // in progress.
            if (render_depth == 1) {
                // a long read does not hold up device 0's clock nor the endpoints
                apply_deferred();
                serve_clock();
                serve_outputs();
            }
            // Returns early with what there is, so a caller can get fewer bytes than it asked for.
            if (got < n || st != GenStatus::ok || ch.dead) break;
        }
        --render_depth;
        // The end is an error only when nothing was produced. A last partial read returns its
        // bytes, and the call after it reports the end. A stall without data returns 0 bytes.
        if (produced == 0 && st == GenStatus::ended) {
            error = err_ended;
        } else {
            result = produced * frame_bytes;
        }
    }
    if (done) {
        done->result = result;
        done->error = error;
        // Signalled last: the Completion may live on the waiter's stack and be gone as soon as the
        // waiter wakes.
        done->signal();
    }
}

// ---------------------------------------------------------------------------------------------------
// the relay thread

void Impl::relay_loop() {
    for (;;) {
        std::uint32_t token = relay_wake.token();
        deliver_events();
        Garbage* g = garbage.take_all();
        SyncRecord* rs = released_syncs.take_all();
        DspRecord* rd = released_dsps.take_all();
        if (g || rs || rd) {
            // A second delivery, for events that arrived between the first one and the taking of
            // the lists. After reap() their sync records would be back in the pool.
            deliver_events();  // events queued before the release are handled first
            reap(g, rs, rd);
        }
        // Counted once the round's work is done. relay_flush_and_wait() depends on this.
        relay_rounds.fetch_add(1);
        if (relay_stopping.load() && events_empty() && garbage.empty() && released_syncs.empty() &&
            released_dsps.empty()) {
            return;
        }
        // Every event and release notifies the signal; the limit only bounds how late the counts of
        // dropped events are logged.
        if (!g && !rs && !rd) relay_wake.wait(token, std::chrono::milliseconds(1000));
    }
}

// Not a plain query: an event can only be seen by taking it out, so it is run here and false is
// returned.
bool Impl::events_empty() {
    SyncEvent e;
    if (events.try_pop(e)) {
        run_event(e);
        return false;
    }
    return true;
}

void Impl::run_event(const SyncEvent& e) {
    SyncRecord* rec = sync_pool.at(e.index);
    if (rec->serial.load() != e.serial) return;  // the sync was given back meanwhile
    try {
        if (rec->proc) rec->proc(rec->handle, e.channel, e.data, rec->user);
    } catch (...) {
        // An exception from one procedure is logged, and the events after it are still delivered.
        log_procedure_error("audio sync procedure");
    }
}

void Impl::deliver_events() {
    SyncEvent e;
    while (events.try_pop(e)) run_event(e);
    // Read and reset in one step, so drops counted meanwhile are kept for the next report and none
    // is logged twice.
    std::uint64_t dropped = dropped_events.exchange(0);
    if (dropped > 0)
        write_debug_log("Audio: " + std::to_string(dropped) + " sync notifications were dropped");
    std::uint64_t lost = dropped_commands.exchange(0);
    if (lost > 0) write_debug_log("Audio: " + std::to_string(lost) + " commands from syncs were dropped");
    std::uint64_t failed = failed_callbacks.exchange(0);
    if (failed > 0) write_debug_log("Audio: " + std::to_string(failed) + " mixtime procedures failed");
}

void Impl::reap(Garbage* list, SyncRecord* syncs_back, DspRecord* dsps_back) {
    // 1. nobody may still hold a released handle's channel
    for (Garbage* g = list; g; g = g->stack_next) {
        auto* ch = dynamic_cast<Channel*>(g);
        // A handle of zero means the channel was never published, so it has no slot to give back.
        if (!ch || ch->handle == 0) continue;
        Slot& s = slots[handle_index(ch->handle)];
        while (s.users.load(std::memory_order_acquire) != 0) std::this_thread::yield();
        if (s.ptr.load() == ch) {
            // Cleared before the index is offered again, because publish() may reuse the slot as
            // soon as it is in free_slots.
            s.ptr.store(nullptr);
            free_slots.try_push(handle_index(ch->handle));
            live_channels.fetch_sub(1);
        }
    }
    // 2. no decoding worker may still fill one; a tempo stream's source is free to be read again
    for (Garbage* g = list; g; g = g->stack_next) {
        // Returns once no worker is inside the stream's slot, so the deletion at the end cannot
        // pull the stream away from one that is decoding.
        if (auto* r = dynamic_cast<RingStream*>(g)) unregister_producer(r);
    }
    for (Garbage* g = list; g; g = g->stack_next) {
        auto* t = dynamic_cast<TempoStream*>(g);
        if (!t || !t->source) continue;
        t->source->extra_data_signal.store(nullptr);
        t->source->owner_tempo.store(nullptr);
        t->source->owned.store(false);
    }
    // 3. every command queued before now has been seen by the mixing thread
    if (!stopped.load()) submit_and_wait(Command{Op::barrier});
    // 4. sinks that go with freed channels close
    for (Garbage* g = list; g; g = g->stack_next) {
        // Comes after the barrier, when the mixing thread has worked through the commands queued
        // earlier.
        if (auto* ch = dynamic_cast<Channel*>(g)) close_freed_sinks(*ch);
    }
    for (SyncRecord* s = syncs_back; s;) {
        // Read before give_back(), after which the record belongs to the pool and may be handed
        // out again.
        SyncRecord* next = s->stack_next;
        s->proc = nullptr;
        sync_pool.give_back(s);
        s = next;
    }
    for (DspRecord* d = dsps_back; d;) {
        DspRecord* next = d->stack_next;
        d->proc = nullptr;
        dsp_pool.give_back(d);
        d = next;
    }
    // 5. delete
    for (Garbage* g = list; g;) {
        Garbage* next = g->stack_next;
        if (auto* ch = dynamic_cast<Channel*>(g)) {
            // its syncs and DSPs go back to their pools with it
            for (SyncRecord* s = ch->syncs; s;) {
                SyncRecord* n = s->next;
                s->proc = nullptr;
                sync_pool.give_back(s);
                s = n;
            }
            for (DspRecord* d = ch->dsps; d;) {
                DspRecord* n = d->next;
                d->proc = nullptr;
                dsp_pool.give_back(d);
                d = n;
            }
        }
        delete g;
        g = next;
    }
}

// ---------------------------------------------------------------------------------------------------
// decoding workers

void Impl::worker_loop() {
    // Every worker scans all slots up to the highest one ever used, so a stream is not tied to one
    // worker.
    while (!workers_stopping.load()) {
        std::uint32_t token = decode_wake.token();
        bool did = false;
        int high = decode_high.load();
        for (int i = 0; i < high; ++i) {
            DecodeSlot& s = decode_slots[i];
            // Raised before the stream is loaded. unregister_producer() clears the pointer first
            // and then waits for this count, so it either hides the stream from the worker or
            // waits until the worker is done.
            s.users.fetch_add(1, std::memory_order_acq_rel);
            RingStream* r = s.stream.load(std::memory_order_acquire);
            // One worker at a time per stream. The others move on to the next slot instead of
            // waiting.
            if (r && !r->producing.test_and_set(std::memory_order_acquire)) {
                try {
                    // At most four steps per visit, so a stream with much room to fill does not
                    // starve the others.
                    for (int k = 0; k < 4 && r->produce(); ++k) did = true;
                } catch (...) {
                    r->failed.store(true);
                    // Marks the end for the generation being decoded and wakes a waiting reader,
                    // which would otherwise wait for data that does not come.
                    r->eof_gen.store(r->producer_gen);
                    r->data_signal.notify();
                }
                r->producing.clear(std::memory_order_release);
            }
            s.users.fetch_sub(1, std::memory_order_acq_rel);
        }
        // A consumer that frees room, a seek and a new stream notify the signal; the limit is a
        // safety net only.
        if (!did) decode_wake.wait(token, std::chrono::milliseconds(1000));
    }
}

// Claims the first empty slot by compare and swap, so two streams registering together cannot get
// the same one. Returns false when all are taken.
bool Impl::register_producer(RingStream* s) {
    for (int i = 0; i < decode_slot_count; ++i) {
        RingStream* expected = nullptr;
        if (decode_slots[i].stream.compare_exchange_strong(expected, s)) {
            s->decode_slot = i;
            int high = decode_high.load();
            // Raises the scan limit to cover slot i and never lowers it: if another thread has
            // already set a higher value, the loop ends without a store.
            while (high < i + 1 && !decode_high.compare_exchange_weak(high, i + 1)) {
            }
            s->producer_signal = &decode_wake;
            decode_wake.notify();
            return true;
        }
    }
    return false;
}

void Impl::unregister_producer(RingStream* s) {
    // A stream that was never registered, or was already taken out, has nothing to undo.
    if (s->decode_slot < 0) return;
    DecodeSlot& slot = decode_slots[s->decode_slot];
    // The pointer is cleared before the count is awaited. In the other order a worker could still
    // pick the stream up after the wait.
    slot.stream.store(nullptr, std::memory_order_seq_cst);
    while (slot.users.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    s->decode_slot = -1;
}

}  // namespace vorna::audio::detail
