// Port: the audio engine as an offline render uses it (provided by the running program's audio
// engine): the engine core whose tables, players and kit the render plays through, and a step run at
// the program's end while the audio kit is still there (a render still running finishes its file).
//
// Threading contract: user-interface thread; the end steps run there, in the order added.
#pragma once

#include <functional>

namespace vorna {

class RemoteAudio;

class RenderAudio {
public:
    virtual RemoteAudio& render_core() = 0;
    virtual void add_end_step(std::function<void()> step) = 0;

protected:
    ~RenderAudio() = default;
};

}  // namespace vorna
