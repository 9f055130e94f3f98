// The audio kit: devices, decoding, mixers, syncs, slides, levels, sinks and recording for both programs.
//
// Handles are small integers checked on every call; a freed handle answers err_handle ("not a channel").
// Failing calls return 0 / false / -1 and leave the reason in last_error() of the calling thread.
//
// Threads. Any thread may call any function. The kit runs:
//  - one mixing thread that owns every mixer, stream position, envelope and sync; it pulls the channels
//    played on device 0 on a real-time clock (or only when advance() is called, offline), fills the
//    output endpoints' buffers, and serves get_data. It never allocates and never waits for a lock
//    another thread holds: calls from other threads reach it through a lock-free queue;
//  - decoding workers that decode files ahead into ring buffers (network and caller-read streams get a
//    reader thread each);
//  - a relay thread that runs the normal (not mixtime) sync procedures, where the program posts its
//    window messages, and that frees what the mixing thread released;
//  - the sound system's threads for endpoints (their callbacks only move samples), and a watcher thread
//    for device changes once set_device_notify() is called.
// Mixtime sync procedures and DSPs run on the mixing thread at their exact frame; from there they may
// call the kit (fades, positions, envelopes, syncs, removal and freeing, reading another channel) but
// must not block. Creating channels or adding them to a mixer from there allocates; it works but is
// best left to the relay thread.
//
// Positions are counted in frames and given in bytes of the channel's format: frames * channels * 4
// for float channels, * 2 for 16-bit ones. Envelope and mixer positions use the mixer's format.
//
// The calls the programs make of their Windows audio library, and what answers each here:
//
// | library call                                  | audio kit                                          |
// |-----------------------------------------------|----------------------------------------------------|
// | BASS_Init (device 0), BASS_Free               | init(0, freq), free_devices()                      |
// | BASS_SetDevice, BASS_GetDevice                | set_device(0), get_device()                        |
// | BASS_SetConfig, _GetConfig, _SetConfigPtr     | set_config(ConfigOption, value), get_config,       |
// |                                               | set_config_text (net agent)                        |
// | BASS_PluginLoad, _PluginGetInfo, _PluginFree  | built in: formats() lists what FFmpeg decodes      |
// | BASS_GetVersion and the add-ons' versions     | version_text()                                     |
// | BASS_ErrorGetCode                             | last_error(); texts: audio_error_text()            |
// | BASS_StreamCreateFile (file / memory)         | stream_create_file(), stream_create_memory()       |
// | BASS_StreamCreateURL                          | stream_create_url()                                |
// | BASS_StreamCreateFileUser                     | stream_create_file_user(FileProcs)                 |
// | BASS_StreamCreate (push / procedure)          | stream_create_push(), stream_create_proc()         |
// | BASS_StreamCreate with a zero-filling proc    | stream_create_silent() (endless when length 0)     |
// | BASS_StreamPutData                            | stream_put_data()                                  |
// | BASS_StreamFree, BASS_ChannelFree             | channel_free()                                     |
// | BASS_ChannelGetInfo                           | channel_get_info()                                 |
// | BASS_ChannelGetLength, _GetPosition, _SetPos. | channel_get_length(), _get_position(), _set_pos.() |
// | BASS_ChannelBytes2Seconds, _Seconds2Bytes     | channel_bytes_to_seconds(), _seconds_to_bytes()    |
// | BASS_ChannelGetDevice (the live-handle test)  | channel_get_device(): -1 for a freed handle        |
// | BASS_ChannelPlay, _Pause, _Stop, _IsActive    | channel_play(), _pause(), _stop(), _is_active()    |
// | BASS_ChannelFlags                             | channel_flags()                                    |
// | BASS_ChannelGetData                           | channel_get_data()                                 |
// | BASS_ChannelGetLevel, _GetLevelEx             | channel_get_level(), channel_get_level_ex()        |
// | BASS_ChannelGetAttribute, _SetAttribute       | channel_get_attribute(), channel_set_attribute()   |
// | BASS_ChannelSlideAttribute                    | channel_slide_attribute()                          |
// | BASS_ChannelGet/SetAttributeEx (user, 15)     | channel_get_user_data(), channel_set_user_data()   |
// | BASS_ChannelSetSync, _RemoveSync              | channel_set_sync(), channel_remove_sync()          |
// | BASS_Mixer_ChannelSetSync                     | channel_set_sync() (sync_mixer_envelope & co.)     |
// | BASS_ChannelSetDSP, _RemoveDSP                | channel_set_dsp(), channel_remove_dsp()            |
// | BASS_ChannelGetTags                           | channel_get_tags()                                 |
// | BASS_Mixer_StreamCreate                       | mixer_create()                                     |
// | BASS_Mixer_StreamAddChannel, _AddChannelEx    | mixer_add_channel(mixer, ch, flags, start, length) |
// | BASS_Mixer_ChannelRemove, _ChannelFlags       | mixer_channel_remove(), mixer_channel_flags()      |
// | BASS_Mixer_ChannelGetMixer                    | mixer_channel_get_mixer(): 0 when in no mixer      |
// | BASS_Mixer_ChannelSetEnvelope, _GetEnvelopePos| mixer_channel_set_envelope(), _get_envelope_pos()  |
// | BASS_Mixer_ChannelSetMatrix                   | mixer_channel_set_matrix()                         |
// | BASS_Mixer_ChannelGetLevelEx                  | mixer_channel_get_level_ex()                       |
// | BASS_Mixer_ChannelGetPosition                 | mixer_channel_get_position()                       |
// | BASS_Split_StreamCreate, _GetSplits, _Reset   | split_create(), split_get_splits(), split_reset()  |
// | BASS_FX_TempoCreate, tempo attributes         | tempo_create(), Attribute::tempo                   |
// | BASS_FX_BPM_DecodeGet                         | bpm_detect()                                       |
// | BASS_Encode_Start (+ the encoders' starts)    | sink_attach(channel, PcmSink) (encoders: vorna_encode)|
// | BASS_Encode_IsActive, _SetPaused, _GetCount   | sink_is_active(), sink_set_paused(), sink_get_count|
// | BASS_Encode_GetChannel, _Stop, _StopEx        | sink_get_channel(), sink_detach()                  |
// | BASS_WASAPI_GetDeviceInfo                     | endpoint_count(), endpoint_get_info()              |
// | BASS_WASAPI_Init (output proc / input proc)   | endpoint_init_output(i, options, mixer),           |
// |                                               | endpoint_init_input(i, options, push, block proc)  |
// | BASS_WASAPI_SetDevice                         | the endpoint index is passed to each call          |
// | BASS_WASAPI_Start, _Stop, _Free, _IsStarted   | endpoint_start(), _stop(), _free(), _is_started()  |
// | BASS_WASAPI_GetInfo                           | endpoint_get_status()                              |
// | BASS_WASAPI_SetVolume, _SetMute               | endpoint_set_volume(), endpoint_set_mute()         |
// | BASS_WASAPI_GetLevelEx                        | endpoint_get_level_ex()                            |
// | BASS_WASAPI_SetNotify                         | set_device_notify() (the device list is polled)    |
// | BASS_ATTRIB_VOLDSP, _PUSH_LIMIT, _BITRATE ... | Attribute::volume_dsp, push_limit, bitrate, ...    |
// | BASS_WADSP_* (Winamp DSP plug-ins)            | not here: a plug-in host builds on channel_set_dsp |
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_types.h"

namespace vorna {
class PcmSink;
}

namespace vorna::audio {

class AudioBackend;
namespace detail {
struct Impl;
}

// How device 0 (no sound) is clocked.
enum class NullClock {
    real_time,  // pulled every block on the monotonic clock, as a sound card would
    offline,    // pulled only by advance(): renders as fast as the CPU allows, sample-exact
    free_run,   // pulled continuously, as fast as the CPU allows
};

struct KitOptions {
    NullClock null_clock = NullClock::real_time;
    int block_ms = 10;  // mixing block of device 0
    int decode_threads = 2;
    AudioBackend* backend = nullptr;  // the sound system; nullptr = PortAudio, started on first use
    bool log_failures = true;         // write failed openings to the debug log
    bool null_output = true;          // list the kit's null output after the sound system's endpoints
};

// Sink attachment flags (the encoder start flags the programs pass).
inline constexpr std::uint32_t sink_start_paused = 0x20;
inline constexpr std::uint32_t sink_autoclose = 0x40000;  // close the sink when the channel is freed

// Sink states.
enum SinkState : int { sink_none = 0, sink_running = 1, sink_paused = 3 };

class AudioKit {
public:
    explicit AudioKit(KitOptions options = {});
    ~AudioKit();
    AudioKit(const AudioKit&) = delete;
    AudioKit& operator=(const AudioKit&) = delete;

    // ---- errors and set-up -------------------------------------------------------------------------
    // The calling thread's last error (err_ok after a call that succeeded).
    static int last_error();
    // Starts device 0 (no sound) at freq; any other device number gives err_device. Calling it again
    // gives err_already. Channels can be made before (device 0 is started implicitly at 44100 Hz).
    bool init(int device, int freq);
    bool set_device(int device);
    int get_device() const;
    // Frees every channel and endpoint (free syncs fire); the kit can be started again with init().
    bool free_devices();
    bool set_config(ConfigOption option, int value);
    int get_config(ConfigOption option) const;
    bool set_config_text(ConfigOption option, const std::string& value);
    std::string get_config_text(ConfigOption option) const;
    static std::vector<DecoderFormat> formats();
    static std::string version_text();
    // Offline clock: renders `seconds` of device 0 now and returns when done. err_not_available with
    // another clock.
    bool advance(double seconds);
    bool advance_frames(std::int64_t frames);
    int device_rate() const;
    // Waits until the normal syncs that fired so far have run (tests, orderly shutdown).
    void flush_syncs();

    // ---- streams -----------------------------------------------------------------------------------
    Handle stream_create_file(const std::string& path, std::uint64_t offset, std::uint64_t length,
                              std::uint32_t flags);
    // What a stream of the file would report at its start, without making one: no decoder runs
    // ahead, nothing is left to free. stream_prescan in `flags` scans the file for its exact length,
    // as a stream with that flag does. False (last_error() set) when the file does not open.
    bool file_header(const std::string& path, std::uint32_t flags, FileHeader& header);
    Handle stream_create_memory(std::vector<std::uint8_t> data, std::uint32_t flags);
    Handle stream_create_url(const std::string& url, std::uint32_t flags);
    Handle stream_create_file_user(FileProcs procs, std::uint32_t flags);
    Handle stream_create_push(int freq, int chans, std::uint32_t flags);
    Handle stream_create_proc(int freq, int chans, std::uint32_t flags, StreamProc proc);
    Handle stream_create_silent(int freq, int chans, std::uint32_t flags, double seconds);
    // Queues data in a push stream; `length` in bytes, plus push_end to mark the end. Returns the bytes
    // now queued, -1 on failure (err_memory when the buffer or push limit is full). Lock-free: callable
    // from sound callbacks and DSPs.
    std::int64_t stream_put_data(Handle stream, const void* data, std::uint32_t length);
    bool channel_free(Handle channel);

    // ---- channels ----------------------------------------------------------------------------------
    bool channel_get_info(Handle channel, ChannelInfo& info) const;
    std::int64_t channel_get_length(Handle channel) const;                      // bytes; -1 when not known
    double channel_bytes_to_seconds(Handle channel, std::int64_t bytes) const;  // negative on failure
    std::int64_t channel_seconds_to_bytes(Handle channel, double seconds) const;
    std::int64_t channel_get_position(Handle channel) const;
    bool channel_set_position(Handle channel, std::int64_t bytes);
    // The device the channel plays on (0; also for decoding channels); -1 when not a channel.
    int channel_get_device(Handle channel) const;
    bool channel_play(Handle channel, bool restart);
    bool channel_pause(Handle channel);
    bool channel_stop(Handle channel);
    int channel_is_active(Handle channel) const;
    // Changes the flags in `mask` (stream_loop, stream_autofree) to `flags`; returns the flags now set,
    // or 0xFFFFFFFF on failure.
    std::uint32_t channel_flags(Handle channel, std::uint32_t flags, std::uint32_t mask);
    // Takes data from a decoding channel: `length` bytes (plus data_float), or data_available alone.
    // Returns bytes given (0 when nothing is there now), -1 on failure (err_ended at the end).
    std::int64_t channel_get_data(Handle channel, void* buffer, std::uint32_t length);
    // Peak levels 0..32768 of the last 20 ms: left in the low word, right in the high word.
    std::uint32_t channel_get_level(Handle channel) const;
    // Peak levels 0..1 per channel over the last `seconds` (at most 1).
    bool channel_get_level_ex(Handle channel, float* levels, double seconds) const;
    bool channel_get_attribute(Handle channel, Attribute attribute, float& value) const;
    bool channel_set_attribute(Handle channel, Attribute attribute, float value);
    // Moves an attribute to `value` over `ms` milliseconds of the channel's playing time (linear).
    bool channel_slide_attribute(Handle channel, Attribute attribute, float value, std::uint32_t ms);
    bool channel_is_sliding(Handle channel, Attribute attribute) const;
    bool channel_get_user_data(Handle channel, UserData& data) const;
    bool channel_set_user_data(Handle channel, const UserData& data);
    // type = SyncKind | sync_mixtime | sync_onetime; param = byte position for sync_position.
    SyncHandle channel_set_sync(Handle channel, std::uint32_t type, std::int64_t param, SyncProc proc,
                                std::uintptr_t user);
    bool channel_remove_sync(Handle channel, SyncHandle sync);
    // Higher priorities run first.
    DspHandle channel_set_dsp(Handle channel, DspProc proc, int priority);
    bool channel_remove_dsp(Handle channel, DspHandle dsp);
    std::vector<std::pair<std::string, std::string>> channel_get_tags(Handle channel) const;

    // ---- mixers ------------------------------------------------------------------------------------
    Handle mixer_create(int freq, int chans, std::uint32_t flags);
    // Adds a decoding channel. start: mixer bytes from now until it starts; length: mixer bytes after
    // which it ends (0 = its whole length).
    bool mixer_add_channel(Handle mixer, Handle channel, std::uint32_t flags, std::int64_t start = 0,
                           std::int64_t length = 0);
    bool mixer_channel_remove(Handle channel);
    std::uint32_t mixer_channel_flags(Handle channel, std::uint32_t flags, std::uint32_t mask);
    Handle mixer_channel_get_mixer(Handle channel) const;
    // Replaces the channel's envelope (an empty list removes it). type = envelope_volume | flags.
    bool mixer_channel_set_envelope(Handle channel, std::uint32_t type, std::span<const EnvelopeNode> nodes);
    // The envelope's position (mixer bytes since it was set), -1 when the channel has none.
    std::int64_t mixer_channel_get_envelope_pos(Handle channel, std::uint32_t type, float* value) const;
    // matrix: mixer channels rows of source channels columns, row-major. Needs mixchan_matrix.
    bool mixer_channel_set_matrix(Handle channel, const float* matrix);
    bool mixer_channel_get_level_ex(Handle channel, float* levels, double seconds) const;
    std::int64_t mixer_channel_get_position(Handle channel) const;

    // ---- split, tempo, BPM -------------------------------------------------------------------------
    // A decoding stream that reads `source` beside its other splits; chanmap lists source channels
    // (ended by -1), nullptr = all channels.
    Handle split_create(Handle source, std::uint32_t flags, const int* chanmap);
    std::vector<Handle> split_get_splits(Handle source) const;
    bool split_reset(Handle split_or_source);
    // A decoding stream that plays a decoded file stream at another tempo (SoundTouch).
    Handle tempo_create(Handle source, std::uint32_t flags);
    Handle tempo_get_source(Handle tempo) const;
    // Beats per minute of the part of a file stream between two times (SoundTouch); 0 when none found,
    // negative on failure.
    float bpm_detect(Handle channel, double start_seconds, double end_seconds, int min_bpm = 45,
                     int max_bpm = 230);
    float bpm_detect_file(const std::string& path, double start_seconds, double end_seconds, int min_bpm = 45,
                          int max_bpm = 230);

    // ---- sinks (encoders) --------------------------------------------------------------------------
    // Every block the channel produces goes to the sink (open() is called now, close() at detach or
    // when an autoclose channel is freed). The sink must outlive the attachment.
    SinkHandle sink_attach(Handle channel, PcmSink* sink, std::uint32_t flags);
    bool sink_set_paused(SinkHandle sink, bool paused);
    int sink_is_active(SinkHandle sink) const;
    std::int64_t sink_get_count(SinkHandle sink) const;  // bytes of float data fed so far
    Handle sink_get_channel(SinkHandle sink) const;
    // Detaches and closes the sink; returns what close() returned.
    bool sink_detach(SinkHandle sink);
    int channel_sink_count(Handle channel) const;

    // ---- endpoints of the sound system ------------------------------------------------------------
    int endpoint_count();
    bool endpoint_get_info(int index, DeviceInfo& info);
    // An output pulls `source` (a decoding channel, 0 = silence until set) at the endpoint's rate.
    bool endpoint_init_output(int index, const EndpointOptions& options, Handle source);
    bool endpoint_set_source(int index, Handle source);
    // An input pushes what it captures into `target` (a push stream, 0 = none) and hands every block
    // to `proc` (may be empty).
    bool endpoint_init_input(int index, const EndpointOptions& options, Handle target, InputBlockProc proc);
    bool endpoint_start(int index);
    bool endpoint_stop(int index);
    bool endpoint_free(int index);
    bool endpoint_is_started(int index) const;
    bool endpoint_get_status(int index, EndpointStatus& status) const;
    bool endpoint_set_volume(int index, float volume);
    float endpoint_get_volume(int index) const;  // -1 on failure
    bool endpoint_set_mute(int index, bool mute);
    bool endpoint_get_level_ex(int index, float* levels, double seconds) const;
    // Watches the endpoint list: when the sound system tells of changes (PortAudio: sound cards coming
    // and going), on each change and once a minute, else every poll_ms; proc runs on the watcher
    // thread. An empty proc stops it. The first call returns at once: the watcher starts the sound
    // system and lists its devices (whoever asks for the list first waits for it).
    // PortAudio can list the devices again only while none of its streams is open; while one is, the
    // notices are limited to open endpoints that stopped on their own (notice_failed).
    void set_device_notify(DeviceNotifyProc proc, int poll_ms = 2000);
    // Starts the sound system and lists its devices on a thread of its own and returns at once, so that
    // whoever needs the list later finds it made (or waits only for the rest of the listing). Starting
    // PortAudio takes a while: it opens every ALSA plug-in to look at it.
    void list_devices_ahead();
    // Compares the endpoint list with the last one now and reports the changes.
    void poll_devices();

private:
    std::unique_ptr<detail::Impl> impl_;
};

}  // namespace vorna::audio
