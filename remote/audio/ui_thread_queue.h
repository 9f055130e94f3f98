// Port: work a worker hands to the user-interface thread, run there later in the event loop's order
// (the application's event loop by default; a test that drives the loop itself provides its own).
//
// Threading contract: run_later is called on any thread; the work runs on the user-interface thread.
#pragma once

#include <functional>

namespace vorna {

class UiThreadQueue {
public:
    virtual void run_later(std::function<void()> work) = 0;

protected:
    ~UiThreadQueue() = default;
};

}  // namespace vorna
