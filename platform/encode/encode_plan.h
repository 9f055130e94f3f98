// Turns an encoder's command-line style option text into the codec and container settings that the
// FFmpeg encoders run with.
//
// The programs keep their encoder options as the texts of the classic command-line encoders (lame for
// MP3, the AAC encoder's "--bitrate/--vbr/--object-type", opusenc's "--bitrate/--cvbr", flac's
// "--ogg/--no-padding"). plan_encoder() reads such a text for one codec family and a source format and
// gives everything the encoder needs, or a clear error for an option or a rate that cannot be encoded.
// Pure function: no I/O, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/encode/encode_status.h"
#include "platform/encode/pcm_sink.h"

namespace vorna {

enum class EncoderKind { mp3, aac, opus, flac, wav };

// "MP3", "AAC", "Opus", "FLAC", "WAV": the family's name in log lines.
const char* encoder_kind_name(EncoderKind kind);

enum class RateControl {
    constant,     // CBR: the bitrate is held on every frame
    average,      // ABR: the bitrate is the long-term average
    variable,     // VBR: a quality target, the bitrate follows the signal
    constrained,  // constrained VBR (Opus): variable, but never above the bitrate over a short window
    lossless,     // FLAC, WAV
};

struct EncodeRequest {
    EncoderKind kind = EncoderKind::mp3;
    std::string_view options;    // the option text, e.g. "--noreplaygain -t -m j -b 128"
    PcmFormat source;            // rate and channel count of the sound that will be fed
    std::string_view file_path;  // empty = no file (a cast): the container is chosen for streaming
    bool pcm_16bit = false;      // FLAC and WAV: 16-bit samples; without it FLAC 24-bit, WAV float
};

struct EncodePlan {
    EncoderKind kind = EncoderKind::mp3;
    std::string codec;          // FFmpeg encoder name; empty for WAV (written by our own writer)
    std::string container;      // FFmpeg muxer name ("mp3", "adts", "ipod", "ogg", "flac") or "wav"
    int sample_rate = 0;        // the rate the codec runs at (the source is resampled when it differs)
    int channels = 0;           // the channel count written (the source is remixed when it differs)
    std::int64_t bit_rate = 0;  // bits per second; 0 = lossless or the codec's default
    RateControl rate_control = RateControl::constant;
    double vbr_quality = -1;     // VBR quality in the codec's own scale (lame -V 0..9), -1 = none
    int compression_level = -1;  // codec effort (lame -q, opus --comp, flac -0..-8), -1 = default
    int bits_per_sample = 0;     // FLAC 16 or 24; WAV 16 or 32 (float)
    bool float_samples = false;  // WAV: IEEE float samples
    // Options set on the FFmpeg encoder and muxer by name, in this order.
    std::vector<std::pair<std::string, std::string>> codec_options;
    std::vector<std::pair<std::string, std::string>> container_options;
    int metadata_padding = -1;  // FLAC header padding in bytes, -1 = the muxer's default
    // Things the encoder logs when it starts (a codec variant that is not available, ...).
    std::vector<std::string> notes;
};

struct EncodePlanResult {
    EncodePlan plan;
    EncodeStatus status;
    bool ok() const { return status.ok(); }
};

EncodePlanResult plan_encoder(const EncodeRequest& request);

// The file name's extension, lower case with its dot ("" when it has none).
std::string lower_extension(std::string_view path);

}  // namespace vorna
