// Starting an encoder from a preset on a channel of the audio kit (`creaencoder`): the job record the
// recorder and the podcast panel fill, the option texts of each codec family, and the start itself.
//
// Everything here runs on the user-interface thread. The encoder that creaencoder starts is handed to
// the audio kit through EncoderHost; from then on the kit's producing thread feeds it (see
// platform/encode/encoder.h for that contract).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/encode/encoder.h"
#include "platform/encode/pcm_sink.h"
#include "remote/audio/encoder_options.h"
#include "remote/records/settings_records.h"

namespace vorna {

#pragma pack(push, 1)

// The record a caller fills before creaencoder and reads afterwards. Only the named fields are used;
// the other bytes belong to the caller and are not touched.
struct encoder_job {
    std::uint8_t reserved_0[172];
    std::int32_t preset;  // +172 preset number
    std::uint8_t reserved_176[4];
    std::int32_t encoder_handle;  // +180 written by creaencoder; 0 = no encoder
    char output_path[128];        // +184 zero-padded
    std::uint8_t reserved_312[12];
    std::int32_t cast_rate_flag;  // +324 1 keeps a cast's real-time limit when no file is written
    std::uint8_t reserved_328[52];
    std::int32_t parametric_stereo;  // +380 non-zero: object type 29 on stereo AAC rows up to 128k
    std::uint8_t reserved_384[28];
    std::int32_t source_channel;  // +412 the channel whose sound is encoded (a decoding mixer)
};

#pragma pack(pop)

static_assert(sizeof(encoder_job) == 416);
static_assert(offsetof(encoder_job, preset) == 172 && offsetof(encoder_job, encoder_handle) == 180 &&
              offsetof(encoder_job, output_path) == 184 && offsetof(encoder_job, cast_rate_flag) == 324 &&
              offsetof(encoder_job, parametric_stereo) == 380 &&
              offsetof(encoder_job, source_channel) == 412);

// Writes a path into the job's 128-byte field; false (field unchanged) when it does not fit whole, so
// that no encoder is ever started on a cut path.
bool set_job_output_path(encoder_job& job, std::string_view path);

// The encoder flags of the audio kit, with the kit's numbers.
namespace encoder_flag {
inline constexpr std::uint32_t fp_16bit = 0x4;          // 16-bit samples for FLAC and the PCM writer
inline constexpr std::uint32_t pause = 0x20;            // starts paused; the caller releases it
inline constexpr std::uint32_t pcm = 0x40;              // the PCM (WAV) writer
inline constexpr std::uint32_t queue = 0x200;           // encodes on its own thread behind a queue
inline constexpr std::uint32_t cast_no_limit = 0x1000;  // a cast is not held to real time
inline constexpr std::uint32_t autofree = 0x40000;      // freed together with its channel
}  // namespace encoder_flag

// What creaencoder needs of the audio kit.
class EncoderHost {
public:
    virtual ~EncoderHost() = default;
    // The rate and channel count of a live channel's sound; nullopt when the channel is gone.
    virtual std::optional<PcmFormat> channel_format(std::int32_t channel) = 0;
    // Sets a started (opened) encoder on the channel, which feeds it every block it produces from
    // then on and, with encoder_flag::autofree, closes it when the channel is freed. Returns the
    // encoder's handle, 0 when it could not be set (the host then sets its own error code).
    virtual std::int32_t attach_encoder(std::int32_t channel, std::shared_ptr<Encoder> encoder,
                                        std::uint32_t flags) = 0;
    // The code a caller reads after a start that gave no handle (the kit's last error).
    virtual void set_last_error(int code) = 0;
};

// How creaencoder starts the encoder of one job: everything but the start itself.
struct EncoderStart {
    bool start = false;  // false: no encoder for this preset number
    EncoderKind kind = EncoderKind::mp3;
    std::string options;      // the option text, exactly as the encoder gets it
    std::uint32_t flags = 0;  // encoder_flag bits
    bool has_file = false;
    std::string file;  // the job's path as stored (cut at its first zero and trimmed)
};

// Option texts and flags for a job (steps 3 to 6 of creaencoder): MP3 and AAC take the program's
// option table (a preset without a row starts nothing), the other families their rules. Throws
// Error on a preset number outside the preset table. step, when given, follows creaencoder's step
// numbers for its error log.
EncoderStart plan_encoder_start(const encoder_job& job, int queue_flag, std::span<const encoder_preset> table,
                                EncoderOptionTable options = kStudioEncoderOptions, int* step = nullptr);

// Whether a job's path names a file: a drive path ("X:"), a share ("\"), or an absolute stored or
// local path ("\Download\...", "/home/..."). Anything else (a bare "rec.mp3") means no file: the
// encoder is started for a cast.
bool job_path_is_file(std::string_view path);

// Starts the encoder of the job's preset on its source channel, paused; the handle lands in
// job.encoder_handle (0 = none: the source is gone, the preset starts nothing, or the start failed,
// in which case host.set_last_error has the reason). A run-time error is logged as
// "<Error on creaencoder <description> Lastsub: <step> >". Returns the handle. options: the
// program's MP3 and AAC option texts.
std::int32_t creaencoder(encoder_job& job, int queue_flag, std::span<const encoder_preset> table,
                         EncoderHost& host, EncoderOptionTable options = kStudioEncoderOptions);

}  // namespace vorna
