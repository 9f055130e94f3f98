// Port: a step run on a later turn of the event loop (provided by the rotation's part of the program,
// on single-shot timers that end with it).
//
// Threading contract: user-interface thread; the step runs there too, never inside the call.
#pragma once

#include <functional>

namespace vorna {

class LaterSteps {
public:
    // Runs step once ms milliseconds have passed (0: at the next turn); an error it throws is logged.
    virtual void after(int ms, std::function<void()> step) = 0;

protected:
    ~LaterSteps() = default;
};

}  // namespace vorna
