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

bool valid_format(int freq, int chans) {
    return freq >= 1000 && freq <= 768000 && chans >= 1 && chans <= max_chans;
}

std::int64_t frames_of(const Channel& ch, std::int64_t bytes) { return bytes / ch.bytes_per_frame(); }

// Hands a filled payload to the mixing thread: carried out at once from a copy on the stack when the
// caller is the mixing thread (a mixtime sync), else as a new payload the mixing thread disposes of.
template <class Payload, class Fill>
void send_payload(Impl& kit, Command c, Fill fill) {
    if (kit.on_mix_thread()) {
        Payload local;
        fill(local);
        c.ptr = &local;
        c.a = 1;
        kit.apply(c);
    } else {
        auto* p = new Payload();
        fill(*p);
        c.ptr = p;
        kit.submit(c);
    }
}

// Marks a sync or DSP of the channel removed and has the mixing thread sweep it; err_handle when the
// channel or the record of that channel is not there (or was removed before).
template <class Record>
bool remove_channel_record(Impl& kit, Handle channel, Pool<Record>& pool, std::uint32_t id, Op op) {
    ChannelRef ref = kit.checked(channel);
    if (!ref) return false;
    Record* rec = pool.find(id);
    if (!rec || rec->channel != channel || rec->removed.load()) {
        kit.fail(err_handle);
        return false;
    }
    rec->removed.store(true);
    Command c{op};
    c.ch = ref.get();
    kit.submit(c);
    kit.fail(err_ok);
    return true;
}

}  // namespace

AudioKit::AudioKit(KitOptions options) : impl_(std::make_unique<Impl>(options)) {}
AudioKit::~AudioKit() = default;

int AudioKit::last_error() { return current_thread_error(); }

// ---------------------------------------------------------------------------------------------------
// set-up

bool AudioKit::init(int device, int freq) {
    if (device != 0) {
        impl_->fail(err_device);
        return false;
    }
    if (freq < 1000 || freq > 768000) {
        impl_->fail(err_frequency);
        return false;
    }
    if (impl_->device_started.exchange(true)) {
        impl_->fail(err_already);
        return false;
    }
    impl_->null_rate.store(freq);
    impl_->fail(err_ok);
    return true;
}

bool AudioKit::set_device(int device) {
    if (device != 0) {
        impl_->fail(err_device);
        return false;
    }
    if (!impl_->device_started.load()) {
        impl_->fail(err_init);
        return false;
    }
    impl_->fail(err_ok);
    return true;
}

int AudioKit::get_device() const {
    if (!impl_->device_started.load()) {
        impl_->fail(err_init);
        return -1;
    }
    impl_->fail(err_ok);
    return 0;
}

bool AudioKit::free_devices() {
    impl_->shutdown_devices();
    impl_->free_all_channels();
    impl_->device_started.store(false);
    impl_->fail(err_ok);
    return true;
}

bool AudioKit::set_config(ConfigOption option, int value) {
    if (option == ConfigOption::handles) {
        impl_->fail(err_illegal_type);
        return false;
    }
    std::lock_guard<std::mutex> lock(impl_->config_mutex);
    impl_->config[static_cast<std::uint32_t>(option)] = value;
    impl_->fail(err_ok);
    return true;
}

int AudioKit::get_config(ConfigOption option) const {
    impl_->fail(err_ok);
    if (option == ConfigOption::handles) return impl_->live_channels.load();
    std::lock_guard<std::mutex> lock(impl_->config_mutex);
    auto it = impl_->config.find(static_cast<std::uint32_t>(option));
    return it == impl_->config.end() ? 0 : it->second;
}

bool AudioKit::set_config_text(ConfigOption option, const std::string& value) {
    if (option != ConfigOption::net_agent) {
        impl_->fail(err_illegal_type);
        return false;
    }
    std::lock_guard<std::mutex> lock(impl_->config_mutex);
    impl_->agent = value;
    impl_->fail(err_ok);
    return true;
}

std::string AudioKit::get_config_text(ConfigOption option) const {
    if (option != ConfigOption::net_agent) {
        impl_->fail(err_illegal_type);
        return {};
    }
    std::lock_guard<std::mutex> lock(impl_->config_mutex);
    impl_->fail(err_ok);
    return impl_->agent;
}

std::vector<DecoderFormat> AudioKit::formats() { return decoder_formats(); }

std::string AudioKit::version_text() { return "Vorna audio kit 1.0 (FFmpeg, PortAudio, SoundTouch)"; }

bool AudioKit::advance(double seconds) {
    return advance_frames(static_cast<std::int64_t>(std::llround(seconds * impl_->null_rate.load())));
}

bool AudioKit::advance_frames(std::int64_t frames) {
    if (impl_->options.null_clock != NullClock::offline) {
        impl_->fail(err_not_available);
        return false;
    }
    if (frames < 0) {
        impl_->fail(err_illegal_parameter);
        return false;
    }
    Command c{Op::advance};
    c.a = frames;
    impl_->submit_and_wait(c);
    impl_->fail(err_ok);
    return true;
}

int AudioKit::device_rate() const { return impl_->null_rate.load(); }

void AudioKit::flush_syncs() {
    if (impl_->on_mix_thread()) return;
    impl_->submit_and_wait(Command{Op::barrier});
    impl_->relay_flush_and_wait();
}

// ---------------------------------------------------------------------------------------------------
// streams

void Impl::init_channel_common(Channel& ch, int f, int c, std::uint32_t flags) {
    ch.freq = f;
    ch.chans = c;
    ch.create_flags = flags;
    ch.decode = (flags & stream_decode) != 0;
    ch.float_samples = (flags & stream_float) != 0;
    ch.live_flags.store(flags & live_flag_mask);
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
    Handle h = publish(ch.get());
    if (h == 0) {
        fail(err_no_channel);
        return 0;
    }
    ch.release();
    fail(err_ok);
    return h;
}

Handle Impl::open_file_stream(const DecoderInput& input, std::uint32_t flags, const std::string& name) {
    AudioError error = err_ok;
    std::string detail;
    std::unique_ptr<Decoder> dec = Decoder::open(input, network_options(), error, detail);
    if (!dec) {
        if (error == err_protocol && name.rfind("https:", 0) == 0) error = err_ssl;
        log_failure("cannot open", name, error, detail);
        fail(error);
        return 0;
    }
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
    fs->decoder = std::move(dec);
    if (fs->dedicated) {
        fs->producer_signal = &fs->own_signal;
        FileStream* raw = fs.get();
        fs->reader = std::thread([raw] { guarded("audio stream reader", [&] { raw->read_loop(); }); });
    } else if (!register_producer(fs.get())) {
        fail(err_no_channel);
        return 0;
    }
    Handle h = publish(fs.get());
    if (h == 0) {
        unregister_producer(fs.get());
        fail(err_no_channel);
        return 0;
    }
    fs.release();
    fail(err_ok);
    return h;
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
    AudioError error = err_ok;
    std::string detail;
    std::unique_ptr<Decoder> dec = Decoder::open(in, impl_->network_options(), error, detail);
    if (!dec) {
        impl_->log_failure("cannot open", path, error, detail);
        impl_->fail(error);
        return false;
    }
    if (flags & stream_prescan) dec->prescan();
    header = FileHeader{};
    header.freq = dec->rate();
    header.chans = dec->channels();
    header.ctype = dec->channel_type();
    header.origres = dec->bits();
    header.bitrate_kbps = dec->bitrate_kbps();
    header.frames = dec->length();
    impl_->fail(err_ok);
    return true;
}

Handle AudioKit::stream_create_memory(std::vector<std::uint8_t> data, std::uint32_t flags) {
    DecoderInput in;
    in.kind = DecoderInput::Kind::memory;
    in.memory = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
    return impl_->open_file_stream(in, flags, std::string());
}

Handle AudioKit::stream_create_url(const std::string& url, std::uint32_t flags) {
    DecoderInput in;
    in.kind = DecoderInput::Kind::url;
    in.location = url;
    return impl_->open_file_stream(in, flags, url);
}

Handle AudioKit::stream_create_file_user(FileProcs procs, std::uint32_t flags) {
    if (!procs.read) {
        impl_->fail(err_illegal_parameter);
        return 0;
    }
    DecoderInput in;
    in.kind = DecoderInput::Kind::procs;
    in.procs = std::move(procs);
    return impl_->open_file_stream(in, flags, std::string());
}

Handle AudioKit::stream_create_push(int freq, int chans, std::uint32_t flags) {
    if (!valid_format(freq, chans)) {
        impl_->fail(chans < 1 || chans > max_chans ? err_format : err_frequency);
        return 0;
    }
    auto p = std::make_unique<PushStream>(*impl_);
    impl_->init_channel_common(*p, freq, chans, flags);
    p->kind = Kind::push;
    p->ring.reset_capacity(static_cast<std::size_t>(freq) * chans * 4);  // four seconds
    return impl_->finish_stream(std::move(p));
}

Handle AudioKit::stream_create_proc(int freq, int chans, std::uint32_t flags, StreamProc proc) {
    if (!valid_format(freq, chans)) {
        impl_->fail(chans < 1 || chans > max_chans ? err_format : err_frequency);
        return 0;
    }
    if (!proc) {
        impl_->fail(err_illegal_parameter);
        return 0;
    }
    auto p = std::make_unique<ProcStream>(*impl_);
    impl_->init_channel_common(*p, freq, chans, flags);
    p->kind = Kind::proc;
    p->proc = std::move(proc);
    p->scratch.reset(new std::uint8_t[static_cast<std::size_t>(max_block) * max_chans * 4]);
    return impl_->finish_stream(std::move(p));
}

Handle AudioKit::stream_create_silent(int freq, int chans, std::uint32_t flags, double seconds) {
    if (!valid_format(freq, chans)) {
        impl_->fail(chans < 1 || chans > max_chans ? err_format : err_frequency);
        return 0;
    }
    auto s = std::make_unique<SilentStream>(*impl_);
    impl_->init_channel_common(*s, freq, chans, flags);
    s->kind = Kind::silent;
    s->total = seconds > 0 ? static_cast<std::int64_t>(std::llround(seconds * freq)) : -1;
    s->length_frames.store(s->total);
    return impl_->finish_stream(std::move(s));
}

std::int64_t AudioKit::stream_put_data(Handle stream, const void* data, std::uint32_t length) {
    ChannelRef ref = impl_->checked(stream);
    if (!ref) return -1;
    if (ref->kind != Kind::push) {
        impl_->fail(err_not_available);
        return -1;
    }
    auto* p = static_cast<PushStream*>(ref.get());
    const std::uint32_t bytes = length & ~push_end;
    const int bps = p->float_samples ? 4 : 2;
    const std::size_t samples = (bytes / static_cast<std::uint32_t>(bps * p->chans)) * p->chans;
    if (samples > 0 && !data) {
        impl_->fail(err_illegal_parameter);
        return -1;
    }
    while (p->producer_lock.test_and_set(std::memory_order_acquire)) {
    }
    std::int64_t result = -1;
    const float limit_bytes = p->attrs[attr_push_limit].load();
    const std::size_t queued = p->ring.available();
    if (limit_bytes > 0 && static_cast<double>((queued + samples) * bps) > limit_bytes) {
        impl_->fail(err_memory);
    } else if (samples > p->ring.free_space()) {
        impl_->fail(err_memory);
    } else {
        if (p->float_samples) {
            p->ring.write(static_cast<const float*>(data), samples);
        } else {
            const auto* s = static_cast<const std::int16_t*>(data);
            float conv[1024];
            for (std::size_t done = 0; done < samples;) {
                std::size_t n = std::min<std::size_t>(1024, samples - done);
                for (std::size_t i = 0; i < n; ++i) conv[i] = s[done + i] / 32768.0f;
                p->ring.write(conv, n);
                done += n;
            }
        }
        if (length & push_end) p->end_marked.store(true, std::memory_order_release);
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
    if (!impl_->release_handle(ch)) {
        impl_->fail(err_handle);
        return false;
    }
    Command c{Op::free};
    c.ch = ch;
    bool wait = ch->sink_count.load() > 0 && !impl_->on_mix_thread();
    Completion done;
    if (wait) c.done = &done;
    impl_->submit(c);
    if (wait) {
        done.wait();
        // the sinks that go with the channel are closed before this returns, so their files are complete
        impl_->close_freed_sinks(*ch);
    }
    impl_->fail(err_ok);
    return true;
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
    impl_->fail(err_ok);
    return true;
}

namespace {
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
    if (frames < 0) {
        impl_->fail(err_not_available);
        return -1;
    }
    impl_->fail(err_ok);
    return frames * ref->bytes_per_frame();
}

double AudioKit::channel_bytes_to_seconds(Handle channel, std::int64_t bytes) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1.0;
    if (bytes < 0) {
        impl_->fail(err_illegal_parameter);
        return -1.0;
    }
    impl_->fail(err_ok);
    return static_cast<double>(bytes) / ref->bytes_per_frame() / ref->freq;
}

std::int64_t AudioKit::channel_seconds_to_bytes(Handle channel, double seconds) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1;
    if (seconds < 0 || !std::isfinite(seconds)) {
        impl_->fail(err_illegal_parameter);
        return -1;
    }
    impl_->fail(err_ok);
    return static_cast<std::int64_t>(std::floor(seconds * ref->freq + 0.5)) * ref->bytes_per_frame();
}

namespace {
std::int64_t position_frames(const Channel& ch) {
    std::uint32_t requested = ch.seek_requested.load(std::memory_order_acquire);
    if (ch.seek_applied.load(std::memory_order_acquire) != requested) return ch.seek_target.load();
    return ch.position_pub.load(std::memory_order_acquire);
}
}  // namespace

std::int64_t AudioKit::channel_get_position(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1;
    impl_->settle_clock();
    impl_->fail(err_ok);
    return position_frames(*ref.get()) * ref->bytes_per_frame();
}

bool AudioKit::channel_set_position(Handle channel, std::int64_t bytes) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    Channel* ch = ref.get();
    if (bytes < 0 || ch->kind == Kind::split || ch->owned.load()) {
        impl_->fail(bytes < 0 ? err_position : err_not_available);
        return false;
    }
    std::int64_t frames = frames_of(*ch, bytes);
    std::int64_t length = length_of(*ch);
    if (ch->kind == Kind::file || ch->kind == Kind::tempo) {
        auto* rs = static_cast<RingStream*>(ch);
        const FileStream* fs =
            ch->kind == Kind::file ? static_cast<FileStream*>(ch) : static_cast<TempoStream*>(ch)->source;
        if (fs && fs->dedicated && fs->decoder && !fs->decoder->seekable()) {
            impl_->fail(err_not_available);
            return false;
        }
        (void)rs;
        if (length >= 0 && frames > length) {
            impl_->fail(err_position);
            return false;
        }
    } else if (ch->kind == Kind::silent && length >= 0 && frames > length) {
        impl_->fail(err_position);
        return false;
    }
    ch->seek_target.store(frames);
    std::uint32_t epoch = ch->seek_requested.fetch_add(1) + 1;
    Command c{Op::seek};
    c.ch = ch;
    c.a = frames;
    c.u = epoch;
    if (ch->kind == Kind::push) {
        impl_->submit_and_wait(c);  // what is queued is dropped before the caller pushes more
    } else {
        impl_->submit(c);
    }
    impl_->fail(err_ok);
    return true;
}

int AudioKit::channel_get_device(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1;
    impl_->fail(err_ok);
    return 0;
}

bool AudioKit::channel_play(Handle channel, bool restart) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    if (ref->decode) {
        impl_->fail(err_decode);
        return false;
    }
    if (!impl_->device_started.load()) impl_->device_started.store(true);
    ref->active.store(active_playing);
    Command c{Op::play};
    c.ch = ref.get();
    c.a = restart ? 1 : 0;
    impl_->submit(c);
    impl_->fail(err_ok);
    return true;
}

bool AudioKit::channel_pause(Handle channel) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    if (ref->decode) {
        impl_->fail(err_decode);
        return false;
    }
    int state = ref->active.load();
    if (state != active_playing && state != active_stalled) {
        impl_->fail(err_not_playing);
        return false;
    }
    ref->active.store(active_paused);
    Command c{Op::pause};
    c.ch = ref.get();
    impl_->submit(c);
    impl_->fail(err_ok);
    return true;
}

bool AudioKit::channel_stop(Handle channel) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    if (ref->decode) {
        impl_->fail(err_decode);
        return false;
    }
    ref->active.store(active_stopped);
    Command c{Op::stop};
    c.ch = ref.get();
    impl_->submit(c);
    impl_->fail(err_ok);
    return true;
}

int AudioKit::channel_is_active(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return active_stopped;
    impl_->fail(err_ok);
    if (ref->decode && (ref->source_flags.load() & mixchan_paused) && ref->mixer_handle.load() != 0)
        return active_paused;
    return ref->active.load();
}

std::uint32_t AudioKit::channel_flags(Handle channel, std::uint32_t flags, std::uint32_t mask) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return 0xFFFFFFFFu;
    mask &= live_flag_mask;
    std::uint32_t old = ref->live_flags.load();
    std::uint32_t now = (old & ~mask) | (flags & mask);
    ref->live_flags.store(now);
    impl_->fail(err_ok);
    return (ref->create_flags & ~live_flag_mask) | now;
}

std::int64_t AudioKit::channel_get_data(Handle channel, void* buffer, std::uint32_t length) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1;
    Channel* ch = ref.get();
    if (!ch->decode) {
        impl_->fail(err_decode);
        return -1;
    }
    if (ch->mixer_handle.load() != 0 || ch->driven.load() || ch->owned.load()) {
        impl_->fail(err_not_available);
        return -1;
    }
    if (length == data_available) {
        impl_->fail(err_ok);
        return ch->buffered_frames() * ch->bytes_per_frame();
    }
    if (!buffer) {
        impl_->fail(err_illegal_parameter);
        return -1;
    }
    RenderRequest req;
    req.ch = ch;
    req.buffer = buffer;
    req.as_float = (length & data_float) != 0;
    req.bytes = length & ~(data_float | 0x80000000u);
    Command c{Op::render};
    c.ch = ch;
    c.ptr = &req;
    Completion done;
    c.done = &done;
    if (impl_->on_mix_thread()) {
        impl_->serve_render(req, &done);
    } else {
        impl_->submit(c);
        done.wait();
    }
    impl_->fail(done.error);
    return done.error == err_ok ? done.result : -1;
}

std::uint32_t AudioKit::channel_get_level(Handle channel) const {
    float levels[max_chans] = {};
    if (!channel_get_level_ex(channel, levels, 0.02)) return 0xFFFFFFFFu;
    ChannelRef ref = impl_->resolve(channel);
    float l = levels[0];
    float r = ref && ref->chans > 1 ? levels[1] : levels[0];
    auto to16 = [](float v) { return static_cast<std::uint32_t>(std::lround(std::min(1.0f, v) * 32768.0f)); };
    return to16(l) | (to16(r) << 16);
}

bool AudioKit::channel_get_level_ex(Handle channel, float* levels, double seconds) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    if (!levels || seconds <= 0 || seconds > 1.0) {
        impl_->fail(err_illegal_parameter);
        return false;
    }
    ref->levels.read(levels, ref->chans, static_cast<std::int64_t>(std::ceil(seconds * ref->freq)));
    impl_->fail(err_ok);
    return true;
}

bool AudioKit::channel_get_attribute(Handle channel, Attribute attribute, float& value) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    if (attribute == Attribute::bitrate) {
        value = ref->kind == Kind::file
                    ? static_cast<float>(static_cast<FileStream*>(ref.get())->bitrate_kbps)
                    : 0.0f;
        impl_->fail(err_ok);
        return true;
    }
    int i = attr_index(attribute);
    bool tempo_attr = i == attr_tempo || i == attr_tempo_pitch || i == attr_tempo_frequency;
    if (i < 0 || (tempo_attr && ref->kind != Kind::tempo) ||
        (i == attr_push_limit && ref->kind != Kind::push)) {
        impl_->fail(err_illegal_type);
        return false;
    }
    value = ref->attrs[i].load();
    impl_->fail(err_ok);
    return true;
}

namespace {
bool check_attribute_value(int i, float& value) {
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
}  // namespace

bool AudioKit::channel_set_attribute(Handle channel, Attribute attribute, float value) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    int i = attr_index(attribute);
    bool tempo_attr = i == attr_tempo || i == attr_tempo_pitch || i == attr_tempo_frequency;
    if (i < 0 || (tempo_attr && ref->kind != Kind::tempo) ||
        (i == attr_push_limit && ref->kind != Kind::push)) {
        impl_->fail(err_illegal_type);
        return false;
    }
    if (!check_attribute_value(i, value)) {
        impl_->fail(err_illegal_parameter);
        return false;
    }
    if (i == attr_frequency && value == 0.0f)
        value = static_cast<float>(ref->freq);  // back to the original rate
    ref->attrs[i].store(value);
    ref->sliding[i].store(false);
    Command c{Op::set_attr};
    c.ch = ref.get();
    c.u = static_cast<std::uint32_t>(i);
    c.f = value;
    impl_->submit(c);
    impl_->fail(err_ok);
    return true;
}

bool AudioKit::channel_slide_attribute(Handle channel, Attribute attribute, float value, std::uint32_t ms) {
    if (ms == 0) return channel_set_attribute(channel, attribute, value);
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    int i = attr_index(attribute);
    if (i < 0 || i == attr_push_limit || i == attr_buffer || i == attr_resample_quality ||
        ((i == attr_tempo || i == attr_tempo_pitch || i == attr_tempo_frequency) &&
         ref->kind != Kind::tempo)) {
        impl_->fail(err_illegal_type);
        return false;
    }
    if (!check_attribute_value(i, value)) {
        impl_->fail(err_illegal_parameter);
        return false;
    }
    if (i == attr_frequency && value == 0.0f) value = static_cast<float>(ref->freq);
    ref->sliding[i].store(true);
    Command c{Op::slide};
    c.ch = ref.get();
    c.u = static_cast<std::uint32_t>(i);
    c.f = value;
    c.a = static_cast<std::int64_t>(ms) * ref->freq / 1000;
    impl_->submit(c);
    impl_->fail(err_ok);
    return true;
}

bool AudioKit::channel_is_sliding(Handle channel, Attribute attribute) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    int i = attr_index(attribute);
    impl_->fail(err_ok);
    return i >= 0 && ref->sliding[i].load();
}

bool AudioKit::channel_get_user_data(Handle channel, UserData& data) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    for (int i = 0; i < 6; ++i) {
        std::int32_t v = ref->user[i].load();
        std::memcpy(data.data() + i * 4, &v, 4);
    }
    impl_->fail(err_ok);
    return true;
}

bool AudioKit::channel_set_user_data(Handle channel, const UserData& data) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    for (int i = 0; i < 6; ++i) {
        std::int32_t v = 0;
        std::memcpy(&v, data.data() + i * 4, 4);
        ref->user[i].store(v);
    }
    impl_->fail(err_ok);
    return true;
}

SyncHandle AudioKit::channel_set_sync(Handle channel, std::uint32_t type, std::int64_t param, SyncProc proc,
                                      std::uintptr_t user) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return 0;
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
    if (kind == sync_position && param < 0) {
        impl_->fail(err_illegal_parameter);
        return 0;
    }
    SyncRecord* rec = impl_->sync_pool.take();
    if (!rec) {
        impl_->fail(err_memory);
        return 0;
    }
    rec->channel = channel;
    rec->kind = kind;
    rec->mixtime = (type & sync_mixtime) != 0;
    rec->onetime = (type & sync_onetime) != 0;
    rec->param = kind == sync_position ? frames_of(*ref.get(), param) : param;
    rec->proc = std::move(proc);
    rec->user = user;
    rec->removed.store(false);
    rec->next = nullptr;
    Command c{Op::add_sync};
    c.ch = ref.get();
    c.ptr = rec;
    SyncHandle h = rec->handle;
    impl_->submit(c);
    impl_->fail(err_ok);
    return h;
}

bool AudioKit::channel_remove_sync(Handle channel, SyncHandle sync) {
    return remove_channel_record(*impl_, channel, impl_->sync_pool, sync, Op::remove_sync);
}

DspHandle AudioKit::channel_set_dsp(Handle channel, DspProc proc, int priority) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return 0;
    if (!proc) {
        impl_->fail(err_illegal_parameter);
        return 0;
    }
    DspRecord* rec = impl_->dsp_pool.take();
    if (!rec) {
        impl_->fail(err_memory);
        return 0;
    }
    rec->channel = channel;
    rec->priority = priority;
    rec->proc = std::move(proc);
    rec->removed.store(false);
    rec->next = nullptr;
    DspHandle h = rec->handle;
    Command c{Op::add_dsp};
    c.ch = ref.get();
    c.ptr = rec;
    impl_->submit(c);
    impl_->fail(err_ok);
    return h;
}

bool AudioKit::channel_remove_dsp(Handle channel, DspHandle dsp) {
    return remove_channel_record(*impl_, channel, impl_->dsp_pool, dsp, Op::remove_dsp);
}

std::vector<std::pair<std::string, std::string>> AudioKit::channel_get_tags(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return {};
    Channel* ch = ref.get();
    if (ch->kind == Kind::tempo) ch = static_cast<TempoStream*>(ch)->source;
    if (!ch || ch->kind != Kind::file) {
        impl_->fail(err_not_available);
        return {};
    }
    auto* fs = static_cast<FileStream*>(ch);
    std::lock_guard<std::mutex> lock(fs->tags_mutex);
    impl_->fail(err_ok);
    return fs->tags_snapshot;
}

// ---------------------------------------------------------------------------------------------------
// mixers

Handle AudioKit::mixer_create(int freq, int chans, std::uint32_t flags) {
    if (!valid_format(freq, chans)) {
        impl_->fail(chans < 1 || chans > max_chans ? err_format : err_frequency);
        return 0;
    }
    auto m = std::make_unique<Mixer>(*impl_);
    impl_->init_channel_common(*m, freq, chans, flags);
    m->kind = Kind::mixer;
    m->ctype = ctype_mixer;
    m->nonstop = (flags & mixer_nonstop) != 0;
    m->end_when_empty = (flags & mixer_end) != 0;
    m->scratch.reset(new float[static_cast<std::size_t>(max_block) * max_chans]);
    return impl_->finish_stream(std::move(m));
}

bool AudioKit::mixer_add_channel(Handle mixer, Handle channel, std::uint32_t flags, std::int64_t start,
                                 std::int64_t length) {
    ChannelRef mref = impl_->resolve(mixer);
    ChannelRef cref = impl_->resolve(channel);
    if (!mref || !cref || mref->kind != Kind::mixer) {
        impl_->fail(err_handle);
        return false;
    }
    Channel* ch = cref.get();
    auto* m = static_cast<Mixer*>(mref.get());
    if (!ch->decode) {
        impl_->fail(err_decode);
        return false;
    }
    if (ch == m || start < 0 || length < 0) {
        impl_->fail(err_illegal_parameter);
        return false;
    }
    if (ch->owned.load() || ch->driven.load()) {
        impl_->fail(err_not_available);
        return false;
    }
    // a mixer may not end up inside itself
    for (Handle up = m->mixer_handle.load(), guard = 0; up != 0 && guard < 64; ++guard) {
        if (up == channel) {
            impl_->fail(err_illegal_parameter);
            return false;
        }
        ChannelRef r = impl_->resolve(up);
        up = r ? r->mixer_handle.load() : 0;
    }
    if (m->api_count.load() >= max_sources) {
        impl_->fail(err_no_channel);
        return false;
    }
    Handle none = 0;
    if (!ch->mixer_handle.compare_exchange_strong(none, mixer)) {
        impl_->fail(err_already);
        return false;
    }
    auto* e = new SourceEntry();
    e->ch = ch;
    e->flags = flags;
    e->delay = start / m->bytes_per_frame();
    e->length_left = length > 0 ? length / m->bytes_per_frame() : -1;
    e->matrix = default_matrix(ch->chans, m->chans, (flags & mixchan_downmix) != 0);
    e->resampler.setup(ch->chans, max_block);
    ch->source_flags.store(flags);
    m->api_count.fetch_add(1);
    Command c{Op::add_source};
    c.ch = ch;
    c.other = m;
    c.ptr = e;
    impl_->submit(c);
    impl_->fail(err_ok);
    return true;
}

bool AudioKit::mixer_channel_remove(Handle channel) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    if (ref->mixer_handle.exchange(0) == 0) {
        impl_->fail(err_handle);  // not in a mixer
        return false;
    }
    Command c{Op::remove_source};
    c.ch = ref.get();
    impl_->submit(c);
    impl_->fail(err_ok);
    return true;
}

std::uint32_t AudioKit::mixer_channel_flags(Handle channel, std::uint32_t flags, std::uint32_t mask) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return 0xFFFFFFFFu;
    if (ref->mixer_handle.load() == 0) {
        impl_->fail(err_handle);
        return 0xFFFFFFFFu;
    }
    mask &=
        mixchan_buffer | mixchan_limit | mixchan_matrix | mixchan_paused | mixchan_downmix | stream_autofree;
    std::uint32_t old = ref->source_flags.load();
    std::uint32_t now = (old & ~mask) | (flags & mask);
    ref->source_flags.store(now);
    Command c{Op::source_flags};
    c.ch = ref.get();
    c.u = now;
    impl_->submit(c);
    impl_->fail(err_ok);
    return now;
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
    ChannelRef mref = impl_->checked(mh);
    if (!mref) return false;
    if ((type & 0xFFFF) != envelope_volume) {
        impl_->fail(err_illegal_type);
        return false;
    }
    if (nodes.size() > static_cast<std::size_t>(max_envelope_nodes)) {
        impl_->fail(err_illegal_parameter);
        return false;
    }
    const int bpf = mref->bytes_per_frame();
    auto fill = [&](Envelope& env) {
        env.active = !nodes.empty();
        env.count = static_cast<int>(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            env.nodes[i].position = std::max<std::int64_t>(0, nodes[i].position / bpf);
            env.nodes[i].value = nodes[i].value;
        }
        env.pos = 0;
        env.loop = (type & envelope_loop) != 0;
        env.remove = (type & envelope_remove) != 0;
        env.end_reported = false;
    };
    Command c{Op::set_envelope};
    c.ch = ref.get();
    send_payload<EnvelopePayload>(*impl_, c, [&](EnvelopePayload& p) { fill(p.envelope); });
    impl_->fail(err_ok);
    return true;
}

std::int64_t AudioKit::mixer_channel_get_envelope_pos(Handle channel, std::uint32_t type,
                                                      float* value) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1;
    ChannelRef mref = impl_->resolve(ref->mixer_handle.load());
    if (!mref || (type & 0xFFFF) != envelope_volume) {
        impl_->fail(mref ? err_illegal_type : err_handle);
        return -1;
    }
    std::int64_t pos = ref->env_pos_pub.load();
    if (pos < 0) {
        impl_->fail(err_not_available);
        return -1;
    }
    if (value) *value = ref->env_value_pub.load();
    impl_->fail(err_ok);
    return pos * mref->bytes_per_frame();
}

bool AudioKit::mixer_channel_set_matrix(Handle channel, const float* matrix) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    ChannelRef mref = impl_->checked(ref->mixer_handle.load());
    if (!mref) return false;
    if (!matrix) {
        impl_->fail(err_illegal_parameter);
        return false;
    }
    auto fill = [&](Matrix& mx) {
        mx.in = ref->chans;
        mx.out = mref->chans;
        mx.identity = false;
        std::memcpy(mx.m, matrix, sizeof(float) * static_cast<std::size_t>(mx.in * mx.out));
        if (mx.in == mx.out) {
            bool id = true;
            for (int o = 0; o < mx.out; ++o)
                for (int i = 0; i < mx.in; ++i) id = id && mx.m[o * mx.in + i] == (o == i ? 1.0f : 0.0f);
            mx.identity = id;
        }
    };
    Command c{Op::set_matrix};
    c.ch = ref.get();
    send_payload<MatrixPayload>(*impl_, c, [&](MatrixPayload& p) { fill(p.matrix); });
    impl_->fail(err_ok);
    return true;
}

bool AudioKit::mixer_channel_get_level_ex(Handle channel, float* levels, double seconds) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return false;
    if (ref->mixer_handle.load() == 0) {
        impl_->fail(err_handle);
        return false;
    }
    if (!levels || seconds <= 0 || seconds > 1.0) {
        impl_->fail(err_illegal_parameter);
        return false;
    }
    ref->mix_levels.read(levels, ref->chans, static_cast<std::int64_t>(std::ceil(seconds * ref->freq)));
    impl_->fail(err_ok);
    return true;
}

std::int64_t AudioKit::mixer_channel_get_position(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return -1;
    if (ref->mixer_handle.load() == 0) {
        impl_->fail(err_handle);
        return -1;
    }
    impl_->fail(err_ok);
    return position_frames(*ref.get()) * ref->bytes_per_frame();
}

// ---------------------------------------------------------------------------------------------------
// split and tempo streams

Handle AudioKit::split_create(Handle source, std::uint32_t flags, const int* chanmap) {
    ChannelRef ref = impl_->checked(source);
    if (!ref) return 0;
    Channel* src = ref.get();
    if (!src->decode) {
        impl_->fail(err_decode);
        return 0;
    }
    if (src->mixer_handle.load() != 0 || src->owned.load() || src->driven.load()) {
        impl_->fail(err_not_available);
        return 0;
    }
    auto sp = std::make_unique<SplitStream>(*impl_);
    int count = 0;
    int map[max_chans];
    if (chanmap) {
        while (count < max_chans && chanmap[count] >= 0) {
            if (chanmap[count] >= src->chans) {
                impl_->fail(err_illegal_parameter);
                return 0;
            }
            map[count] = chanmap[count];
            ++count;
        }
    }
    if (count == 0) {
        count = src->chans;
        for (int c = 0; c < count; ++c) map[c] = c;
    }
    std::uint32_t own = (flags & ~stream_float) | (src->float_samples ? stream_float : 0u);
    impl_->init_channel_common(*sp, src->freq, count, own);
    sp->kind = Kind::split;
    sp->ctype = ctype_split;
    sp->map_count = count;
    for (int c = 0; c < count; ++c) sp->map[c] = map[c];
    sp->source_handle.store(source);
    auto* buffer = new SplitBuffer();
    buffer->chans = src->chans;
    buffer->capacity = std::max(src->freq * 2, max_block * 2);
    buffer->data.reset(new float[static_cast<std::size_t>(buffer->capacity) * buffer->chans]);
    buffer->pull.reset(new float[static_cast<std::size_t>(max_block) * buffer->chans]);
    SplitStream* raw = sp.get();
    Handle h = impl_->finish_stream(std::move(sp));
    if (h == 0) {
        delete buffer;
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(impl_->api_mutex);
        impl_->split_lists.emplace(source, h);
    }
    Command c{Op::split_add};
    c.ch = raw;
    c.other = src;
    c.ptr = buffer;
    impl_->submit(c);
    impl_->fail(err_ok);
    return h;
}

std::vector<Handle> AudioKit::split_get_splits(Handle source) const {
    ChannelRef ref = impl_->checked(source);
    if (!ref) return {};
    std::vector<Handle> result;
    std::lock_guard<std::mutex> lock(impl_->api_mutex);
    auto range = impl_->split_lists.equal_range(source);
    for (auto it = range.first; it != range.second;) {
        if (impl_->resolve(it->second)) {
            result.push_back(it->second);
            ++it;
        } else {
            it = impl_->split_lists.erase(it);
        }
    }
    impl_->fail(err_ok);
    return result;
}

bool AudioKit::split_reset(Handle split_or_source) {
    ChannelRef ref = impl_->checked(split_or_source);
    if (!ref) return false;
    Command c{Op::split_reset};
    c.ch = ref.get();
    impl_->submit(c);
    impl_->fail(err_ok);
    return true;
}

Handle AudioKit::tempo_create(Handle source, std::uint32_t flags) {
    ChannelRef ref = impl_->checked(source);
    if (!ref) return 0;
    Channel* src = ref.get();
    if (!src->decode) {
        impl_->fail(err_decode);
        return 0;
    }
    if (src->kind != Kind::file || static_cast<FileStream*>(src)->dedicated) {
        impl_->fail(err_not_file);
        return 0;
    }
    if (src->mixer_handle.load() != 0 || src->driven.load()) {
        impl_->fail(err_not_available);
        return 0;
    }
    if (src->owned.exchange(true)) {
        impl_->fail(err_already);
        return 0;
    }
    auto* fs = static_cast<FileStream*>(src);
    auto ts = std::make_unique<TempoStream>(*impl_);
    impl_->init_channel_common(*ts, src->freq, src->chans, (flags & ~tempo_free_source) | stream_float);
    ts->kind = Kind::tempo;
    ts->ctype = ctype_tempo;
    ts->filename = src->filename;
    ts->source = fs;
    ts->free_source = (flags & tempo_free_source) != 0;
    ts->tempo_source.store(source);
    ts->touch->setSampleRate(static_cast<unsigned>(src->freq));
    ts->touch->setChannels(static_cast<unsigned>(src->chans));
    ts->scratch.reset(new float[static_cast<std::size_t>(max_block) * src->chans]);
    ts->allocate_ring();
    // the tempo stream continues from where the source is
    std::int64_t at = position_frames(*src);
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
        impl_->unregister_producer(raw);
        src->owned.store(false);
        impl_->fail(err_no_channel);
        return 0;
    }
    ts.release();
    impl_->fail(err_ok);
    return h;
}

Handle AudioKit::tempo_get_source(Handle tempo) const {
    ChannelRef ref = impl_->resolve(tempo);
    if (!ref || ref->kind != Kind::tempo) {
        impl_->fail(err_handle);
        return 0;
    }
    impl_->fail(err_ok);
    return ref->tempo_source.load();
}

// ---------------------------------------------------------------------------------------------------
// sinks

SinkHandle AudioKit::sink_attach(Handle channel, PcmSink* sink, std::uint32_t flags) {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return 0;
    if (!sink) {
        impl_->fail(err_illegal_parameter);
        return 0;
    }
    if (ref->sink_count.load() >= max_sinks_per_channel) {
        impl_->fail(err_no_channel);
        return 0;
    }
    SinkSlot* slot = impl_->sink_pool.take();
    if (!slot) {
        impl_->fail(err_memory);
        return 0;
    }
    slot->channel.store(channel);
    slot->sink = sink;
    slot->autoclose = (flags & sink_autoclose) != 0;
    slot->paused.store((flags & sink_start_paused) != 0);
    slot->failed.store(false);
    slot->attached.store(false);
    slot->open_serial.store(slot->serial.load());
    slot->frames.store(0);
    slot->chans = ref->chans;
    slot->next = nullptr;
    PcmFormat format;
    format.sample_rate = ref->freq;
    format.channels = ref->chans;
    bool opened = false;
    try {
        opened = sink->open(format);
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        impl_->sink_pool.give_back(slot);
        impl_->fail(err_create);
        return 0;
    }
    ref->sink_count.fetch_add(1);
    SinkHandle h = slot->handle;
    Command c{Op::attach_sink};
    c.ch = ref.get();
    c.ptr = slot;
    impl_->submit(c);
    impl_->fail(err_ok);
    return h;
}

bool AudioKit::sink_set_paused(SinkHandle sink, bool paused) {
    SinkSlot* slot = impl_->sink_pool.find(sink);
    if (!slot || !slot->is_open()) {
        impl_->fail(err_handle);
        return false;
    }
    slot->paused.store(paused);
    impl_->fail(err_ok);
    return true;
}

int AudioKit::sink_is_active(SinkHandle sink) const {
    SinkSlot* slot = impl_->sink_pool.find(sink);
    if (!slot || !slot->is_open() || slot->failed.load() || !impl_->resolve(slot->channel.load())) {
        impl_->fail(err_ok);
        return sink_none;
    }
    impl_->fail(err_ok);
    return slot->paused.load() ? sink_paused : sink_running;
}

std::int64_t AudioKit::sink_get_count(SinkHandle sink) const {
    SinkSlot* slot = impl_->checked_sink(sink);
    if (!slot) return -1;
    impl_->fail(err_ok);
    return slot->frames.load() * slot->chans * static_cast<std::int64_t>(sizeof(float));
}

Handle AudioKit::sink_get_channel(SinkHandle sink) const {
    SinkSlot* slot = impl_->checked_sink(sink);
    if (!slot) return 0;
    impl_->fail(err_ok);
    return slot->channel.load();
}

bool AudioKit::sink_detach(SinkHandle sink) {
    SinkSlot* slot = impl_->checked_sink(sink);
    if (!slot) return false;
    {
        ChannelRef ref = impl_->resolve(slot->channel.load());
        if (ref) {
            Command c{Op::detach_sink};
            c.ch = ref.get();
            c.ptr = slot;
            impl_->submit_and_wait(c);
        }
    }
    if (!slot->try_close(slot->serial.load())) {
        impl_->fail(err_handle);
        return false;
    }
    bool result = false;
    try {
        result = slot->sink->close();
    } catch (...) {
        result = false;
    }
    impl_->sink_pool.give_back(slot);
    impl_->fail(err_ok);
    return result;
}

int AudioKit::channel_sink_count(Handle channel) const {
    ChannelRef ref = impl_->checked(channel);
    if (!ref) return 0;
    impl_->fail(err_ok);
    return ref->sink_count.load();
}

}  // namespace vorna::audio
