// Port: taking the message window allerta off the screen, as closing it does, when what it told (a
// "please wait" while connecting) is over (provided by the message window, allerta_window.h).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class MessageWindowHiding {
public:
    // allerta_Close: the window's tag emptied and the window hidden.
    virtual void hide_window() = 0;

protected:
    ~MessageWindowHiding() = default;
};

}  // namespace vorna
