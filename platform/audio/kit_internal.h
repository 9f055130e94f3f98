// Inside the audio kit: channel objects, the mixing thread's command queue, pools and the kit's state.
//
// Ownership and threads. A channel object is made by the thread that creates the stream and published
// in the handle table; from then on its "mixing" fields are touched only by the mixing thread (or the
// channel's one producer thread for the ring fields marked so), and everything other threads read is
// an atomic. A freed channel is unlinked by the mixing thread, handed to the relay thread as garbage,
// and deleted once no thread still resolves its handle and every command queued before has been
// processed (a barrier through the mixing thread). The mixing thread never deletes, allocates or locks.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_kit.h"
#include "platform/audio/decoder.h"
#include "platform/audio/device_backend.h"
#include "platform/audio/lockfree.h"
#include "platform/audio/resampler.h"
#include "platform/encode/pcm_sink.h"

namespace soundtouch {
class SoundTouch;
}

namespace vorna::audio::detail {

inline constexpr int max_block = 4096;  // frames of one mixing step
inline constexpr int max_chans = 8;
inline constexpr int ring_blocks = 16;   // blocks a decoder runs ahead
inline constexpr int max_sources = 256;  // channels in one mixer
inline constexpr int max_splits = 64;
inline constexpr int max_null_roots = 256;
inline constexpr int max_endpoints = 64;
inline constexpr int max_sinks_per_channel = 8;

int current_thread_error();
void set_thread_error(int code);

// ---- things the mixing thread hands back to the relay for deletion ----
struct Garbage {
    virtual ~Garbage() = default;
    Garbage* stack_next = nullptr;
};

// ---- levels: the peaks of the last blocks, written by the producing thread, read by anyone ----
class LevelMeter {
public:
    static constexpr int slots = 16;
    void push(const float* data, int frames, int chans, float gain);
    void push_peaks(const float* peaks, int frames, int chans);
    // Highest peak per channel over the last `frames_wanted` frames.
    void read(float* out, int chans, std::int64_t frames_wanted) const;
    void clear();

private:
    std::atomic<std::uint32_t> index_{0};
    std::atomic<int> frames_[slots] = {};
    std::atomic<std::int64_t> stamps_[slots] = {};
    std::atomic<float> peaks_[slots][max_chans] = {};
};

// ---- pooled records with handles (syncs, DSPs, sinks) ----
inline Handle make_handle(std::uint32_t index, std::uint32_t serial) {
    return ((serial & 0xFFFF) << 16) | (index + 1);
}
inline std::uint32_t handle_index(Handle h) { return (h & 0xFFFF) - 1; }

struct SyncRecord {
    std::atomic<std::uint32_t> serial{1};
    std::atomic<bool> in_use{false};
    std::atomic<bool> removed{false};
    SyncHandle handle = 0;
    Handle channel = 0;
    std::uint32_t kind = 0;
    bool mixtime = false;
    bool onetime = false;
    std::int64_t param = 0;  // frames for position syncs
    SyncProc proc;
    std::uintptr_t user = 0;
    SyncRecord* next = nullptr;  // mixing thread: the channel's list
    SyncRecord* stack_next = nullptr;
};

struct DspRecord {
    std::atomic<std::uint32_t> serial{1};
    std::atomic<bool> in_use{false};
    std::atomic<bool> removed{false};
    DspHandle handle = 0;
    Handle channel = 0;
    int priority = 0;
    DspProc proc;
    DspRecord* next = nullptr;
    DspRecord* stack_next = nullptr;
};

struct SinkSlot {
    std::atomic<std::uint32_t> serial{1};
    std::atomic<bool> in_use{false};
    SinkHandle handle = 0;
    std::atomic<Handle> channel{0};
    PcmSink* sink = nullptr;
    bool autoclose = false;
    std::atomic<bool> paused{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> attached{false};  // false once detached or its channel was freed
    // the serial of the attachment while its sink is open, 0 once closed: whoever clears it closes
    std::atomic<std::uint32_t> open_serial{0};
    bool try_close(std::uint32_t serial_of_attachment) {
        std::uint32_t expected = serial_of_attachment;
        return expected != 0 && open_serial.compare_exchange_strong(expected, 0);
    }
    bool is_open() const { return open_serial.load() != 0 && open_serial.load() == serial.load(); }
    std::atomic<std::int64_t> frames{0};
    int chans = 2;
    SinkSlot* next = nullptr;
};

inline std::size_t pow2_at_least(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Records with handles: the never-used ones are handed out first, in index order, then those given
// back, oldest first. A record is made when first handed out (the pool costs what was used of it).
template <class T>
class Pool {
public:
    explicit Pool(std::uint32_t size) : items_(size), free_(pow2_at_least(size)) {}
    // Any thread, lock-free. nullptr when the pool is used up.
    T* take() {
        std::uint32_t i = 0;
        if (!items_.claim(i) && !free_.try_pop(i)) return nullptr;
        T* t = &items_[i];
        t->handle = make_handle(i, t->serial.load());
        t->in_use.store(true);
        return t;
    }
    // The record a handle names, or nullptr when it is not (or no longer) that record.
    T* find(std::uint32_t handle) const {
        std::uint32_t i = handle_index(handle);
        if (handle == 0 || i >= items_.made()) return nullptr;
        T* t = &items_[i];
        if (!t->in_use.load() || t->handle != handle) return nullptr;
        return t;
    }
    // Relay thread only, after the record is unlinked everywhere.
    void give_back(T* t) {
        t->in_use.store(false);
        t->serial.fetch_add(1);
        t->handle = 0;
        free_.try_push(static_cast<std::uint32_t>(t - &items_[0]));
    }
    // A record handed out before (an index from one of its handles).
    T* at(std::uint32_t i) { return &items_[i]; }

private:
    lockfree::FreshArray<T> items_;
    lockfree::MpmcQueue<std::uint32_t> free_;
};

// ---- envelopes and slides ----
struct Envelope {
    bool active = false;
    int count = 0;
    EnvelopeNode nodes[max_envelope_nodes];  // positions in mixer frames
    std::int64_t pos = 0;
    bool loop = false;
    bool remove = false;
    bool end_reported = false;
    float value_at(std::int64_t p) const;
    std::int64_t last_position() const { return count > 0 ? nodes[count - 1].position : 0; }
};

struct EnvelopePayload : Garbage {
    Envelope envelope;
};

struct Matrix {
    int out = 0;
    int in = 0;
    bool identity = false;
    float m[max_chans * max_chans] = {};
};

struct MatrixPayload : Garbage {
    Matrix matrix;
};

enum AttrIndex : int {
    attr_frequency,
    attr_volume,
    attr_pan,
    attr_resample_quality,
    attr_buffer,
    attr_push_limit,
    attr_volume_dsp,
    attr_tempo,
    attr_tempo_pitch,
    attr_tempo_frequency,
    attr_count
};
int attr_index(Attribute a);

struct Slide {
    bool active = false;
    float from = 0.0f;
    float to = 0.0f;
    std::int64_t total = 0;
    std::int64_t done = 0;
};

enum class GenStatus { ok, ended, stalled };

struct RenderCtx {
    bool exact = true;  // wait for decoders instead of stalling
    // when not exact: the latest moment to wait for a decoder, shared by everything in one block so that
    // several late streams cannot hold up a real-time block one after the other
    std::chrono::steady_clock::time_point deadline{};
    static RenderCtx exact_render() { return RenderCtx{true, {}}; }
    static RenderCtx within(std::chrono::nanoseconds budget) {
        return RenderCtx{false, std::chrono::steady_clock::now() + budget};
    }
};

class Mixer;
struct SourceEntry;
struct Endpoint;
class SplitBuffer;
struct Impl;

enum class Kind { file, push, proc, silent, mixer, split, tempo };

// ---- channels ----
class Channel : public Garbage {
public:
    explicit Channel(Impl& kit) : kit(kit) {}
    ~Channel() override;

    Impl& kit;
    // fixed after creation
    Handle handle = 0;
    Kind kind = Kind::push;
    int freq = 44100;
    int chans = 2;
    std::uint32_t create_flags = 0;
    std::uint32_t ctype = ctype_stream;
    int origres = 0;
    std::string filename;
    bool decode = true;
    bool float_samples = true;
    int bytes_per_frame() const { return chans * (float_samples ? 4 : 2); }

    // read by any thread
    std::atomic<std::uint32_t> live_flags{0};  // stream_loop | stream_autofree
    std::atomic<float> attrs[attr_count] = {};
    std::atomic<bool> sliding[attr_count] = {};
    std::atomic<Handle> mixer_handle{0};
    std::atomic<std::uint32_t> source_flags{0};
    std::atomic<std::int64_t> length_frames{-1};
    std::atomic<std::int64_t> position_pub{0};
    std::atomic<std::uint32_t> seek_requested{0};
    std::atomic<std::uint32_t> seek_applied{0};
    std::atomic<std::int64_t> seek_target{0};
    std::atomic<int> active{active_playing};
    std::atomic<std::int32_t> user[6] = {};
    std::atomic<std::int64_t> env_pos_pub{-1};
    std::atomic<float> env_value_pub{1.0f};
    std::atomic<int> sink_count{0};
    std::atomic<bool> owned{false};   // a tempo stream reads it; nothing else may
    std::atomic<bool> driven{false};  // an output endpoint pulls it
    std::atomic<Handle> tempo_source{0};
    LevelMeter levels;      // of the channel's own data
    LevelMeter mix_levels;  // as it is mixed (after volume, envelope and pan)

    // mixing thread only
    bool dead = false;
    bool rendering = false;
    bool ended = false;
    bool end_fired = false;
    bool stalled_reported = false;
    std::int64_t pos = 0;
    std::int64_t sync_guard = -1;
    std::uint64_t seek_counter = 0;
    SyncRecord* syncs = nullptr;
    DspRecord* dsps = nullptr;
    SinkSlot* sinks = nullptr;
    struct FreedSink {
        SinkSlot* slot = nullptr;
        std::uint32_t serial = 0;
    };
    FreedSink freed_sinks[max_sinks_per_channel];  // written by the mixing thread when freed
    int freed_sink_count = 0;
    SourceEntry* as_source = nullptr;
    Mixer* parent = nullptr;
    int play_state = active_stopped;  // on device 0
    bool on_null = false;
    double null_accum = 0.0;
    Endpoint* driver = nullptr;
    SplitBuffer* split_buffer = nullptr;  // when splits read this channel
    Slide slides[attr_count];

    // Produces up to `frames` frames of the channel's own data and moves `pos`.
    virtual int generate(float* out, int frames, const RenderCtx& ctx, GenStatus& status) = 0;
    // Moves to a frame (mixing thread).
    virtual void reposition(std::int64_t frame) { pos = frame; }
    // Frames of the channel's timeline per frame produced (tempo streams differ from 1).
    virtual double pos_rate() const { return 1.0; }
    // Frames buffered and ready.
    virtual std::int64_t buffered_frames() const { return 0; }
    // Called by the mixing thread when the channel is freed.
    virtual void on_free() {}
};

// A channel whose data a producer thread decodes ahead into a ring of blocks. The producer owns the
// decoder and the block contents it writes; the consumer (mixing thread, or the tempo stream that owns
// it) owns the reading side. Seeks are requested by the consumer and carried out by the producer.
struct RingBlock {
    std::int64_t start = 0;  // timeline frame of the first frame
    int frames = 0;
    std::uint32_t gen = 0;
    double rate = 1.0;
};

class RingStream : public Channel {
public:
    explicit RingStream(Impl& kit) : Channel(kit) {}
    void allocate_ring();

    // consumer side
    int consume(float* out, int frames, const RenderCtx& ctx, GenStatus& status, std::int64_t& pos_after);
    void request_seek(std::int64_t frame);
    int generate(float* out, int frames, const RenderCtx& ctx, GenStatus& status) override;
    void reposition(std::int64_t frame) override;
    double pos_rate() const override { return consumer_rate; }
    std::int64_t buffered_frames() const override;

    // producer side: does some work, false when there was nothing to do
    virtual bool produce() = 0;

    std::unique_ptr<float[]> storage;
    RingBlock blocks[ring_blocks];
    std::atomic<std::uint32_t> head{0};  // producer
    std::atomic<std::uint32_t> tail{0};  // consumer
    int read_offset = 0;                 // consumer
    double consumer_rate = 1.0;
    std::atomic<std::uint32_t> want_gen{0};
    std::atomic<std::int64_t> want_frame{0};
    std::atomic<std::uint32_t> eof_gen{0xFFFFFFFFu};
    std::atomic<bool> failed{false};
    lockfree::Signal data_signal;                               // producer -> consumer
    lockfree::Signal* producer_signal = nullptr;                // consumer -> producer
    std::atomic<lockfree::Signal*> extra_data_signal{nullptr};  // a tempo stream waiting for this one
    std::atomic_flag producing = ATOMIC_FLAG_INIT;              // claimed by the worker filling it
    std::uint32_t producer_gen = 0;
    int decode_slot = -1;
};

class FileStream : public RingStream {
public:
    explicit FileStream(Impl& kit) : RingStream(kit) {}
    ~FileStream() override;
    bool produce() override;
    void on_free() override;
    int generate(float* out, int frames, const RenderCtx& ctx, GenStatus& status) override;
    void read_loop();  // the reader thread of a network or caller-read stream
    std::unique_ptr<Decoder> decoder;
    double bitrate_kbps = 0.0;
    std::mutex tags_mutex;
    std::vector<std::pair<std::string, std::string>> tags_snapshot;  // under tags_mutex
    DecoderInput input;                                              // to open a second decoder (BPM)
    bool dedicated = false;  // network and caller-read streams have a reader thread of their own
    std::thread reader;
    std::atomic<bool> stop_reader{false};
    lockfree::Signal own_signal;
    std::int64_t last_length = -1;
    std::atomic<unsigned> meta_pending{0};  // Decoder::meta_* bits not yet reported
    bool segmented = false;
    std::atomic<class TempoStream*> owner_tempo{nullptr};  // the tempo stream that reads it
};

class TempoStream : public RingStream {
public:
    explicit TempoStream(Impl& kit);
    ~TempoStream() override;
    bool produce() override;
    FileStream* source = nullptr;  // owned when tempo_free_source
    bool free_source = false;
    std::unique_ptr<soundtouch::SoundTouch> touch;
    float applied_tempo = 0.0f;
    float applied_pitch = 0.0f;
    double src_pos = 0.0;  // source timeline of the next output frame
    bool source_done = false;
    bool flushed = false;
    std::unique_ptr<float[]> scratch;
};

class PushStream : public Channel {
public:
    explicit PushStream(Impl& kit) : Channel(kit) {}
    int generate(float* out, int frames, const RenderCtx& ctx, GenStatus& status) override;
    void reposition(std::int64_t frame) override;
    std::int64_t buffered_frames() const override {
        return static_cast<std::int64_t>(ring.available()) / chans;
    }
    lockfree::SpscRing ring;
    std::atomic<bool> end_marked{false};
    std::atomic_flag producer_lock = ATOMIC_FLAG_INIT;
    std::atomic<bool> clear_requested{false};
};

class ProcStream : public Channel {
public:
    explicit ProcStream(Impl& kit) : Channel(kit) {}
    int generate(float* out, int frames, const RenderCtx& ctx, GenStatus& status) override;
    StreamProc proc;
    std::unique_ptr<std::uint8_t[]> scratch;
    bool proc_ended = false;
};

class SilentStream : public Channel {
public:
    explicit SilentStream(Impl& kit) : Channel(kit) {}
    int generate(float* out, int frames, const RenderCtx& ctx, GenStatus& status) override;
    std::int64_t total = -1;  // frames, -1 endless
};

class SplitBuffer : public Garbage {
public:
    std::unique_ptr<float[]> data;
    int capacity = 0;  // frames
    int chans = 2;
    std::int64_t written = 0;
    Channel* source = nullptr;
    bool source_ended = false;
    class SplitStream* splits[max_splits] = {};
    int count = 0;
    std::unique_ptr<float[]> pull;
    void fill_to(Impl& kit, std::int64_t frame, const RenderCtx& ctx);
};

class SplitStream : public Channel {
public:
    explicit SplitStream(Impl& kit) : Channel(kit) {}
    int generate(float* out, int frames, const RenderCtx& ctx, GenStatus& status) override;
    SplitBuffer* buffer = nullptr;
    int map[max_chans] = {};
    int map_count = 0;
    std::int64_t read_pos = 0;
    std::atomic<Handle> source_handle{0};
};

struct SourceEntry : public Garbage {
    Channel* ch = nullptr;
    std::uint32_t flags = 0;
    std::int64_t delay = 0;         // mixer frames before it starts
    std::int64_t length_left = -1;  // mixer frames it may still play, -1 = no limit
    Matrix matrix;
    Envelope env;
    Resampler resampler;
    bool resampling = false;
    bool removed = false;
    bool ended = false;
    float hold = 1.0f;            // level kept after an envelope removed at its end
    std::int64_t end_offset = 0;  // where in the last block it ended
    GenStatus last_status = GenStatus::ok;
};

class Mixer : public Channel {
public:
    explicit Mixer(Impl& kit) : Channel(kit) {}
    int generate(float* out, int frames, const RenderCtx& ctx, GenStatus& status) override;
    void reposition(std::int64_t frame) override { pos = frame; }
    SourceEntry* sources[max_sources] = {};
    int count = 0;
    std::atomic<int> api_count{0};
    bool nonstop = false;
    bool end_when_empty = false;
    std::unique_ptr<float[]> scratch;   // one source's data
    std::unique_ptr<float[]> scratch2;  // resampled data
};

// ---- endpoints of the sound system ----
struct Endpoint {
    int index = -1;
    EndpointDescription desc;
    bool input = false;
    std::unique_ptr<EndpointStream> stream;
    EndpointOptions options;
    int freq = 44100;
    int chans = 2;
    int period_frames = 441;
    int buffer_frames = 3528;
    lockfree::SpscRing ring;
    std::atomic<float> volume{1.0f};
    std::atomic<bool> mute{false};
    LevelMeter levels;
    std::atomic<bool> started{false};
    std::atomic<bool> failed{false};
    std::atomic<std::uint64_t> underruns{0};
    // The kit's null output: its stream is a NullOutputStream, which the offline clock drives.
    bool null_output = false;
    // output, mixing thread
    Channel* source = nullptr;
    Resampler resampler;  // set up by the thread that sets the source, before the mixing thread uses it
    std::unique_ptr<float[]> scratch;
    // input
    std::atomic<Handle> target{0};
    InputBlockProc proc;
};

// The stream of the kit's null output. On the real-time clock a thread of its own takes a period of
// the endpoint every period, as a sound card would; on the offline clock only take() does, which the
// mixing thread calls for the frames advance() renders. The stream goes only after the mixing thread
// has let go of its endpoint (endpoint_free), so take() never meets a stream being destroyed.
class NullOutputStream final : public EndpointStream {
public:
    NullOutputStream(OutputCallback callback, int period_frames, int chans, int rate, bool own_clock);
    ~NullOutputStream() override;
    bool start() override;
    bool stop() override;
    bool is_active() const override { return started_.load(); }
    // The device takes `frames` frames (mixing thread, offline clock; nothing while stopped).
    void take(int frames);

private:
    OutputCallback callback_;
    int period_frames_;
    int rate_;
    bool own_clock_;
    std::vector<float> buffer_;  // one period, made before the clock starts
    std::atomic<bool> started_{false};
    std::atomic<bool> running_{false};
    std::thread clock_;
};

// ---- commands to the mixing thread ----
enum class Op : std::uint8_t {
    free,
    play,
    pause,
    stop,
    seek,
    set_attr,
    slide,
    add_sync,
    remove_sync,
    add_dsp,
    remove_dsp,
    attach_sink,
    detach_sink,
    add_source,
    remove_source,
    source_flags,
    set_envelope,
    set_matrix,
    split_add,
    split_reset,
    push_clear,
    render,
    advance,
    endpoint_add,
    endpoint_remove,
    endpoint_source,
    barrier,
};

struct Completion {
    std::atomic<std::uint32_t> done{0};
    std::int64_t result = 0;
    int error = 0;
    void signal() {
        done.store(1, std::memory_order_release);
        done.notify_all();
    }
    void wait() {
        while (done.load(std::memory_order_acquire) == 0) done.wait(0, std::memory_order_acquire);
    }
};

struct RenderRequest {
    Channel* ch = nullptr;
    void* buffer = nullptr;
    std::uint32_t bytes = 0;
    bool as_float = false;
};

struct Command {
    Op op = Op::barrier;
    Channel* ch = nullptr;
    Channel* other = nullptr;
    void* ptr = nullptr;
    std::int64_t a = 0;
    std::int64_t b = 0;
    float f = 0.0f;
    std::uint32_t u = 0;
    Completion* done = nullptr;
};

struct SyncEvent {
    std::uint32_t index = 0;
    std::uint32_t serial = 0;
    Handle channel = 0;
    std::uint32_t data = 0;
};

// ---- the kit ----
struct Slot {
    std::atomic<Handle> handle{0};
    std::atomic<Channel*> ptr{nullptr};
    std::atomic<int> users{0};
    std::uint32_t serial = 1;
};

// A resolved handle; keeps the channel object alive while held.
class ChannelRef {
public:
    ChannelRef() = default;
    ChannelRef(Slot* slot, Channel* ch) : slot_(slot), ch_(ch) {}
    ChannelRef(ChannelRef&& o) noexcept : slot_(o.slot_), ch_(o.ch_) { o.slot_ = nullptr, o.ch_ = nullptr; }
    ChannelRef& operator=(ChannelRef&& o) noexcept {
        release();
        slot_ = o.slot_;
        ch_ = o.ch_;
        o.slot_ = nullptr;
        o.ch_ = nullptr;
        return *this;
    }
    ~ChannelRef() { release(); }
    Channel* get() const { return ch_; }
    Channel* operator->() const { return ch_; }
    explicit operator bool() const { return ch_ != nullptr; }

private:
    void release() {
        if (slot_) slot_->users.fetch_sub(1, std::memory_order_acq_rel);
        slot_ = nullptr;
    }
    Slot* slot_ = nullptr;
    Channel* ch_ = nullptr;
};

struct DecodeSlot {
    std::atomic<RingStream*> stream{nullptr};
    std::atomic<int> users{0};
};

struct Impl {
    explicit Impl(KitOptions options);
    ~Impl();

    KitOptions options;

    // handles
    // The never-used slots are taken first, in order, then the freed ones, oldest first.
    static constexpr std::uint32_t slot_count = 65535;
    lockfree::FreshArray<Slot> slots{slot_count};
    lockfree::MpmcQueue<std::uint32_t> free_slots{1 << 16};
    std::atomic<int> live_channels{0};
    Handle publish(Channel* ch);
    ChannelRef resolve(Handle h) const;
    // resolve for a call on a handle: one that is not a live channel fails the call with err_handle.
    ChannelRef checked(Handle h) const;
    // The same for a sink handle: one that names no sink slot fails the call with err_handle.
    SinkSlot* checked_sink(SinkHandle h) const;
    bool release_handle(Channel* ch);  // clears the table entry; false when already cleared

    // pools
    Pool<SyncRecord> sync_pool{16384};
    Pool<DspRecord> dsp_pool{1024};
    Pool<SinkSlot> sink_pool{256};

    // mixing thread
    std::thread mix_thread;
    std::atomic<bool> stopping{false};
    lockfree::Signal wake;
    lockfree::MpmcQueue<Command> commands{1 << 14};
    Command deferred[1024];
    int deferred_count = 0;
    Channel* null_roots[max_null_roots] = {};
    int null_root_count = 0;
    Endpoint* outputs[max_endpoints] = {};
    int output_count = 0;
    int device_output_count = 0;  // of them on a sound card (not the null output)
    std::atomic<int> null_rate{44100};
    std::atomic<bool> device_started{false};
    int current_device = 0;
    std::chrono::steady_clock::time_point next_tick;
    // Device 0's real-time clock rests while every channel played on it is quiet (quiet_root) and has
    // been so for a second of silence: the blocks it would render then are silence that nothing
    // hears, reads or encodes. From next_tick on they are owed, and wake_clock counts them in - the
    // positions move as those blocks would have moved them - before the next command is carried out.
    std::int64_t quiet_frames = 0;  // frames of silence the quiet roots rendered in a row
    bool clock_resting = false;
    std::atomic<bool> clock_rest_pub{false};  // clock_resting, for the position queries
    // Any thread but the mixing one: a resting clock counts in what it owes before a position is read.
    void settle_clock();
    std::unique_ptr<float[]> root_scratch;
    std::unique_ptr<float[]> render_scratch[4];
    int render_depth = 0;
    std::atomic<bool> stopped{false};
    std::atomic<std::uint64_t> dropped_commands{0};
    std::atomic<std::uint64_t> failed_callbacks{0};

    bool on_mix_thread() const;
    void submit(const Command& c);
    void submit_and_wait(Command c);
    void mix_loop();
    void apply(const Command& c);
    void apply_deferred();
    bool immediate_on_mix_thread(Op op) const;

    // rendering (mixing thread)
    int render(Channel& ch, float* out, int frames, const RenderCtx& ctx, GenStatus& status);
    int mix_source(Mixer& m, SourceEntry& e, float* out, int n, const RenderCtx& ctx);
    void sweep_dsps(Channel& ch);
    void post_process(Channel& ch, float* data, int frames);
    void fire_syncs(Channel& ch, std::uint32_t kind, std::uint32_t data);
    void fire_position_syncs(Channel& ch);
    std::int64_t next_sync_position(Channel& ch) const;
    void fire_one(SyncRecord* s, Handle channel, std::uint32_t data);
    void sweep_syncs(Channel& ch);
    void advance_slides(Channel& ch, int frames);
    void do_free(Channel* ch);
    void drop_null_root(Channel* ch);  // takes a channel off device 0's list of played channels
    void apply_seek(Channel& ch, std::int64_t frame, std::uint32_t epoch);
    void render_null_block(int frames, const RenderCtx& ctx);
    bool serve_clock();  // device 0's real-time block when it is due
    bool quiet_root(const Channel& ch) const;
    bool null_roots_quiet() const;
    void wake_clock(std::chrono::steady_clock::time_point now);
    void serve_outputs();
    void serve_output(Endpoint& ep);
    // The offline clock: the started null outputs take the frames device 0 rendered.
    void drive_null_outputs(int frames);
    void serve_render(RenderRequest& req, Completion* done);
    void unlink_source(SourceEntry* e, bool free_autofree);
    void trash(Garbage* g);

    // relay thread
    std::thread relay_thread;
    lockfree::Signal relay_wake;
    lockfree::MpmcQueue<SyncEvent> events{1 << 13};
    std::atomic<std::uint64_t> dropped_events{0};
    lockfree::IntrusiveStack<Garbage> garbage;
    lockfree::IntrusiveStack<SyncRecord> released_syncs;
    lockfree::IntrusiveStack<DspRecord> released_dsps;
    std::atomic<bool> relay_stopping{false};
    std::atomic<std::uint32_t> relay_rounds{0};
    void relay_loop();
    void deliver_events();
    bool events_empty();
    void run_event(const SyncEvent& e);
    void reap(Garbage* list, SyncRecord* syncs_back, DspRecord* dsps_back);
    void relay_flush_and_wait();
    void close_freed_sinks(Channel& ch);

    // decoding
    std::vector<std::thread> workers;
    lockfree::Signal decode_wake;
    static constexpr int decode_slot_count = 1024;
    DecodeSlot decode_slots[decode_slot_count];
    std::atomic<int> decode_high{0};
    std::atomic<bool> workers_stopping{false};
    void worker_loop();
    bool register_producer(RingStream* s);
    void unregister_producer(RingStream* s);

    // configuration
    mutable std::mutex config_mutex;
    std::map<std::uint32_t, int> config;
    std::string agent;
    NetworkOptions network_options() const;

    // devices
    mutable std::mutex device_mutex;
    std::unique_ptr<AudioBackend> own_backend;
    AudioBackend* backend = nullptr;
    std::vector<EndpointDescription> endpoint_list;
    bool endpoints_listed = false;
    std::map<int, std::unique_ptr<Endpoint>> open_endpoints;
    std::thread lister;  // list_devices_ahead's one listing; started and joined under watcher_mutex
    std::thread watcher;
    std::mutex watcher_mutex;
    std::condition_variable_any watcher_cv;
    bool watcher_stop = false;
    int watcher_wake_fd = -1;  // an eventfd: the watcher's stop, when it waits on the sound system
    DeviceNotifyProc notify_proc;
    int poll_ms = 1000;
    std::vector<EndpointDescription> last_seen;
    // The watcher: waits before each look (false: it stops), and is stopped and joined.
    bool watcher_wait(int changes, AudioBackend* b);
    void stop_watcher();
    static constexpr int kDeviceFallbackMs = 60000;  // a sound system that tells of changes is looked at
    static constexpr int kDeviceSettleMs = 200;      // a burst of device nodes settles
    AudioBackend* backend_locked();                  // with device_mutex held for what it is asked
    void ensure_endpoints_locked();
    // What the sound system lists, with the kit's null output after it (when the options want it).
    std::vector<EndpointDescription> listed_endpoints(std::vector<EndpointDescription> system) const;
    Endpoint* endpoint_locked(int index) const;
    // The source of a device output: a decoding channel that no mixer, no other output and nothing
    // else plays, marked as driven. 0 is no source (true, src empty); false with the error set.
    bool claim_output_source(Handle source, ChannelRef& src);

    // splits of each source, for split_get_splits
    mutable std::mutex api_mutex;
    mutable std::multimap<Handle, Handle> split_lists;

    // helpers
    // An open endpoint's stream stops and goes (device_mutex held).
    void release_endpoint(Endpoint& ep);
    void shutdown_devices();
    void free_all_channels();
    Handle open_file_stream(const DecoderInput& input, std::uint32_t flags, const std::string& name);
    void fail(int code) const;
    // How a call ends: the calling thread's error is set and the call's answer handed back
    // (`return refuse(err_handle, false);`, `return succeed(h);`).
    template <class Answer>
    Answer refuse(int code, Answer answer) const {
        fail(code);
        return answer;
    }
    template <class Answer>
    Answer succeed(Answer answer) const {
        fail(err_ok);
        return answer;
    }
    // The peaks per channel of the last `seconds` (more than 0, at most 1) a level meter saw, for the
    // level calls of channels, mixer sources and outputs; err_illegal_parameter for other values.
    bool read_levels(const LevelMeter& meter, int chans, int freq, float* levels, double seconds) const;
    void log_failure(const std::string& what, const std::string& where, int code,
                     const std::string& detail) const;
    Handle finish_stream(std::unique_ptr<Channel> ch);
    void init_channel_common(Channel& ch, int freq, int chans, std::uint32_t flags);
};

// Builds the default mixing matrix of a source in a mixer.
Matrix default_matrix(int in, int out, bool downmix);

}  // namespace vorna::audio::detail
