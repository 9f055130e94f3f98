// The window myai in which the AI assistant shows its answers: built and shown for a question, whether
// it is visible, its browser sent to an address, and its timer tmrai (1000 ms) that collects an answer
// while one is coming.
//
// Threading contract: user-interface thread only.
#pragma once

#include <string>

namespace vorna {

class AiAnswerWindow {
public:
    // build_myai_window: the window made when it is not there yet, and shown.
    virtual void show_window() = 0;
    virtual bool window_visible() const = 0;
    virtual void navigate(const std::string& address) = 0;
    // The timer tmrai on or off.
    virtual void enable_timer(bool on) = 0;

protected:
    ~AiAnswerWindow() = default;
};

}  // namespace vorna
