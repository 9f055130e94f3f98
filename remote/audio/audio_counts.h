// Port: what the diagnostic report counts of the audio engine (provided by the engine's core).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class AudioCounts {
public:
    virtual ~AudioCounts() = default;
    // The audio kit's open handles.
    virtual int audio_handle_count() = 0;
    // Whether the pre-listen element's video channel is on a device.
    virtual bool prelisten_video_on_device() = 0;
};

}  // namespace vorna
