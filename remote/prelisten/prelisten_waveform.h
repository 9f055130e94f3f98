// The pre-listen waveform's generations: the still picture of the pre-listen file (or of the
// transition mixer) for the view, the real-time picture of the pre-listen stream through a push
// stream of 0.3 s, the frame callback that drops what belongs to a channel no longer shown, and the
// pictures on their way to the window (posted as WM_APP_WAVEFORM_READY with the channel and the
// picture's number, or WM_APP_WAVEFORM_ERROR with an error code).
//
// Threading contract: user-interface thread, except the frame callback, which runs on the renderer's
// threads: it reads the cancel channel (an atomic), asks the kit whether the channel is alive, puts a
// picture into the store and posts; it touches no window.
#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/waveform/waveform_kit.h"
#include "platform/waveform/waveform_pictures.h"
#include "remote/prelisten/prelisten_object.h"
#include "remote/prelisten/waveform_view.h"

namespace vorna {

// The waveform colour of the pictures (COLORREF).
inline constexpr std::uint32_t kWaveformColour = 0x00FF00;

class PrelistenWaveform {
public:
    // kit: the renderer (set_kit later when it comes after the audio engine; nothing is drawn without).
    explicit PrelistenWaveform(PrelistenObject& object, waveform::WaveformKit* kit = nullptr);
    void set_kit(waveform::WaveformKit* kit) { kit_ = kit; }

    waveform::WaveformPictures& pictures() { return pictures_; }

    // generaonda: a still picture of the view at the size; the channel it belongs to (0 when
    // nothing was generated). A kit error is posted as WM_APP_WAVEFORM_ERROR.
    audio::Handle generaonda(WaveView view, int width, int height);
    // generaondrealtime: the real-time picture of the pre-listen stream (nothing when `shown_channel`
    // already is that stream); the channel it belongs to, 0 when nothing was started.
    audio::Handle generaondrealtime(int width, int height, audio::Handle shown_channel);
    // Frees the real-time picture's push stream (its generation ends when the stream has gone).
    void free_real_time_stream();
    // The channel whose running generation stops at its next block.
    void cancel(audio::Handle channel) { object_.tables().waveform_cancel_channel.store(channel); }
    // Whether a picture for the channel belongs on the panel: the pre-listen stream or the transition mixer.
    bool is_current(audio::Handle channel) const;
    // waveform_frame_callback of generations for `channel`.
    waveform::FrameCallback frame_callback();

private:
    PrelistenObject& object_;
    waveform::WaveformKit* kit_;
    waveform::WaveformPictures pictures_;
};

}  // namespace vorna
