// Port: the main program's running audio engine, for a part that drives the engine's core itself
// (the podcast renderer), and the steps such a part runs at the program's end while the kit is still
// there (provided by the audio engine's part).
//
// Threading contract: user-interface thread. The core's own contract is in audio_engine.h.
#pragma once

#include <functional>

namespace vorna {

class RemoteAudio;

class AudioEngineHost {
public:
    // The engine's core; it lives as long as the program's parts.
    virtual RemoteAudio& audio_core() = 0;
    // A step run at the end's audio step before the kit goes (a render finishing its file), in the
    // order added.
    virtual void add_end_step(std::function<void()> step) = 0;

protected:
    ~AudioEngineHost() = default;
};

}  // namespace vorna
