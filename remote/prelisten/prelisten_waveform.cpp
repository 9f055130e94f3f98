// The pre-listen waveform's generations and their frame callback.
#include "remote/prelisten/prelisten_waveform.h"

#include <cmath>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "remote/audio/audio_engine.h"
#include "remote/records/window_messages.h"

namespace vorna {

namespace {

// Frames of a channel's seconds (byte positions of four-byte samples over its channels, rounded).
std::int64_t frames_of(audio::AudioKit& kit, audio::Handle channel, int chans, double seconds) {
    const std::int64_t bytes = kit.channel_seconds_to_bytes(channel, seconds < 0 ? 0 : seconds);
    // A failed conversion (negative) or an unknown channel count gives 0 frames; the latter would
    // otherwise divide by zero.
    if (bytes < 0 || chans <= 0) return 0;
    // A stereo frame takes 8 bytes, so 352800 bytes are 44100 frames.
    return static_cast<std::int64_t>(std::llround(static_cast<double>(bytes) / (4.0 * chans)));
}

}  // namespace

PrelistenWaveform::PrelistenWaveform(PrelistenObject& object, waveform::WaveformKit* kit)
    : object_(object), kit_(kit) {}

bool PrelistenWaveform::is_current(audio::Handle channel) const {
    // Zero is refused first, since transition_mixer is 0 when there is none and would match it.
    if (channel == 0) return false;
    PrelistenTables& t = object_.tables();
    return channel == object_.object().stream || channel == t.transition_mixer;
}

// The callback captures plain pointers to the player, the cancel word and the picture store, as it
// runs on the renderer's threads. All three must outlive every generation started with it.
waveform::FrameCallback PrelistenWaveform::frame_callback() {
    PrelistenPlayer* player = object_.player();
    std::atomic<std::uint32_t>* cancel = &object_.tables().waveform_cancel_channel;
    waveform::WaveformPictures* store = &pictures_;
    return [player, cancel, store](waveform::WaveformFrame& frame) {
        const auto channel = static_cast<audio::Handle>(frame.user);
        if (!player || player->kit().channel_get_device(channel) == -1 || cancel->load() == channel) {
            // Clearing the word uses up the cancel request, so it does not also stop a later
            // generation of the same channel.
            cancel->store(0);
            return false;  // the picture is dropped with the frame
        }
        if (frame.error != 0) {
            post_message(WM_APP_WAVEFORM_ERROR, 0, frame.error);
        } else if (!frame.picture.isNull()) {
            // Only the picture's number travels in the message; the image waits in the store,
            // where it is put before the message is posted.
            post_message(WM_APP_WAVEFORM_READY, static_cast<std::intptr_t>(channel),
                         store->put(std::move(frame.picture)));
        }
        return true;
    };
}

// A transition mixer with readable channel info takes precedence; otherwise the picture comes from
// the file behind the pre-listen stream. The channel is declared outside the try, so an error
// after it was chosen still returns it.
audio::Handle PrelistenWaveform::generaonda(WaveView view, int width, int height) {
    audio::Handle channel = 0;
    try {
        PrelistenPlayer* player = object_.player();
        if (!player || !kit_) return 0;
        audio::AudioKit& kit = player->kit();
        PrelistenTables& t = object_.tables();
        const playout_element& o = object_.object();
        waveform::WaveformOptions options;
        audio::ChannelInfo info;
        if (t.transition_mixer != 0 && kit.channel_get_info(t.transition_mixer, info)) {
            channel = t.transition_mixer;
            // Only the view's length counts for the mixer: its picture starts at frame 0, whatever
            // view.start is.
            const std::int64_t frames = frames_of(kit, channel, info.chans, view.span());
            options = waveform::still_picture_options("", channel, width, height, kWaveformColour, 0, frames,
                                                      channel);
        } else {
            channel = o.stream;
            std::string file;
            if (kit.channel_get_info(channel, info)) file = info.filename;
            // Without a file name or loaded media there is nothing to draw, and 0 tells the caller
            // so.
            if (file.empty() || !object_.media()) return 0;
            const std::int64_t first = frames_of(kit, channel, info.chans, view.start);
            const std::int64_t frames = frames_of(kit, channel, info.chans, view.span());
            // The renderer gets the file and no channel to read from, but the frames still carry
            // the pre-listen channel, by which the callback checks and posts them.
            options = waveform::still_picture_options(file, 0, width, height, kWaveformColour, first, frames,
                                                      channel);
        }
        write_debug_log("SampleDisplay_CreatePictureHandle " + std::to_string(channel) + " - " +
                        std::to_string(width) + " x " + std::to_string(height));
        // Cleared before the start, because a cancel left over for this channel would end the new
        // generation at its first frame.
        t.waveform_cancel_channel.store(0);
        const int result = kit_->create_picture(options, frame_callback());
        if (result != 0) post_message(WM_APP_WAVEFORM_ERROR, 0, result);
    } catch (...) {
        log_procedure_error("generaonda index 0 -");
    }
    return channel;
}

audio::Handle PrelistenWaveform::generaondrealtime(int width, int height, audio::Handle shown_channel) {
    try {
        PrelistenPlayer* player = object_.player();
        if (!player || !kit_) return 0;
        audio::AudioKit& kit = player->kit();
        PrelistenTables& t = object_.tables();
        const audio::Handle stream = object_.object().stream;
        audio::ChannelInfo info;
        // These checks come before the old push stream is freed, so a refused call leaves a
        // running picture alone.
        if (stream == shown_channel || !kit.channel_get_info(stream, info) || info.chans <= 0) return 0;
        // The tables hold a single push handle; the old one must be released before it is
        // overwritten below.
        free_real_time_stream();
        const audio::Handle push =
            kit.stream_create_push(info.freq, info.chans, audio::stream_float | audio::stream_decode);
        if (push == 0) {
            post_message(WM_APP_WAVEFORM_ERROR, 0, audio::AudioKit::last_error());
            return 0;
        }
        // At most 0.3 s wait in the push stream: the mixing thread's copy never waits for the picture.
        const double limit = std::round(0.3 * info.freq) * info.chans * 4;
        // For 44100 Hz stereo this is 13230 frames * 2 channels * 4 bytes = 105840 bytes. Rounding
        // the frames first keeps the limit a whole number of frames.
        kit.channel_set_attribute(push, audio::Attribute::push_limit, static_cast<float>(limit));
        kit.channel_set_dsp(stream, player->push_copy_dsp(push), 0x7FFFFFFF);
        // Ties the push stream to the pre-listen stream: the sync fires when that one is freed and
        // is handed the push handle.
        kit.channel_set_sync(stream, audio::sync_free, 0, player->free_stream_sync_proc(), push);
        // Samples are read from the push stream, while the frames are labelled with the pre-listen
        // stream. That is the handle cancel and is_current compare; they do not know the push
        // handle.
        const waveform::WaveformOptions options =
            waveform::real_time_options(push, width, height, kWaveformColour, info.freq, stream);
        write_debug_log("SampleDisplay_CreateRealTime " + std::to_string(stream) + " - " +
                        std::to_string(width) + " x " + std::to_string(height));
        // Recorded before the renderer starts, so free_real_time_stream can release it even when
        // the start reports an error. Such an error is posted, and the stream is still returned.
        t.real_time_stream = push;
        t.waveform_cancel_channel.store(0);
        const int result = kit_->create_real_time(options, frame_callback());
        if (result != 0) post_message(WM_APP_WAVEFORM_ERROR, 0, result);
        return stream;
    } catch (...) {
        log_procedure_error("generaondrealtime  -");
        return 0;
    }
}

void PrelistenWaveform::free_real_time_stream() {
    PrelistenTables& t = object_.tables();
    if (t.real_time_stream == 0) return;
    // The renderer is stopped first because it reads from the stream freed next.
    if (kit_) kit_->stop_real_time();
    if (PrelistenPlayer* player = object_.player()) player->kit().channel_free(t.real_time_stream);
    // Zero marks it as released, so a repeated call returns at once and does not free the handle
    // twice.
    t.real_time_stream = 0;
}

}  // namespace vorna
