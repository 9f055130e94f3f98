// Steps run later from the event loop.
#include "platform/hub/delayed_steps.h"

#include <QObject>
#include <QTimer>

namespace vorna {

EventLoopSteps::EventLoopSteps() : timers_(std::make_unique<QObject>()) {}

EventLoopSteps::~EventLoopSteps() = default;

void EventLoopSteps::after(int ms, std::function<void()> step) {
    QTimer::singleShot(ms, timers_.get(), std::move(step));
}

}  // namespace vorna
