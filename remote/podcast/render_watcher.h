// Port: what follows a podcast render besides its display (provided by PodcastPanel): the render
// mixer as it is made, and the end of the render.
//
// Threading contract: user-interface thread, from the renderer's steps.
#pragma once

#include "platform/audio/audio_kit.h"

namespace vorna {

class RenderWatcher {
public:
    // The render mixer exists (before the encoder starts): the DSP plug-in goes onto it here.
    virtual void mixer_ready(audio::Handle mixer) = 0;
    // The render has ended (after the success message, a stop or a failure); the panel resets.
    virtual void finished() = 0;

protected:
    ~RenderWatcher() = default;
};

}  // namespace vorna
