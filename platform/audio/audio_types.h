// Handles, flags, attributes, sync kinds, error codes and records of the audio kit.
//
// The numeric values are the ones the programs store and pass around (card flags, sync codes, channel
// types in element records), so callers can hand the kit the numbers they already keep.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorna::audio {

// A channel (stream, mixer, split or tempo stream). 0 is never a channel.
using Handle = std::uint32_t;
// A sync, a DSP and a sink attachment have handles of their own; 0 means none.
using SyncHandle = std::uint32_t;
using DspHandle = std::uint32_t;
using SinkHandle = std::uint32_t;

// ---- errors ---------------------------------------------------------------------------------------
// Every failing call leaves one of these as the calling thread's last error (AudioKit::last_error).
enum AudioError : int {
    err_ok = 0,
    err_memory = 1,         // out of memory, or a push stream's buffer is full
    err_file_open = 2,      // the file cannot be opened
    err_driver = 3,         // no sound system (PortAudio) could be started
    err_handle = 5,         // not a channel (freed, never made, or of the wrong kind)
    err_format = 6,         // unsupported sample format
    err_position = 7,       // position outside the channel
    err_init = 8,           // device 0 has not been started
    err_ssl = 10,           // no TLS support for the address
    err_already = 14,       // already started / already in a mixer
    err_not_audio = 17,     // the file holds no audio stream
    err_no_channel = 18,    // no free channel slot
    err_illegal_type = 19,  // an unknown attribute, sync or envelope kind
    err_illegal_parameter = 20,
    err_device = 23,  // no such device
    err_not_playing = 24,
    err_frequency = 25,  // illegal sample rate
    err_not_file = 27,   // the channel has no file behind it
    err_no_sample_data = 31,
    err_no_internet = 32,    // the network stream cannot be reached
    err_create = 33,         // the file cannot be created
    err_not_available = 37,  // the requested data or action is not available
    err_decode = 38,         // the channel is (or is not) a decoding channel
    err_timeout = 40,
    err_file_format = 41,  // the file is not in a format that can be decoded
    err_version = 43,
    err_codec = 44,  // the codec is not available
    err_ended = 45,  // the channel has ended
    err_busy = 46,   // the device is in use
    err_unstreamable = 47,
    err_protocol = 48,  // unsupported protocol of an address
    err_denied = 49,
    err_unknown = -1,
    err_no_device_api = 5000,
    err_buffer_size = 5001,
};

// The English text of an error code: "" for 0, the texts of the programs' audio error table, and
// "Unknown error " followed by the code as the runtime writes a number (a leading blank for 0 and
// above, so "Unknown error  4"; "Unknown error -7") for a code without a text.
std::string audio_error_text(int code);
// The text of a code after an encoder or cast call: the encoder's own texts where they differ,
// otherwise audio_error_text.
std::string encoder_error_text(int code);

// ---- stream creation flags ------------------------------------------------------------------------
inline constexpr std::uint32_t stream_loop = 0x4;               // play again from the start at the end
inline constexpr std::uint32_t stream_float = 0x100;            // 32-bit float samples (else 16-bit)
inline constexpr std::uint32_t stream_prescan = 0x20000;        // scan the whole file for an exact length
inline constexpr std::uint32_t stream_autofree = 0x40000;       // free the channel when it ends or stops
inline constexpr std::uint32_t stream_decode = 0x200000;        // decoding channel: pulled, never played
inline constexpr std::uint32_t stream_async_file = 0x40000000;  // accepted; files are always read ahead
inline constexpr std::uint32_t tempo_free_source = 0x10000;     // a tempo stream frees its source with it
inline constexpr std::uint32_t split_own_position = 0x2000;     // accepted; a split keeps its own position

// Mixer creation flags (with stream_decode, stream_float and stream_autofree).
inline constexpr std::uint32_t mixer_end = 0x10000;      // end the mixer when it has no sources left
inline constexpr std::uint32_t mixer_nonstop = 0x20000;  // produce silence while no source is active

// Flags of a channel inside a mixer (with stream_autofree).
inline constexpr std::uint32_t mixchan_buffer = 0x2000;     // accepted (levels are always kept)
inline constexpr std::uint32_t mixchan_limit = 0x4000;      // the mixer produces no more than this source has
inline constexpr std::uint32_t mixchan_matrix = 0x10000;    // mix through the channel's matrix
inline constexpr std::uint32_t mixchan_paused = 0x20000;    // the source is held and not mixed
inline constexpr std::uint32_t mixchan_downmix = 0x400000;  // fold extra source channels onto the mixer's

// put_data: no more data follows. A stream procedure adds it to its result to end the stream.
inline constexpr std::uint32_t push_end = 0x80000000u;
inline constexpr std::uint32_t proc_end = 0x80000000u;

// get_data: the length may carry data_float (samples as 32-bit float whatever the channel's format);
// data_available as the whole length asks how many bytes are buffered without taking them.
inline constexpr std::uint32_t data_available = 0;
inline constexpr std::uint32_t data_float = 0x40000000;

// ---- attributes -----------------------------------------------------------------------------------
enum class Attribute : std::uint32_t {
    frequency = 1,          // sample rate at which the channel is played / mixed (speed)
    volume = 2,             // 0..1 (more amplifies)
    pan = 3,                // -1 left .. +1 right
    resample_quality = 8,   // accepted, read back
    bitrate = 12,           // read only: kilobits per second of the file
    buffer = 13,            // accepted, read back (seconds)
    push_limit = 17,        // bytes a push stream may hold
    volume_dsp = 19,        // gain applied to the channel's own data (may amplify)
    tempo = 0x10000,        // tempo streams: change in percent
    tempo_pitch = 0x10001,  // tempo streams: pitch change in semitones
    tempo_frequency = 0x10002,
};

// 24 bytes the program keeps on any channel (its "user" attribute). Reading a channel that has none
// gives zeros.
using UserData = std::array<std::uint8_t, 24>;

// ---- syncs ----------------------------------------------------------------------------------------
enum SyncKind : std::uint32_t {
    sync_position = 0,              // param = byte position in the channel
    sync_end = 2,                   // the channel reached its end (also at every loop)
    sync_meta = 4,                  // a network stream's title changed
    sync_slide = 5,                 // an attribute slide ended; data = the attribute
    sync_stall = 6,                 // data = 0 stalled, 1 resumed
    sync_free = 8,                  // the channel is being freed
    sync_set_position = 11,         // the position was set
    sync_ogg_change = 12,           // a new logical stream or new tags in an Ogg/Opus stream
    sync_mixer_envelope = 0x10200,  // a mixer channel's envelope reached its last node; data = type
    sync_hls_segment = 0x10300,     // a segmented (HLS) stream's tags changed with a new segment
};
inline constexpr std::uint32_t sync_thread = 0x20000000;    // accepted: normal syncs always run on the relay
inline constexpr std::uint32_t sync_mixtime = 0x40000000;   // run on the mixing thread at the exact frame
inline constexpr std::uint32_t sync_onetime = 0x80000000u;  // remove the sync after it has fired once

// A sync procedure: (sync, channel, data, user value). Mixtime procedures run on the mixing thread and
// may only call the kit; the others run on the kit's relay thread, where a program posts its window
// message (post_message) or calls the kit.
using SyncProc =
    std::function<void(SyncHandle sync, Handle channel, std::uint32_t data, std::uintptr_t user)>;

// A DSP procedure: runs on the mixing thread for every block of the channel (32-bit float, interleaved)
// and may change the samples. Returning false removes it.
using DspProc = std::function<bool(DspHandle dsp, Handle channel, float* samples, int frames, int channels)>;

// A stream procedure fills up to `bytes` bytes of the stream's format and returns how many it wrote,
// plus proc_end when the stream ends. Runs on the mixing thread.
using StreamProc = std::function<std::uint32_t(Handle stream, void* buffer, std::uint32_t bytes)>;

// File procedures of a stream read through the caller (network audio): run on the stream's own reader
// thread. read returns bytes read (0 = end); seek returns false when the source cannot seek.
struct FileProcs {
    std::function<void()> close;
    std::function<std::uint64_t()> length;  // 0 = unknown
    std::function<std::uint32_t(void* buffer, std::uint32_t bytes)> read;
    std::function<bool(std::uint64_t offset)> seek;
};

// ---- channel information --------------------------------------------------------------------------
enum ChannelType : std::uint32_t {
    ctype_stream = 0x10000,  // a plain (push, procedure or silent) stream
    ctype_ogg = 0x10002,
    ctype_mp1 = 0x10003,
    ctype_mp2 = 0x10004,
    ctype_mp3 = 0x10005,
    ctype_aiff = 0x10006,
    ctype_mf = 0x10008,  // any other format FFmpeg decodes
    ctype_wma = 0x10300,
    ctype_mixer = 0x10800,
    ctype_split = 0x10801,
    ctype_flac = 0x10900,
    ctype_ogg_flac = 0x10901,
    ctype_aac = 0x10B00,
    ctype_mp4 = 0x10B01,
    ctype_ac3 = 0x11000,
    ctype_opus = 0x11200,
    ctype_tempo = 0x1F200,
    ctype_wav = 0x40000,
    ctype_wav_pcm = 0x50001,
    ctype_adpcm = 0x50002,
    ctype_wav_float = 0x50003,
};

struct ChannelInfo {
    int freq = 0;  // sample rate of the channel's data
    int chans = 0;
    std::uint32_t flags = 0;  // creation flags plus the loop/autofree flags as now set
    std::uint32_t ctype = 0;  // ChannelType
    int origres = 0;          // bits per sample of the source file, 0 when not known
    std::string filename;     // the file (or address) behind the channel, empty when none
};

// A media file's format and length as a stream of it would report them (AudioKit::file_header).
struct FileHeader {
    int freq = 0;
    int chans = 0;
    std::uint32_t ctype = 0;   // ChannelType
    int origres = 0;           // bits per sample of the source file, 0 when not known
    double bitrate_kbps = 0;   // as ATTRIB_BITRATE reports it
    std::int64_t frames = -1;  // the length in sample frames, -1 when not known
    double seconds() const { return frames >= 0 && freq > 0 ? static_cast<double>(frames) / freq : -1.0; }
};

// Active states of a channel.
enum ActiveState : int { active_stopped = 0, active_playing = 1, active_stalled = 2, active_paused = 3 };

// ---- mixer envelopes ------------------------------------------------------------------------------
inline constexpr std::uint32_t envelope_volume = 2;
inline constexpr std::uint32_t envelope_loop = 0x10000;    // start again at the first node
inline constexpr std::uint32_t envelope_remove = 0x20000;  // drop the envelope at its last node
inline constexpr int max_envelope_nodes = 32;

// One node: a byte position in the mixer's format, counted from when the envelope was set, and a level.
// Between nodes the level is a linear ramp; after the last node it stays at the last node's level.
struct EnvelopeNode {
    std::int64_t position = 0;
    float value = 0.0f;
};

// ---- devices --------------------------------------------------------------------------------------
// Endpoint flags.
inline constexpr std::uint32_t device_enabled = 0x1;
inline constexpr std::uint32_t device_default = 0x2;
inline constexpr std::uint32_t device_initialised = 0x4;
inline constexpr std::uint32_t device_loopback = 0x8;
inline constexpr std::uint32_t device_input = 0x10;
inline constexpr std::uint32_t device_unplugged = 0x20;

// Device-change notifications.
enum DeviceNotice : std::uint32_t {
    notice_enabled = 0,
    notice_disabled = 1,
    notice_default_output = 2,
    notice_default_input = 3,
    notice_failed = 0x100,
};

// The kit's own output: an endpoint without a sound card, listed after the sound system's endpoints.
// It takes what is played at the endpoint's rate and hears nothing, so positions, levels and syncs run
// as on a sound card (on the real-time clock with a thread of its own; on the offline clock as
// advance() renders). It is the default output while the sound system has none.
inline constexpr const char* kNullOutputName = "Vorna null output (no sound)";
inline constexpr const char* kNullOutputId = "out:Vorna null output (no sound)";

// One endpoint of the sound system: an output or an input of a device. Endpoints are numbered from 0
// in the order the sound system lists them; a device with both directions gives two endpoints.
struct DeviceInfo {
    std::string name;
    std::string id;  // stable name of the endpoint, used to find it again after a change
    std::uint32_t flags = 0;
    int mix_freq = 0;  // the endpoint's default format
    int mix_chans = 0;
};

// How an endpoint is opened (the card's buffer choice).
struct EndpointOptions {
    int freq = 0;   // 0 = the endpoint's default rate
    int chans = 0;  // 0 = the endpoint's channel count
    double buffer_seconds = 0.08;
    double period_seconds = 0.04;
    bool exclusive = false;
    bool event_driven = true;
};

// What a started endpoint reports.
struct EndpointStatus {
    int freq = 0;
    int chans = 0;
    std::uint32_t buffer_bytes = 0;  // of 32-bit float frames
    bool event_driven = false;
    bool started = false;
    std::uint64_t underruns = 0;  // device periods that found the buffer short since the start
};

// Called on the sound system's input thread for every block captured by an input endpoint; returning
// false stops the endpoint. Must not block.
using InputBlockProc = std::function<bool(const float* samples, int frames, int channels)>;
// Called on the kit's device watcher thread for each change it sees: (notice, endpoint index).
using DeviceNotifyProc = std::function<void(std::uint32_t notice, int endpoint)>;

// ---- configuration --------------------------------------------------------------------------------
// Options the programs set. Only the network options change what the kit does; the others are kept
// and read back.
enum class ConfigOption : std::uint32_t {
    buffer = 0,
    update_period = 1,
    net_timeout = 11,
    net_buffer = 12,
    net_agent = 16,  // text
    net_playlist = 21,
    verify = 23,
    update_threads = 24,
    device_buffer = 27,
    device_default = 36,
    net_read_timeout = 37,
    mf_disable = 40,
    handles = 41,  // read only: live channels
    async_file_buffer = 45,
    mf_video = 48,
    verify_net = 52,
    device_period = 53,
    option_76 = 76,
};

// A decoder format the kit reads, for the start-up log.
struct DecoderFormat {
    std::string name;
    std::string extensions;  // "*.mp3;*.mp2"
};

}  // namespace vorna::audio
