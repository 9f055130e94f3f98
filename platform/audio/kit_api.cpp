// The audio kit's calls: checks on the calling thread, then a command to the mixing thread.
#include <soundtouch/SoundTouch.h>

#include <cmath>
#include <cstring>

#include "platform/audio/kit_internal.h"
#include "platform/core/errors.h"

namespace vorna::audio {

using namespace detail;

namespace {

constexpr std::uint32_t live_flag_mask = stream_loop | stream_autofree;

// What is wrong with the format of a new stream or mixer: err_format for the channels, err_frequency
// for the rate, err_ok when both are right.
int format_error(int freq, int chans) {
    // The channel count is checked first, so a format wrong in both ways reports err_format.
    // Callers test the result as a truth value, which relies on err_ok being zero.
    if (chans < 1 || chans > max_chans) return err_format;
    return freq >= 1000 && freq <= 768000 ? err_ok : err_frequency;
}

// The division drops a partial frame: with 4 bytes a frame, 10 bytes become 2 frames.
std::int64_t frames_of(const Channel& ch, std::int64_t bytes) { return bytes / ch.bytes_per_frame(); }

// Hands the command to the mixing thread; the call has succeeded.
bool queue(Impl& kit, const Command& c) {
    // The true that follows means the command was handed over; nothing here waits for it to be
    // carried out.
    kit.submit(c);
    return kit.succeed(true);
}

// A channel that plays on its own: a decoding channel (one a mixer or the caller pulls) fails the
// call with err_decode, a handle that is no channel with err_handle.
ChannelRef playable(const Impl& kit, Handle channel) {
    // An empty ref is passed on without setting an error here, so this relies on checked having
    // recorded one.
    ChannelRef ref = kit.checked(channel);
    if (ref && ref->decode) return kit.refuse(err_decode, ChannelRef());
    return ref;
}

// A channel that is a source of a mixer; one in no mixer fails the call with err_handle.
ChannelRef mixed(const Impl& kit, Handle channel) {
    ChannelRef ref = kit.checked(channel);
    if (ref && ref->mixer_handle.load() == 0) return kit.refuse(err_handle, ChannelRef());
    return ref;
}

// Whether the caller may pull the decoding channel itself: not a playing channel (err_decode), nor
// one a mixer, a tempo stream or an output pulls already (err_not_available).
bool free_decoder(const Impl& kit, const Channel& ch) {
    if (!ch.decode) return kit.refuse(err_decode, false);
    // Each of the three marks stands for a different puller. A second reader of the same decoder
    // would take data away from the first, so one mark is enough to refuse.
    if (ch.mixer_handle.load() != 0 || ch.driven.load() || ch.owned.load())
        return kit.refuse(err_not_available, false);
    return true;
}

// The slot of an attribute the channel has (the tempo ones on a tempo stream only, the push limit on a
// push stream only); -1 for any other.
int attribute_slot(const Channel& ch, Attribute attribute) {
    // attr_index gives a negative number for an attribute without a slot, and that case falls into
    // the same -1 below. Callers turn the -1 into err_illegal_type, so the result must be tested
    // before it is used as an index.
    const int i = attr_index(attribute);
    const bool tempo_attr = i == attr_tempo || i == attr_tempo_pitch || i == attr_tempo_frequency;
    if (i < 0 || (tempo_attr && ch.kind != Kind::tempo) || (i == attr_push_limit && ch.kind != Kind::push))
        return -1;
    return i;
}

// Hands a filled payload to the mixing thread: carried out at once from a copy on the stack when the
// caller is the mixing thread (a mixtime sync), else as a new payload the mixing thread disposes of;
// the call has succeeded.
template <class Payload, class Fill>
bool send_payload(Impl& kit, Command c, Fill fill) {
    // A command that the mixing thread gave itself would otherwise wait until its current work is
    // over. The value 1 in a marks the payload as a stack copy; it ends with this block, so apply
    // may not keep or delete it.
    if (kit.on_mix_thread()) {
        Payload local;
        fill(local);
        c.ptr = &local;
        c.a = 1;
        kit.apply(c);
    } else {
        // The payload is filled before submit, so the mixing thread never sees it half written.
        // Ownership goes with the command and p must not be touched afterwards.
        auto* p = new Payload();
        fill(*p);
        c.ptr = p;
        kit.submit(c);
    }
    return kit.succeed(true);
}

// Hands a new record (a sync, a DSP, a sink slot) to the mixing thread; the call has succeeded with
// the record's handle, read while the record is still the caller's.
template <class Record>
std::uint32_t add_record(Impl& kit, Op op, Channel* ch, Record* rec) {
    const std::uint32_t handle = rec->handle;
    kit.submit(Command{.op = op, .ch = ch, .ptr = rec});
    return kit.succeed(handle);
}

// Marks a sync or DSP of the channel removed and has the mixing thread sweep it; err_handle when the
// channel or the record of that channel is not there (or was removed before).
template <class Record>
bool remove_channel_record(Impl& kit, Handle channel, Pool<Record>& pool, std::uint32_t id, Op op) {
    ChannelRef ref = kit.checked(channel);
    if (!ref) return false;
    Record* rec = pool.find(id);
    // The pool is shared by all channels, so a valid id can belong to a record of another channel;
    // comparing the channel keeps a caller from removing it through the wrong handle.
    if (!rec || rec->channel != channel || rec->removed.load()) return kit.refuse(err_handle, false);
    // The command carries the channel and not the record, so the sweep has only this mark to go by
    // and the mark must be set before the command is queued. It also makes a second removal fail
    // at once, even if the sweep has not run yet.
    rec->removed.store(true);
    return queue(kit, Command{op, ref.get()});
}

}  // namespace

AudioKit::AudioKit(KitOptions options) : impl_(std::make_unique<Impl>(options)) {}
// Defaulted here and not in the class because unique_ptr can destroy an Impl only where that type
// is complete.
AudioKit::~AudioKit() = default;

int AudioKit::last_error() { return current_thread_error(); }

// ---------------------------------------------------------------------------------------------------
// set-up

bool AudioKit::init(int device, int freq) {
    if (device != 0) return impl_->refuse(err_device, false);
    if (freq < 1000 || freq > 768000) return impl_->refuse(err_frequency, false);
    // The exchange tests and claims in one step, so of two threads calling init together one
    // succeeds and the other gets err_already. The argument checks come first, so a refused call
    // leaves the flag as it was.
    if (impl_->device_started.exchange(true)) return impl_->refuse(err_already, false);
    // The rate that advance uses to turn seconds into frames. channel_play can start the device
    // without init, and then the rate keeps the value it had.
    impl_->null_rate.store(freq);
    return impl_->succeed(true);
}

bool AudioKit::set_device(int device) {
    if (device != 0) return impl_->refuse(err_device, false);
    if (!impl_->device_started.load()) return impl_->refuse(err_init, false);
    return impl_->succeed(true);
}

int AudioKit::get_device() const {
    if (!impl_->device_started.load()) return impl_->refuse(err_init, -1);
    return impl_->succeed(0);
}

bool AudioKit::free_devices() {
    // The flag is cleared last, so init keeps failing with err_already until the devices are shut
    // down and the channels freed. After that init can be called again.
    impl_->shutdown_devices();
    impl_->free_all_channels();
    impl_->device_started.store(false);
    return impl_->succeed(true);
}

bool AudioKit::set_config(ConfigOption option, int value) {
    // The handle count is worked out from live_channels when it is read, so there is no stored
    // value to set.
    if (option == ConfigOption::handles) return impl_->refuse(err_illegal_type, false);
    std::lock_guard<std::mutex> lock(impl_->config_mutex);
    impl_->config[static_cast<std::uint32_t>(option)] = value;
    return impl_->succeed(true);
}

int AudioKit::get_config(ConfigOption option) const {
    impl_->fail(err_ok);
    if (option == ConfigOption::handles) return impl_->live_channels.load();
    std::lock_guard<std::mutex> lock(impl_->config_mutex);
    auto it = impl_->config.find(static_cast<std::uint32_t>(option));
    // An option that was never set reads as 0 and is not an error, since the thread's error was
    // already reset above.
    return it == impl_->config.end() ? 0 : it->second;
}

bool AudioKit::set_config_text(ConfigOption option, const std::string& value) {
    if (option != ConfigOption::net_agent) return impl_->refuse(err_illegal_type, false);
    std::lock_guard<std::mutex> lock(impl_->config_mutex);
    impl_->agent = value;
    return impl_->succeed(true);
}

std::string AudioKit::get_config_text(ConfigOption option) const {
    if (option != ConfigOption::net_agent) {
        impl_->fail(err_illegal_type);
        return {};
    }
    std::lock_guard<std::mutex> lock(impl_->config_mutex);
    // The returned string is built before the lock is released at the end of the scope, so
    // set_config_text cannot replace the agent halfway through the copy.
    return impl_->succeed(impl_->agent);
}

std::vector<DecoderFormat> AudioKit::formats() { return decoder_formats(); }

std::string AudioKit::version_text() { return "Vorna audio kit 1.0 (FFmpeg, PortAudio, SoundTouch)"; }

bool AudioKit::advance(double seconds) {
    // Rounds to the nearest frame: 0.5 seconds at 44100 Hz is 22050 frames. Each call rounds on
    // its own, so many very short steps can drift from their sum; advance_frames has no such
    // rounding.
    return advance_frames(static_cast<std::int64_t>(std::llround(seconds * impl_->null_rate.load())));
}

bool AudioKit::advance_frames(std::int64_t frames) {
    // Time can be moved by hand only with the offline clock; under another clock the call is
    // refused before the frame count is looked at.
    if (impl_->options.null_clock != NullClock::offline) return impl_->refuse(err_not_available, false);
    if (frames < 0) return impl_->refuse(err_illegal_parameter, false);
    // Waits for the command, so on return the caller can read positions and levels as they stand
    // after the advance.
    impl_->submit_and_wait(Command{.op = Op::advance, .a = frames});
    return impl_->succeed(true);
}

int AudioKit::device_rate() const { return impl_->null_rate.load(); }

void AudioKit::flush_syncs() {
    // The mixing thread would wait for a barrier that it has to carry out itself, which would
    // never end, so it returns at once.
    if (impl_->on_mix_thread()) return;
    // The barrier comes first so that commands queued earlier have been carried out and have
    // raised their syncs; flushing the relay before it could miss those.
    impl_->submit_and_wait(Command{Op::barrier});
    impl_->relay_flush_and_wait();
}

// ---------------------------------------------------------------------------------------------------
// streams

void Impl::init_channel_common(Channel& ch, int f, int c, std::uint32_t flags) {
    // Fills in what the kinds of channel have in common and must run before the channel is
    // published, while no other thread can see the plain fields. The caller then sets kind, ctype
    // and whatever its own kind needs.
    ch.freq = f;
    ch.chans = c;
    ch.create_flags = flags;
    ch.decode = (flags & stream_decode) != 0;
    ch.float_samples = (flags & stream_float) != 0;
    ch.live_flags.store(flags & live_flag_mask);
    // The attribute starts at the stream's own rate and may change later. ch.freq stays as the
    // original rate, which the byte and time conversions use and to which a frequency of 0
    // returns.
    ch.attrs[attr_frequency].store(static_cast<float>(f));
    ch.attrs[attr_volume].store(1.0f);
    ch.attrs[attr_pan].store(0.0f);
    ch.attrs[attr_resample_quality].store(1.0f);
    ch.attrs[attr_buffer].store(0.0f);
    ch.attrs[attr_push_limit].store(0.0f);
    ch.attrs[attr_volume_dsp].store(1.0f);
    ch.attrs[attr_tempo].store(0.0f);
    ch.attrs[attr_tempo_pitch].store(0.0f);
    ch.attrs[attr_tempo_frequency].store(static_cast<float>(f));
}

Handle Impl::finish_stream(std::unique_ptr<Channel> ch) {
    // publish gets a bare pointer while the unique_ptr still owns the channel. If no handle is
    // free, the channel is destroyed on return; ownership is let go only once the handle exists.
    Handle h = publish(ch.get());
    if (h == 0) return refuse(err_no_channel, 0);
    ch.release();
    return succeed(h);
}

Handle Impl::open_file_stream(const DecoderInput& input, std::uint32_t flags, const std::string& name) {
    AudioError error = err_ok;
    std::string detail;
    // The input is opened on the calling thread, so a bad path or unreachable address is reported
    // by the create call itself, and the call lasts as long as the opening does.
    std::unique_ptr<Decoder> dec = Decoder::open(input, network_options(), error, detail);
    if (!dec) {
        // A protocol failure on a name that starts with "https:" is reported as an SSL error. The
        // rfind from position 0 is a starts-with test and is case sensitive; memory and callback
        // streams pass an empty name and are not affected.
        if (error == err_protocol && name.rfind("https:", 0) == 0) error = err_ssl;
        log_failure("cannot open", name, error, detail);
        fail(error);
        return 0;
    }
    // The scan runs before the length, bitrate and tags are copied below, so the stream takes over
    // the values as they are after it.
    if (flags & stream_prescan) dec->prescan();
    auto fs = std::make_unique<FileStream>(*this);
    init_channel_common(*fs, dec->rate(), dec->channels(), flags);
    fs->kind = Kind::file;
    fs->ctype = dec->channel_type();
    fs->origres = dec->bits();
    fs->filename = name;
    fs->bitrate_kbps = dec->bitrate_kbps();
    fs->length_frames.store(dec->length());
    fs->last_length = dec->length();
    fs->tags_snapshot = dec->tags();
    fs->input = input;
    fs->allocate_ring();
    fs->dedicated = dec->is_network();
    fs->segmented = dec->segmented();
    // The decoder moves into the stream only here because dec is null afterwards, so the reads
    // from it above must stay above.
    fs->decoder = std::move(dec);
    // A stream is fed in one of two ways: a network stream gets a reader thread of its own, so a
    // slow connection holds up no other stream, and the rest are registered with the shared
    // producers.
    if (fs->dedicated) {
        // Set before the thread starts, so that read_loop finds its signal in place from its first
        // pass.
        fs->producer_signal = &fs->own_signal;
        // The thread gets a bare pointer because the unique_ptr gives up ownership at the end of
        // this function while the stream lives on.
        FileStream* raw = fs.get();
        fs->reader = std::thread([raw] { guarded("audio stream reader", [&] { raw->read_loop(); }); });
    } else if (!register_producer(fs.get())) {
        fail(err_no_channel);
        return 0;
    }
    Handle h = publish(fs.get());
    if (h == 0) {
        // Taken off the producers before fs is destroyed on return, so that no producer is left
        // with a pointer to a stream that is gone.
        unregister_producer(fs.get());
        fail(err_no_channel);
        return 0;
    }
    fs.release();
    return succeed(h);
}

Handle AudioKit::stream_create_file(const std::string& path, std::uint64_t offset, std::uint64_t length,
                                    std::uint32_t flags) {
    DecoderInput in;
    in.kind = DecoderInput::Kind::path;
    in.location = path;
    in.offset = offset;
    in.length = length;
    return impl_->open_file_stream(in, flags, path);
}

bool AudioKit::file_header(const std::string& path, std::uint32_t flags, FileHeader& header) {
    DecoderInput in;
    in.kind = DecoderInput::Kind::path;
    in.location = path;
    // Opens a decoder just long enough to read its properties. No channel is made and no handle
    // used up, and the decoder closes when the function returns.
    AudioError error = err_ok;
    std::string detail;
    std::unique_ptr<Decoder> dec = Decoder::open(in, impl_->network_options(), error, detail);
    if (!dec) {
        impl_->log_failure("cannot open", path, error, detail);
        impl_->fail(error);
        return false;
    }
    if (flags & stream_prescan) dec->prescan();
    // The caller's header is reset only after the file has opened, so a failed call leaves it
    // untouched.
    header = FileHeader{};
    header.freq = dec->rate();
    header.chans = dec->channels();
    header.ctype = dec->channel_type();
    header.origres = dec->bits();
    header.bitrate_kbps = dec->bitrate_kbps();
    header.frames = dec->length();
    return impl_->succeed(true);
}

Handle AudioKit::stream_create_memory(std::vector<std::uint8_t> data, std::uint32_t flags) {
    DecoderInput in;
    in.kind = DecoderInput::Kind::memory;
    // The bytes are moved in and then shared: the stream keeps a copy of the DecoderInput, and
    // that copy points to the same vector instead of duplicating the data.
    in.memory = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
    return impl_->open_file_stream(in, flags, std::string());
}

Handle AudioKit::stream_create_url(const std::string& url, std::uint32_t flags) {
    DecoderInput in;
    in.kind = DecoderInput::Kind::url;
    // The address is also passed on as the stream's name, which is what the "https:" test in
    // open_file_stream looks at and what the log shows.
    in.location = url;
    return impl_->open_file_stream(in, flags, url);
}

Handle AudioKit::stream_create_file_user(FileProcs procs, std::uint32_t flags) {
    // The read callback is the only one tested here, so a set of callbacks without the others gets
    // as far as the decoder.
    if (!procs.read) return impl_->refuse(err_illegal_parameter, 0);
    DecoderInput in;
    in.kind = DecoderInput::Kind::procs;
    in.procs = std::move(procs);
    return impl_->open_file_stream(in, flags, std::string());
}

Handle AudioKit::stream_create_push(int freq, int chans, std::uint32_t flags) {
    if (const int error = format_error(freq, chans)) return impl_->refuse(error, Handle{0});
    auto p = std::make_unique<PushStream>(*impl_);
    impl_->init_channel_common(*p, freq, chans, flags);
    p->kind = Kind::push;
    // The capacity counts samples, not bytes: 48000 Hz in stereo gives 384000. The first factor is
    // widened so that the product is not computed in int.
    p->ring.reset_capacity(static_cast<std::size_t>(freq) * chans * 4);  // four seconds
    return impl_->finish_stream(std::move(p));
}

Handle AudioKit::stream_create_proc(int freq, int chans, std::uint32_t flags, StreamProc proc) {
    if (const int error = format_error(freq, chans)) return impl_->refuse(error, Handle{0});
    if (!proc) return impl_->refuse(err_illegal_parameter, 0);
    auto p = std::make_unique<ProcStream>(*impl_);
    impl_->init_channel_common(*p, freq, chans, flags);
    p->kind = Kind::proc;
    p->proc = std::move(proc);
    // Room for the largest block at the highest channel count with 4 bytes a sample, so it is
    // large enough for either sample format.
    p->scratch.reset(new std::uint8_t[static_cast<std::size_t>(max_block) * max_chans * 4]);
    return impl_->finish_stream(std::move(p));
}

Handle AudioKit::stream_create_silent(int freq, int chans, std::uint32_t flags, double seconds) {
    if (const int error = format_error(freq, chans)) return impl_->refuse(error, Handle{0});
    auto s = std::make_unique<SilentStream>(*impl_);
    impl_->init_channel_common(*s, freq, chans, flags);
    s->kind = Kind::silent;
    // 2.5 seconds at 44100 Hz gives 110250 frames. Zero, a negative number or NaN gives -1, a
    // stream without a set length: channel_get_length then refuses, and channel_set_position
    // applies no upper bound.
    s->total = seconds > 0 ? static_cast<std::int64_t>(std::llround(seconds * freq)) : -1;
    s->length_frames.store(s->total);
    return impl_->finish_stream(std::move(s));
}

std::int64_t AudioKit::stream_put_data(Handle stream, const void* data, std::uint32_t length) {
    ChannelRef ref = impl_->checked(stream);
    if (!ref) return -1;
    if (ref->kind != Kind::push) return impl_->refuse(err_not_available, -1);
    auto* p = static_cast<PushStream*>(ref.get());
    // The length argument also carries the end mark as a flag bit, which must come off before the
    // rest is used as a count. A length of push_end alone adds no samples and just marks the end.
    const std::uint32_t bytes = length & ~push_end;
    const int bps = p->float_samples ? 4 : 2;
    // Whole frames are counted and the remainder is dropped: 10 bytes of 16-bit stereo are 2
    // frames, so 4 samples, and the last 2 bytes are ignored.
    const std::size_t samples = (bytes / static_cast<std::uint32_t>(bps * p->chans)) * p->chans;
    // Null data is accepted when there is nothing to copy, as in a call that just marks the end.
    if (samples > 0 && !data) return impl_->refuse(err_illegal_parameter, -1);
    // A short spin lock that lets several threads push to one stream while the ring sees one
    // writer at a time. Every path below must reach the clear at the end; a return in between
    // would leave the next pusher spinning for good.
    while (p->producer_lock.test_and_set(std::memory_order_acquire)) {
    }
    std::int64_t result = -1;
    const float limit_bytes = p->attrs[attr_push_limit].load();
    const std::size_t queued = p->ring.available();
    // The limit is in bytes of the caller's sample format and 0 means none. With 16-bit data, 3000
    // samples queued and 1500 new ones make 9000 bytes, so a limit of 8000 refuses the whole push;
    // no part of it is taken.
    if (limit_bytes > 0 && static_cast<double>((queued + samples) * bps) > limit_bytes) {
        impl_->fail(err_memory);
    } else if (samples > p->ring.free_space()) {
        impl_->fail(err_memory);
    } else {
        if (p->float_samples) {
            p->ring.write(static_cast<const float*>(data), samples);
        } else {
            const auto* s = static_cast<const std::int16_t*>(data);
            // The ring holds floats, so 16-bit input is converted in pieces through this stack
            // buffer: 2500 samples go in as 1024, 1024 and 452. Dividing by 32768 maps -32768 to
            // -1.0 and 16384 to 0.5.
            float conv[1024];
            for (std::size_t done = 0; done < samples;) {
                std::size_t n = std::min<std::size_t>(1024, samples - done);
                for (std::size_t i = 0; i < n; ++i) conv[i] = s[done + i] / 32768.0f;
                p->ring.write(conv, n);
                done += n;
            }
        }
        // Marked after the samples are written and with release order, so a reader that acquires
        // the mark also sees the last samples. A refused push does not get here and leaves the end
        // unmarked.
        if (length & push_end) p->end_marked.store(true, std::memory_order_release);
        // The result is what the ring holds now, in bytes of the caller's format, and not how much
        // this call added; the mixing side may already have taken some of it.
        result = static_cast<std::int64_t>(p->ring.available()) * bps;
        impl_->fail(err_ok);
    }
    p->producer_lock.clear(std::memory_order_release);
    return result;
}

bool AudioKit::channel_free(Handle channel) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    Channel* ch = ref.get();
    // Another thread may have freed the channel since the lookup above. One caller succeeds in
    // releasing the handle and queues the command; the other gets err_handle.
    if (!impl_->release_handle(ch)) return impl_->refuse(err_handle, false);
    Command c{Op::free};
    c.ch = ch;
    // Waiting is needed only when sinks have to be closed. The mixing thread must not wait,
    // because it is the one that carries out the command.
    bool wait = ch->sink_count.load() > 0 && !impl_->on_mix_thread();
    Completion done;
    if (wait) c.done = &done;
    impl_->submit(c);
    if (wait) {
        // The command points to a Completion on this stack, so the function may not return before
        // the mixing thread has signalled it.
        done.wait();
        // the sinks that go with the channel are closed before this returns, so their files are complete
        impl_->close_freed_sinks(*ch);
    }
    return impl_->succeed(true);
}

// ---------------------------------------------------------------------------------------------------
// channels

bool AudioKit::channel_get_info(Handle channel, ChannelInfo& info) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    info.freq = ref->freq;
    info.chans = ref->chans;
    info.flags = (ref->create_flags & ~live_flag_mask) | ref->live_flags.load();
    info.ctype = ref->ctype;
    info.origres = ref->origres;
    info.filename = ref->filename;
    return impl_->succeed(true);
}

namespace {
// A tempo stream has no length of its own and gives that of its source, counted before any tempo
// change. Both run at the same original rate, so the frame counts can be compared. A negative
// result means the length is not known.
std::int64_t length_of(const Channel& ch) {
    if (ch.kind == Kind::tempo) {
        const auto& t = static_cast<const TempoStream&>(ch);
        return t.source ? t.source->length_frames.load() : -1;
    }
    return ch.length_frames.load();
}
}  // namespace

std::int64_t AudioKit::channel_get_length(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1;
    std::int64_t frames = length_of(*ref.get());
    if (frames < 0) return impl_->refuse(err_not_available, -1);
    // The bytes are in the channel's own sample format. A tempo stream is always float, so 44100
    // stereo frames are 352800 bytes there, twice as many as for a 16-bit source.
    return impl_->succeed(frames * ref->bytes_per_frame());
}

double AudioKit::channel_bytes_to_seconds(Handle channel, std::int64_t bytes) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1.0;
    if (bytes < 0) return impl_->refuse(err_illegal_parameter, -1.0);
    // Uses the original rate and not the frequency attribute, so a channel played faster or slower
    // still converts the same way.
    return impl_->succeed(static_cast<double>(bytes) / ref->bytes_per_frame() / ref->freq);
}

std::int64_t AudioKit::channel_seconds_to_bytes(Handle channel, double seconds) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1;
    // NaN is not below zero, so the first test lets it through and the finite test has to catch it
    // before the cast to an integer.
    if (seconds < 0 || !std::isfinite(seconds)) return impl_->refuse(err_illegal_parameter, -1);
    // Rounds to a whole frame before multiplying, so the result falls on a frame boundary: 0.00002
    // seconds at 44100 Hz is 0.88 frames, which becomes 1 frame, or 4 bytes in 16-bit stereo.
    return impl_->succeed(static_cast<std::int64_t>(std::floor(seconds * ref->freq + 0.5)) *
                          ref->bytes_per_frame());
}

namespace {
std::int64_t position_frames(const Channel& ch) {
    std::uint32_t requested = ch.seek_requested.load(std::memory_order_acquire);
    // The two counters differ while a seek is on its way: with 3 requested and 2 applied, the
    // target is reported. A caller that reads the position right after setting it therefore gets
    // the new place and not the old one.
    if (ch.seek_applied.load(std::memory_order_acquire) != requested) return ch.seek_target.load();
    return ch.position_pub.load(std::memory_order_acquire);
}
}  // namespace

std::int64_t AudioKit::channel_get_position(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1;
    impl_->settle_clock();
    return impl_->succeed(position_frames(*ref.get()) * ref->bytes_per_frame());
}

bool AudioKit::channel_set_position(Handle channel, std::int64_t bytes) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    Channel* ch = ref.get();
    // A split stream cannot be moved by itself, and an owned channel is moved by the tempo stream
    // that pulls it. A negative position is reported as err_position even on such channels.
    if (bytes < 0 || ch->kind == Kind::split || ch->owned.load())
        return impl_->refuse(bytes < 0 ? err_position : err_not_available, false);
    std::int64_t frames = frames_of(*ch, bytes);
    std::int64_t length = length_of(*ch);
    if (ch->kind == Kind::file || ch->kind == Kind::tempo) {
        // The seek test needs the underlying file stream, which for a tempo stream is its source.
        // It asks the decoder only for streams with a reader thread of their own.
        const FileStream* fs =
            ch->kind == Kind::file ? static_cast<FileStream*>(ch) : static_cast<TempoStream*>(ch)->source;
        if (fs && fs->dedicated && fs->decoder && !fs->decoder->seekable())
            return impl_->refuse(err_not_available, false);
        // A position equal to the length is allowed, so a caller can go to the very end. With an
        // unknown length there is no upper check here.
        if (length >= 0 && frames > length) return impl_->refuse(err_position, false);
    } else if (ch->kind == Kind::silent && length >= 0 && frames > length) {
        return impl_->refuse(err_position, false);
    }
    // Stored before the counter goes up, because position_frames reads the target as soon as it
    // sees the counters differ.
    ch->seek_target.store(frames);
    // fetch_add returns the old count, so the added 1 gives this seek's own number. It travels
    // with the command, which tells this seek from a later one.
    const std::uint32_t epoch = ch->seek_requested.fetch_add(1) + 1;
    const Command c{.op = Op::seek, .ch = ch, .a = frames, .u = epoch};
    if (ch->kind != Kind::push) return queue(*impl_, c);
    impl_->submit_and_wait(c);  // what is queued is dropped before the caller pushes more
    return impl_->succeed(true);
}

int AudioKit::channel_get_device(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1;
    return impl_->succeed(0);
}

bool AudioKit::channel_play(Handle channel, bool restart) {
    ChannelRef ref = playable(*impl_, channel);
    if (!ref) return false;
    // Playing starts the device without a call to init; a later init then fails with err_already.
    if (!impl_->device_started.load()) impl_->device_started.store(true);
    // The state changes here and not when the command is carried out, so channel_is_active answers
    // correctly right after this call. Pause and stop do the same.
    ref->active.store(active_playing);
    return queue(*impl_, Command{.op = Op::play, .ch = ref.get(), .a = restart ? 1 : 0});
}

bool AudioKit::channel_pause(Handle channel) {
    ChannelRef ref = playable(*impl_, channel);
    if (!ref) return false;
    const int state = ref->active.load();
    // A stalled channel still counts as playing and can be paused; one that is stopped or already
    // paused gives err_not_playing.
    if (state != active_playing && state != active_stalled) return impl_->refuse(err_not_playing, false);
    ref->active.store(active_paused);
    return queue(*impl_, Command{Op::pause, ref.get()});
}

bool AudioKit::channel_stop(Handle channel) {
    ChannelRef ref = playable(*impl_, channel);
    if (!ref) return false;
    ref->active.store(active_stopped);
    return queue(*impl_, Command{Op::stop, ref.get()});
}

int AudioKit::channel_is_active(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return active_stopped;
    impl_->fail(err_ok);
    // For a mixer's source the pause is a flag on the source and not its active state. The mixer
    // handle is tested too because mixer_channel_remove clears the handle but leaves source_flags
    // as they are.
    if (ref->decode && (ref->source_flags.load() & mixchan_paused) && ref->mixer_handle.load() != 0)
        return active_paused;
    return ref->active.load();
}

std::uint32_t AudioKit::channel_flags(Handle channel, std::uint32_t flags, std::uint32_t mask) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return 0xFFFFFFFFu;
    // Bits outside the live flags are dropped without an error, so a mask of 0 just reads the
    // flags. With loop set, passing autofree as both flags and mask leaves loop and autofree set.
    mask &= live_flag_mask;
    std::uint32_t old = ref->live_flags.load();
    std::uint32_t now = (old & ~mask) | (flags & mask);
    // A plain atomic store with no command, unlike mixer_channel_flags, whose source entry holds
    // flags of its own.
    ref->live_flags.store(now);
    return impl_->succeed((ref->create_flags & ~live_flag_mask) | now);
}

std::int64_t AudioKit::channel_get_data(Handle channel, void* buffer, std::uint32_t length) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1;
    Channel* ch = ref.get();
    if (!free_decoder(*impl_, *ch)) return -1;
    // This value is a question and not a byte count, so it is compared as a whole before the flag
    // bits are taken off, and before the buffer test because it needs no buffer.
    if (length == data_available) return impl_->succeed(ch->buffered_frames() * ch->bytes_per_frame());
    if (!buffer) return impl_->refuse(err_illegal_parameter, -1);
    RenderRequest req;
    req.ch = ch;
    req.buffer = buffer;
    req.as_float = (length & data_float) != 0;
    // The float flag and the top bit are removed, which leaves the byte count.
    req.bytes = length & ~(data_float | 0x80000000u);
    Completion done;
    // A callback on the mixing thread renders directly, since queueing the request and waiting for
    // it would block the thread that has to serve it.
    if (impl_->on_mix_thread()) {
        impl_->serve_render(req, &done);
    } else {
        // The request and the completion are on this stack and the command only points to them;
        // the wait keeps them alive until the mixing thread is finished.
        impl_->submit(Command{.op = Op::render, .ch = ch, .ptr = &req, .done = &done});
        done.wait();
    }
    // Sets the caller's error from the result of the render, including err_ok when it worked.
    impl_->fail(done.error);
    return done.error == err_ok ? done.result : -1;
}

std::uint32_t AudioKit::channel_get_level(Handle channel) const {
    float levels[max_chans] = {};
    // The buffer has room for max_chans because read_levels is given the channel's own count. The
    // levels cover 0.02 seconds.
    if (!channel_get_level_ex(channel, levels, 0.02)) return 0xFFFFFFFFu;
    ChannelRef ref = impl_->resolve(channel);
    float l = levels[0];
    // The channel may have gone between the two lookups, so ref is tested again. A mono channel
    // gives the same level on both sides.
    float r = ref && ref->chans > 1 ? levels[1] : levels[0];
    // Full scale becomes 32768, which still fits in 16 bits; the cap at 1.0 keeps a louder level
    // from spilling into the other half. Left at 1.0 and right at 0.5 give 0x40008000.
    auto to16 = [](float v) { return static_cast<std::uint32_t>(std::lround(std::min(1.0f, v) * 32768.0f)); };
    return to16(l) | (to16(r) << 16);
}

bool AudioKit::channel_get_level_ex(Handle channel, float* levels, double seconds) const {
    ChannelRef ref = impl_->checked(channel);
    return ref && impl_->read_levels(ref->levels, ref->chans, ref->freq, levels, seconds);
}

bool AudioKit::channel_get_attribute(Handle channel, Attribute attribute, float& value) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    // The bitrate has no attribute slot and is answered before the slot lookup, which is never
    // asked about it. Channels that are not file streams report 0 and no error.
    if (attribute == Attribute::bitrate) {
        value = ref->kind == Kind::file
                    ? static_cast<float>(static_cast<FileStream*>(ref.get())->bitrate_kbps)
                    : 0.0f;
        return impl_->succeed(true);
    }
    const int i = attribute_slot(*ref.get(), attribute);
    if (i < 0) return impl_->refuse(err_illegal_type, false);
    value = ref->attrs[i].load();
    return impl_->succeed(true);
}

namespace {

// The value comes by reference because the pan is corrected and not refused: 1.5 becomes 1.0. The
// other slots are accepted or refused as given.
bool attribute_value_fits(int i, float& value) {
    if (!std::isfinite(value)) return false;
    switch (i) {
        case attr_frequency:
            return value == 0.0f || (value >= 100.0f && value <= 1'000'000.0f);
        case attr_volume:
        case attr_volume_dsp:
        case attr_push_limit:
        case attr_buffer:
            return value >= 0.0f;
        case attr_pan:
            value = std::max(-1.0f, std::min(1.0f, value));
            return true;
        default:
            return true;
    }
}

// The slot a set or slide of the attribute changes, with the value it takes (the pan held to -1..1, a
// frequency of 0 back to the channel's original rate); -1 when the channel has no such attribute or it
// does not slide (err_illegal_type), or the value is out of its range (err_illegal_parameter).
int changed_attribute(const Impl& kit, const Channel& ch, Attribute attribute, bool slide, float& value) {
    const int i = attribute_slot(ch, attribute);
    if (i < 0 || (slide && (i == attr_push_limit || i == attr_buffer || i == attr_resample_quality)))
        return kit.refuse(err_illegal_type, -1);
    if (!attribute_value_fits(i, value)) return kit.refuse(err_illegal_parameter, -1);
    if (i == attr_frequency && value == 0.0f) value = static_cast<float>(ch.freq);
    return i;
}

}  // namespace

bool AudioKit::channel_set_attribute(Handle channel, Attribute attribute, float value) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    const int i = changed_attribute(*impl_, *ref.get(), attribute, false, value);
    if (i < 0) return false;
    // Stored here as well as sent, so a read right after the call returns the new value while the
    // command is still queued.
    ref->attrs[i].store(value);
    // A set replaces a slide in progress, so the slot stops reporting one.
    ref->sliding[i].store(false);
    return queue(*impl_, Command{.op = Op::set_attr, .ch = ref.get(), .f = value, .u = std::uint32_t(i)});
}

bool AudioKit::channel_slide_attribute(Handle channel, Attribute attribute, float value, std::uint32_t ms) {
    // A slide that takes no time is a plain set. It therefore also works for the attributes that
    // changed_attribute refuses to slide, such as the push limit.
    if (ms == 0) return channel_set_attribute(channel, attribute, value);
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    const int i = changed_attribute(*impl_, *ref.get(), attribute, true, value);
    if (i < 0) return false;
    // Raised before the command is queued, so channel_is_sliding is true at once. The attribute's
    // value is not stored here; the target goes out with the command.
    ref->sliding[i].store(true);
    // The duration is counted in frames at the original rate, in 64 bits so that the product
    // cannot overflow: 500 ms at 44100 Hz is 22050 frames.
    const std::int64_t frames = static_cast<std::int64_t>(ms) * ref->freq / 1000;
    return queue(*impl_,
                 Command{.op = Op::slide, .ch = ref.get(), .a = frames, .f = value, .u = std::uint32_t(i)});
}

bool AudioKit::channel_is_sliding(Handle channel, Attribute attribute) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    int i = attr_index(attribute);
    // An attribute without a slot reads as not sliding and gives no error; the index is tested
    // first because it may be negative.
    return impl_->succeed(i >= 0 && ref->sliding[i].load());
}

bool AudioKit::channel_get_user_data(Handle channel, UserData& data) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    // The 24 bytes are kept as six words, each atomic by itself; the block as a whole is not read
    // in one step. memcpy is used because the byte array need not be aligned for a 32-bit value.
    for (int i = 0; i < 6; ++i) {
        std::int32_t v = ref->user[i].load();
        std::memcpy(data.data() + i * 4, &v, 4);
    }
    return impl_->succeed(true);
}

bool AudioKit::channel_set_user_data(Handle channel, const UserData& data) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    for (int i = 0; i < 6; ++i) {
        std::int32_t v = 0;
        std::memcpy(&v, data.data() + i * 4, 4);
        ref->user[i].store(v);
    }
    return impl_->succeed(true);
}

SyncHandle AudioKit::channel_set_sync(Handle channel, std::uint32_t type, std::int64_t param, SyncProc proc,
                                      std::uintptr_t user) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return 0;
    // With the three modifier bits taken off, what is left must equal exactly one of the kinds
    // below, so two kinds combined are refused. Mixtime and onetime go into the record;
    // sync_thread leaves nothing there.
    std::uint32_t kind = type & ~(sync_thread | sync_mixtime | sync_onetime);
    switch (kind) {
        case sync_position:
        case sync_end:
        case sync_meta:
        case sync_slide:
        case sync_stall:
        case sync_free:
        case sync_set_position:
        case sync_ogg_change:
        case sync_mixer_envelope:
        case sync_hls_segment:
            break;
        default:
            impl_->fail(err_illegal_type);
            return 0;
    }
    if (kind == sync_position && param < 0) return impl_->refuse(err_illegal_parameter, 0);
    // Taken after all the checks on the arguments, so a refused call never has a record to give
    // back.
    SyncRecord* rec = impl_->sync_pool.take();
    if (!rec) return impl_->refuse(err_memory, 0);
    // Pool records are used again, so each field is set anew here; until the command is submitted
    // no other thread works with the record.
    rec->channel = channel;
    rec->kind = kind;
    rec->mixtime = (type & sync_mixtime) != 0;
    rec->onetime = (type & sync_onetime) != 0;
    // Positions come in bytes but are kept in frames: at 4 bytes a frame, 1002 becomes 250. For
    // the other kinds the parameter is stored as given.
    rec->param = kind == sync_position ? frames_of(*ref.get(), param) : param;
    rec->proc = std::move(proc);
    rec->user = user;
    rec->removed.store(false);
    rec->next = nullptr;
    return add_record(*impl_, Op::add_sync, ref.get(), rec);
}

bool AudioKit::channel_remove_sync(Handle channel, SyncHandle sync) {
    return remove_channel_record(*impl_, channel, impl_->sync_pool, sync, Op::remove_sync);
}

DspHandle AudioKit::channel_set_dsp(Handle channel, DspProc proc, int priority) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return 0;
    if (!proc) return impl_->refuse(err_illegal_parameter, 0);
    DspRecord* rec = impl_->dsp_pool.take();
    if (!rec) return impl_->refuse(err_memory, 0);
    rec->channel = channel;
    rec->priority = priority;
    rec->proc = std::move(proc);
    rec->removed.store(false);
    rec->next = nullptr;
    return add_record(*impl_, Op::add_dsp, ref.get(), rec);
}

bool AudioKit::channel_remove_dsp(Handle channel, DspHandle dsp) {
    return remove_channel_record(*impl_, channel, impl_->dsp_pool, dsp, Op::remove_dsp);
}

std::vector<std::pair<std::string, std::string>> AudioKit::channel_get_tags(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return {};
    Channel* ch = ref.get();
    // A tempo stream has no tags of its own and answers with those of its source; the pointer can
    // be null, which the next test covers.
    if (ch->kind == Kind::tempo) ch = static_cast<TempoStream*>(ch)->source;
    if (!ch || ch->kind != Kind::file) {
        impl_->fail(err_not_available);
        return {};
    }
    auto* fs = static_cast<FileStream*>(ch);
    // Held until the returned list has been built, so the tags cannot be replaced during the copy.
    std::lock_guard<std::mutex> lock(fs->tags_mutex);
    return impl_->succeed(fs->tags_snapshot);
}

// ---------------------------------------------------------------------------------------------------
// mixers

Handle AudioKit::mixer_create(int freq, int chans, std::uint32_t flags) {
    if (const int error = format_error(freq, chans)) return impl_->refuse(error, Handle{0});
    auto m = std::make_unique<Mixer>(*impl_);
    impl_->init_channel_common(*m, freq, chans, flags);
    m->kind = Kind::mixer;
    m->ctype = ctype_mixer;
    m->nonstop = (flags & mixer_nonstop) != 0;
    m->end_when_empty = (flags & mixer_end) != 0;
    // Sized for max_chans and not for the mixer's own count, so one full block fits at whatever
    // channel count a stream may have.
    m->scratch.reset(new float[static_cast<std::size_t>(max_block) * max_chans]);
    return impl_->finish_stream(std::move(m));
}

bool AudioKit::mixer_add_channel(Handle mixer, Handle channel, std::uint32_t flags, std::int64_t start,
                                 std::int64_t length) {
    // Looked up with resolve because both handles share the one refusal below, which also covers a
    // handle that is a channel but not a mixer.
    ChannelRef mref = impl_->resolve(mixer);
    ChannelRef cref = impl_->resolve(channel);
    if (!mref || !cref || mref->kind != Kind::mixer) return impl_->refuse(err_handle, false);
    Channel* ch = cref.get();
    auto* m = static_cast<Mixer*>(mref.get());
    if (!ch->decode) return impl_->refuse(err_decode, false);
    if (ch == m || start < 0 || length < 0) return impl_->refuse(err_illegal_parameter, false);
    if (ch->owned.load() || ch->driven.load()) return impl_->refuse(err_not_available, false);
    // a mixer may not end up inside itself
    for (Handle up = m->mixer_handle.load(), guard = 0; up != 0 && guard < 64; ++guard) {
        // Follows the mixers upwards from the target. If B is already a source of A, adding A to B
        // finds A on the way up and is refused. The guard ends the walk after 64 steps, and a
        // mixer that no longer exists ends it too.
        if (up == channel) return impl_->refuse(err_illegal_parameter, false);
        ChannelRef r = impl_->resolve(up);
        up = r ? r->mixer_handle.load() : 0;
    }
    if (m->api_count.load() >= max_sources) return impl_->refuse(err_no_channel, false);
    Handle none = 0;
    // Claims the channel in one step, so when two threads add it at the same time, one gets
    // err_already. This is the last check that can fail, so the claim never has to be undone.
    if (!ch->mixer_handle.compare_exchange_strong(none, mixer)) return impl_->refuse(err_already, false);
    auto* e = new SourceEntry();
    e->ch = ch;
    e->flags = flags;
    // Start and length are bytes in the mixer's format, not the source's. For a float stereo
    // mixer, 352800 bytes at 8 a frame are 44100 frames. A length of 0 becomes -1, which means no
    // limit.
    e->delay = start / m->bytes_per_frame();
    e->length_left = length > 0 ? length / m->bytes_per_frame() : -1;
    e->matrix = default_matrix(ch->chans, m->chans, (flags & mixchan_downmix) != 0);
    e->resampler.setup(ch->chans, max_block);
    ch->source_flags.store(flags);
    m->api_count.fetch_add(1);
    // The entry belongs to the mixing side once the command is submitted, so it is complete by
    // then and not touched again here.
    return queue(*impl_, Command{.op = Op::add_source, .ch = ch, .other = m, .ptr = e});
}

bool AudioKit::mixer_channel_remove(Handle channel) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    // Reads and clears the handle in one step, so of two removals at the same time only one queues
    // the command.
    if (ref->mixer_handle.exchange(0) == 0) return impl_->refuse(err_handle, false);  // not in a mixer
    return queue(*impl_, Command{Op::remove_source, ref.get()});
}

std::uint32_t AudioKit::mixer_channel_flags(Handle channel, std::uint32_t flags, std::uint32_t mask) {
    ChannelRef ref = mixed(*impl_, channel);
    if (!ref) return 0xFFFFFFFFu;
    mask &=
        mixchan_buffer | mixchan_limit | mixchan_matrix | mixchan_paused | mixchan_downmix | stream_autofree;
    std::uint32_t old = ref->source_flags.load();
    std::uint32_t now = (old & ~mask) | (flags & mask);
    ref->source_flags.store(now);
    // The source entry got its own flags when it was added, so the new set must also be sent to
    // the mixing thread.
    impl_->submit(Command{.op = Op::source_flags, .ch = ref.get(), .u = now});
    return impl_->succeed(now);
}

Handle AudioKit::mixer_channel_get_mixer(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return 0;
    Handle m = ref->mixer_handle.load();
    impl_->fail(m ? err_ok : err_handle);
    return m;
}

bool AudioKit::mixer_channel_set_envelope(Handle channel, std::uint32_t type,
                                          std::span<const EnvelopeNode> nodes) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    Handle mh = ref->mixer_handle.load();
    // A channel in no mixer has the handle 0, and this lookup is relied on to refuse that and set
    // the error.
    ChannelRef mref = impl_->checked(mh);
    if (!mref) return false;
    // The low 16 bits name the kind of envelope and are compared exactly, so the loop and remove
    // flags have to lie above them.
    if ((type & 0xFFFF) != envelope_volume) return impl_->refuse(err_illegal_type, false);
    // The nodes are copied into a fixed array, so the count must be checked before fill runs.
    if (nodes.size() > static_cast<std::size_t>(max_envelope_nodes))
        return impl_->refuse(err_illegal_parameter, false);
    const int bpf = mref->bytes_per_frame();
    auto fill = [&](Envelope& env) {
        // An empty list gives an inactive envelope, which is how a caller switches the current one
        // off.
        env.active = !nodes.empty();
        env.count = static_cast<int>(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // Node positions are bytes in the mixer's format: at 8 bytes a frame, 80000 becomes
            // frame 10000. Negative positions are moved to 0.
            env.nodes[i].position = std::max<std::int64_t>(0, nodes[i].position / bpf);
            env.nodes[i].value = nodes[i].value;
        }
        env.pos = 0;
        env.loop = (type & envelope_loop) != 0;
        env.remove = (type & envelope_remove) != 0;
        env.end_reported = false;
    };
    // The nodes are copied into the payload during this call, so the caller's span need not
    // outlive it.
    return send_payload<EnvelopePayload>(*impl_, Command{Op::set_envelope, ref.get()},
                                         [&](EnvelopePayload& p) { fill(p.envelope); });
}

std::int64_t AudioKit::mixer_channel_get_envelope_pos(Handle channel, std::uint32_t type,
                                                      float* value) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1;
    ChannelRef mref = impl_->resolve(ref->mixer_handle.load());
    if (!mref || (type & 0xFFFF) != envelope_volume)
        return impl_->refuse(mref ? err_illegal_type : err_handle, -1);
    std::int64_t pos = ref->env_pos_pub.load();
    // A negative published position means there is no envelope position to report.
    if (pos < 0) return impl_->refuse(err_not_available, -1);
    if (value) *value = ref->env_value_pub.load();
    return impl_->succeed(pos * mref->bytes_per_frame());
}

bool AudioKit::mixer_channel_set_matrix(Handle channel, const float* matrix) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    ChannelRef mref = impl_->checked(ref->mixer_handle.load());
    if (!mref) return false;
    if (!matrix) return impl_->refuse(err_illegal_parameter, false);
    auto fill = [&](Matrix& mx) {
        mx.in = ref->chans;
        mx.out = mref->chans;
        mx.identity = false;
        // The caller must supply one float for each pair of output and input, in rows by output:
        // entry o * in + i is how much of input i goes to output o. A stereo source in a mono
        // mixer needs two values.
        std::memcpy(mx.m, matrix, sizeof(float) * static_cast<std::size_t>(mx.in * mx.out));
        // Only a square matrix can be the identity, and the comparison is exact: 1, 0, 0, 1 counts
        // for stereo, while 0.999 in place of a 1 does not.
        if (mx.in == mx.out) {
            bool id = true;
            for (int o = 0; o < mx.out; ++o)
                for (int i = 0; i < mx.in; ++i) id = id && mx.m[o * mx.in + i] == (o == i ? 1.0f : 0.0f);
            mx.identity = id;
        }
    };
    return send_payload<MatrixPayload>(*impl_, Command{Op::set_matrix, ref.get()},
                                       [&](MatrixPayload& p) { fill(p.matrix); });
}

bool AudioKit::mixer_channel_get_level_ex(Handle channel, float* levels, double seconds) const {
    ChannelRef ref = mixed(*impl_, channel);
    return ref && impl_->read_levels(ref->mix_levels, ref->chans, ref->freq, levels, seconds);
}

std::int64_t AudioKit::mixer_channel_get_position(Handle channel) const {
    ChannelRef ref = mixed(*impl_, channel);
    if (!ref) return -1;
    return impl_->succeed(position_frames(*ref.get()) * ref->bytes_per_frame());
}

// ---------------------------------------------------------------------------------------------------
// split and tempo streams

Handle AudioKit::split_create(Handle source, std::uint32_t flags, const int* chanmap) {
    ChannelRef ref = impl_->checked(source);
    if (!ref) return 0;
    Channel* src = ref.get();
    if (!free_decoder(*impl_, *src)) return 0;
    auto sp = std::make_unique<SplitStream>(*impl_);
    int count = 0;
    int map[max_chans];
    if (chanmap) {
        // The map ends at the first negative entry or after max_chans entries, so a full map needs
        // no end mark. The entries 1, 0, -1 swap a stereo pair, and a source channel may be listed
        // more than once.
        while (count < max_chans && chanmap[count] >= 0) {
            if (chanmap[count] >= src->chans) return impl_->refuse(err_illegal_parameter, 0);
            map[count] = chanmap[count];
            ++count;
        }
    }
    // With no map, or one that starts with a negative entry, the split takes all the source's
    // channels in order.
    if (count == 0) {
        count = src->chans;
        for (int c = 0; c < count; ++c) map[c] = c;
    }
    // The sample format follows the source, whatever the caller's flags say about float.
    std::uint32_t own = (flags & ~stream_float) | (src->float_samples ? stream_float : 0u);
    impl_->init_channel_common(*sp, src->freq, count, own);
    sp->kind = Kind::split;
    sp->ctype = ctype_split;
    sp->map_count = count;
    for (int c = 0; c < count; ++c) sp->map[c] = map[c];
    sp->source_handle.store(source);
    auto* buffer = new SplitBuffer();
    buffer->chans = src->chans;
    // Two seconds of the source, but never less than two of the largest blocks, which matters at
    // low rates. The buffer holds the source's channels, not the mapped ones.
    buffer->capacity = std::max(src->freq * 2, max_block * 2);
    buffer->data.reset(new float[static_cast<std::size_t>(buffer->capacity) * buffer->chans]);
    buffer->pull.reset(new float[static_cast<std::size_t>(max_block) * buffer->chans]);
    // Kept for the command below because sp is empty once it has been moved.
    SplitStream* raw = sp.get();
    Handle h = impl_->finish_stream(std::move(sp));
    if (h == 0) {
        // No command has gone out yet, so the buffer is still owned here and has to be deleted.
        delete buffer;
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(impl_->api_mutex);
        impl_->split_lists.emplace(source, h);
    }
    impl_->submit(Command{.op = Op::split_add, .ch = raw, .other = src, .ptr = buffer});
    return impl_->succeed(h);
}

std::vector<Handle> AudioKit::split_get_splits(Handle source) const {
    ChannelRef ref = impl_->checked(source);
    if (!ref) return {};
    std::vector<Handle> result;
    std::lock_guard<std::mutex> lock(impl_->api_mutex);
    auto range = impl_->split_lists.equal_range(source);
    for (auto it = range.first; it != range.second;) {
        // The list is tidied only when it is read: entries whose split no longer exists are erased
        // on the way. erase returns the next entry, so the iterator is not advanced in that
        // branch.
        if (impl_->resolve(it->second)) {
            result.push_back(it->second);
            ++it;
        } else {
            it = impl_->split_lists.erase(it);
        }
    }
    return impl_->succeed(result);
}

bool AudioKit::split_reset(Handle split_or_source) {
    ChannelRef ref = impl_->checked(split_or_source);
    if (!ref) return false;
    return queue(*impl_, Command{Op::split_reset, ref.get()});
}

Handle AudioKit::tempo_create(Handle source, std::uint32_t flags) {
    ChannelRef ref = impl_->checked(source);
    if (!ref) return 0;
    Channel* src = ref.get();
    if (!src->decode) return impl_->refuse(err_decode, 0);
    // Only a file stream without a reader thread of its own can be a tempo source, which leaves
    // out network streams.
    if (src->kind != Kind::file || static_cast<FileStream*>(src)->dedicated)
        return impl_->refuse(err_not_file, 0);
    if (src->mixer_handle.load() != 0 || src->driven.load()) return impl_->refuse(err_not_available, 0);
    // Claims the source in one step, so it cannot get two tempo streams. From here on every
    // failure has to give the claim back, or the source could no longer be used.
    if (src->owned.exchange(true)) return impl_->refuse(err_already, 0);
    auto* fs = static_cast<FileStream*>(src);
    auto ts = std::make_unique<TempoStream>(*impl_);
    // Output is always float, whatever the source holds. tempo_free_source is taken out of the
    // channel's flags and kept in free_source instead.
    impl_->init_channel_common(*ts, src->freq, src->chans, (flags & ~tempo_free_source) | stream_float);
    ts->kind = Kind::tempo;
    ts->ctype = ctype_tempo;
    ts->filename = src->filename;
    ts->source = fs;
    ts->free_source = (flags & tempo_free_source) != 0;
    ts->tempo_source.store(source);
    // SoundTouch must know the rate and the channel count before it is given any samples.
    ts->touch->setSampleRate(static_cast<unsigned>(src->freq));
    ts->touch->setChannels(static_cast<unsigned>(src->chans));
    ts->scratch.reset(new float[static_cast<std::size_t>(max_block) * src->chans]);
    ts->allocate_ring();
    // the tempo stream continues from where the source is
    std::int64_t at = position_frames(*src);
    // The wanted, internal and published positions start at the same frame, so a tempo stream made
    // from a source at frame 44100 reports that place and not 0.
    ts->want_frame.store(at);
    ts->want_gen.store(1);
    ts->pos = at;
    ts->position_pub.store(at);
    fs->extra_data_signal.store(&impl_->decode_wake);
    fs->owner_tempo.store(ts.get());  // before the mixing thread can see the tempo stream
    if (!impl_->register_producer(ts.get())) {
        src->owned.store(false);
        impl_->fail(err_no_channel);
        return 0;
    }
    TempoStream* raw = ts.get();
    Handle h = impl_->publish(raw);
    if (h == 0) {
        // Unregistered before ts is destroyed on return, so that the producers hold no pointer to
        // it.
        impl_->unregister_producer(raw);
        src->owned.store(false);
        impl_->fail(err_no_channel);
        return 0;
    }
    ts.release();
    return impl_->succeed(h);
}

Handle AudioKit::tempo_get_source(Handle tempo) const {
    ChannelRef ref = impl_->resolve(tempo);
    if (!ref || ref->kind != Kind::tempo) return impl_->refuse(err_handle, 0);
    return impl_->succeed(ref->tempo_source.load());
}

// ---------------------------------------------------------------------------------------------------
// sinks

SinkHandle AudioKit::sink_attach(Handle channel, PcmSink* sink, std::uint32_t flags) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return 0;
    if (!sink) return impl_->refuse(err_illegal_parameter, 0);
    if (ref->sink_count.load() >= max_sinks_per_channel) return impl_->refuse(err_no_channel, 0);
    SinkSlot* slot = impl_->sink_pool.take();
    if (!slot) return impl_->refuse(err_memory, 0);
    slot->channel.store(channel);
    slot->sink = sink;
    slot->autoclose = (flags & sink_autoclose) != 0;
    slot->paused.store((flags & sink_start_paused) != 0);
    slot->failed.store(false);
    slot->attached.store(false);
    // Ties the open state to the slot's current serial, the number that sink_detach later hands to
    // try_close.
    slot->open_serial.store(slot->serial.load());
    slot->frames.store(0);
    slot->chans = ref->chans;
    slot->next = nullptr;
    PcmFormat format;
    format.sample_rate = ref->freq;
    format.channels = ref->chans;
    bool opened = false;
    try {
        // The sink is opened on the calling thread before the mixing thread knows of the slot, so
        // no audio can reach a sink that is not open. An exception from it counts as a failure to
        // open.
        opened = sink->open(format);
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        // No command has been sent yet, so the slot can go straight back to the pool.
        impl_->sink_pool.give_back(slot);
        impl_->fail(err_create);
        return 0;
    }
    // Raised before the command goes out, because channel_free reads this count to decide whether
    // it must wait for sinks to close.
    ref->sink_count.fetch_add(1);
    return add_record(*impl_, Op::attach_sink, ref.get(), slot);
}

bool AudioKit::sink_set_paused(SinkHandle sink, bool paused) {
    SinkSlot* slot = impl_->sink_pool.find(sink);
    if (!slot || !slot->is_open()) return impl_->refuse(err_handle, false);
    slot->paused.store(paused);
    return impl_->succeed(true);
}

int AudioKit::sink_is_active(SinkHandle sink) const {
    SinkSlot* slot = impl_->sink_pool.find(sink);
    // A sink whose channel is gone, or that has failed, reads as none. An unknown handle is an
    // ordinary answer here and not an error.
    if (!slot || !slot->is_open() || slot->failed.load() || !impl_->resolve(slot->channel.load()))
        return impl_->succeed(sink_none);
    return impl_->succeed(slot->paused.load() ? sink_paused : sink_running);
}

std::int64_t AudioKit::sink_get_count(SinkHandle sink) const {
    SinkSlot* slot = impl_->checked_sink(sink);
    if (!slot) return -1;
    // Sinks are counted in float samples, whatever the channel's own format: 1000 stereo frames
    // are 8000 bytes.
    return impl_->succeed(slot->frames.load() * slot->chans * static_cast<std::int64_t>(sizeof(float)));
}

Handle AudioKit::sink_get_channel(SinkHandle sink) const {
    SinkSlot* slot = impl_->checked_sink(sink);
    if (!slot) return 0;
    return impl_->succeed(slot->channel.load());
}

bool AudioKit::sink_detach(SinkHandle sink) {
    SinkSlot* slot = impl_->checked_sink(sink);
    if (!slot) return false;
    {
        ChannelRef ref = impl_->resolve(slot->channel.load());
        // Waits until the mixing thread has let go of the slot, so the sink is not written to
        // while it is being closed. If the channel is already gone there is nothing to detach
        // from, and the close goes ahead.
        if (ref) impl_->submit_and_wait(Command{.op = Op::detach_sink, .ch = ref.get(), .ptr = slot});
    }
    // channel_free may be closing the same sink on another thread. try_close lets one of them
    // through; the other gets err_handle and leaves both sink and slot alone.
    if (!slot->try_close(slot->serial.load())) return impl_->refuse(err_handle, false);
    bool result = false;
    try {
        result = slot->sink->close();
    } catch (...) {
        // An exception from the sink counts as a failed close, and the slot still goes back to the
        // pool below. A false result at this point means the close failed, not that the sink is
        // still attached.
        result = false;
    }
    impl_->sink_pool.give_back(slot);
    return impl_->succeed(result);
}

int AudioKit::channel_sink_count(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return 0;
    return impl_->succeed(ref->sink_count.load());
}

}  // namespace vorna::audio
