// Port: a step run from the event loop after some milliseconds (EventLoopSteps below runs it on Qt's
// timers; tests queue the steps and run them in their own order).
//
// Threading contract: user-interface thread; the step runs later on the same thread.
#pragma once

#include <functional>
#include <memory>

class QObject;

namespace vorna {

class DelayedSteps {
public:
    virtual void after(int ms, std::function<void()> step) = 0;

protected:
    ~DelayedSteps() = default;
};

// Single-shot timers of the running event loop; a step still waiting when this object goes does not
// run.
class EventLoopSteps final : public DelayedSteps {
public:
    EventLoopSteps();
    ~EventLoopSteps();
    void after(int ms, std::function<void()> step) override;

private:
    std::unique_ptr<QObject> timers_;  // the context of the waiting steps
};

}  // namespace vorna
