// creaencoder: the option texts of each codec family and the start of the encoder on a channel.
#include "remote/audio/encoder_start.h"

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "remote/audio/encoder_presets.h"

namespace vorna {

namespace {

// Given to the host when the job's source channel has no format, so the caller can read why no
// encoder came back.
constexpr int kInvalidHandle = 5;  // the kit's "invalid handle"

}  // namespace

// Stores a job's output path and starts the encoder for its preset. creaencoder asks the host for
// the channel's format, lets plan_encoder_start turn preset, path and job flags into options and
// flag bits, opens an Encoder with them and attaches it to the channel. Whether the path names a
// file or a cast is decided once, in the plan, and steers options, flags and settings. The handle
// is written to the job only after attaching succeeded. The path must be in the job before
// creaencoder is called.
bool set_job_output_path(encoder_job& job, std::string_view path) {
    if (path.size() > sizeof job.output_path) return false;
    write_field(job.output_path, path);
    return true;
}

bool job_path_is_file(std::string_view path) {
    // Also protects the front() calls below, which need at least one character.
    if (path.empty()) return false;
    return path.find(":\\") != std::string_view::npos || path.find("\\\\") != std::string_view::npos ||
           path.front() == '/' || path.front() == '\\';
}

namespace {

// Returns a pointer into the caller's table, or nullptr when the preset has no row, which the MP3
// and AAC cases take as "start nothing".
const EncoderOptionRow* option_row(EncoderOptionTable options, int preset) {
    for (const EncoderOptionRow& row : options)
        if (row.preset == preset) return &row;
    return nullptr;
}

}  // namespace

EncoderStart plan_encoder_start(const encoder_job& job, int queue_flag, std::span<const encoder_preset> table,
                                EncoderOptionTable options, int* step) {
    int local_step = 0;
    // Progress is written through this reference as it happens, so the caller still sees the last
    // step reached when an exception leaves the function.
    int& st = step ? *step : local_step;
    EncoderStart out;
    out.file = read_field(job.output_path);
    out.has_file = job_path_is_file(out.file);

    const int number = job.preset;
    if (number < 0 || static_cast<std::size_t>(number) >= table.size())
        throw Error(9, "Subscript out of range");
    const encoder_preset& row = table[static_cast<std::size_t>(number)];
    const std::string bitrate = std::to_string(row.bitrate);
    st = 1;
    const std::int32_t channels = row.channels;
    st = 2;

    // The bits add up: autofree and pause give 0x40020, a non-zero queue_flag makes it 0x40220,
    // and an unlimited cast 0x41220.
    out.flags = encoder_flag::autofree | encoder_flag::pause;
    if (queue_flag != 0) out.flags |= encoder_flag::queue;
    // A cast is held to real time only when the job asks for it.
    const auto cast_rule = [&] {
        if (!out.has_file && job.cast_rate_flag != 1) out.flags |= encoder_flag::cast_no_limit;
    };

    const EncoderOptionRow* texts = option_row(options, number);
    switch (preset_family(number)) {
        case PresetFamily::mp3: {
            st = 11;
            // Tested before the option row, so an MP3 preset whose table row was never filled ends
            // as an error rather than as a quiet "no encoder".
            if (channels == 0) throw Error(11, "Division by zero");
            if (!texts) break;
            out.kind = EncoderKind::mp3;
            out.options = texts->options;
            cast_rule();
            st = 13;
            out.start = true;
            break;
        }
        case PresetFamily::aac: {
            st = 21;
            if (!texts) break;
            out.kind = EncoderKind::aac;
            // The last condition keeps rows without a parametric text, such as preset 39, on their
            // normal options even when the job asks for parametric stereo.
            const bool parametric = job.parametric_stereo != 0 && channels > 1 && !texts->parametric.empty();
            out.options = parametric ? texts->parametric : texts->options;
            cast_rule();
            st = out.has_file ? 22 : 23;
            out.start = true;
            break;
        }
        case PresetFamily::opus: {
            st = 41;
            out.kind = EncoderKind::opus;
            // The bitrate is in kbit/s, without a unit: preset 3 gives "--bitrate 48", and a cast
            // adds " --cvbr".
            out.options = "--bitrate " + bitrate;
            if (!out.has_file) out.options += " --cvbr";
            cast_rule();
            st = out.has_file ? 42 : 43;
            out.start = true;
            break;
        }
        case PresetFamily::flac: {
            out.kind = EncoderKind::flac;
            out.flags |= encoder_flag::fp_16bit;
            // Only a cast gets options, with the stream wrapped in Ogg; a file is written with an
            // empty option text.
            if (!out.has_file) out.options = "--ogg --no-padding --no-seektable --limit-min-bitrate";
            cast_rule();
            st = out.has_file ? 51 : 52;
            out.start = true;
            break;
        }
        case PresetFamily::wav: {
            out.kind = EncoderKind::wav;
            out.flags |= encoder_flag::pcm | encoder_flag::fp_16bit;
            st = 61;
            out.start = true;
            break;
        }
        case PresetFamily::video:
        case PresetFamily::none:
            break;
    }
    return out;
}

std::int32_t creaencoder(encoder_job& job, int queue_flag, std::span<const encoder_preset> table,
                         EncoderHost& host, EncoderOptionTable options) {
    int step = 0;
    // Cleared first, so that each early return and the catch block leave the job with handle 0
    // instead of one from an earlier start.
    job.encoder_handle = 0;
    try {
        const std::optional<PcmFormat> format = host.channel_format(job.source_channel);
        if (!format) {
            host.set_last_error(kInvalidHandle);
            return 0;
        }
        const EncoderStart start = plan_encoder_start(job, queue_flag, table, options, &step);
        // No error code is set on this path, so the host's last error stays as it was.
        if (!start.start) return 0;

        EncoderSettings settings;
        settings.kind = start.kind;
        settings.options = start.options;
        settings.file_path = start.has_file ? local_path(start.file) : std::string();
        // The encoder takes its settings as separate fields, so the planned bits are unpacked
        // here; the same bits also go whole to attach_encoder.
        settings.pcm_16bit = (start.flags & encoder_flag::fp_16bit) != 0;
        settings.start_paused = (start.flags & encoder_flag::pause) != 0;
        settings.queued = (start.flags & encoder_flag::queue) != 0;
        settings.cast_real_time_limit = (start.flags & encoder_flag::cast_no_limit) == 0;
        auto encoder = std::make_shared<Encoder>(std::move(settings));
        // Opened before it is attached, because the channel feeds an encoder from the moment it is
        // set on it.
        if (!encoder->open(*format)) {
            // The encoder has logged what it refused; the caller shows the code's text.
            host.set_last_error(encoder->status().code);
            return 0;
        }
        const std::int32_t handle = host.attach_encoder(job.source_channel, encoder, start.flags);
        if (handle == 0) {
            // The encoder is already open at this point but no channel owns it, so it has to be
            // dropped here. The host has set its own error code.
            encoder->discard();
            return 0;
        }
        job.encoder_handle = handle;
        return handle;
    } catch (...) {
        // Building or writing the log line can throw too; the inner try keeps that from reaching
        // the caller. A preset outside the table logs step 0, an MP3 row with no channels step 11.
        try {
            const ErrorInfo info = error_info_of(std::current_exception());
            write_debug_log("<Error on creaencoder " + info.description +
                            " Lastsub: " + std::to_string(step) + " >");
        } catch (...) {
        }
        return job.encoder_handle;
    }
}

}  // namespace vorna
