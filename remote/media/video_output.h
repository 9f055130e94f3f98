// Port: the window in which the video player shows its picture (provided by the program's pre-listen
// window; a program without one leaves it out).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>

namespace vorna {

class VideoOutputWindow {
public:
    // The native id of the video output for the player's "wid"; 0 when there is none to draw into
    // (the player then shows nothing, or its own output).
    virtual std::int64_t video_window_id() = 0;

protected:
    ~VideoOutputWindow() = default;
};

}  // namespace vorna
