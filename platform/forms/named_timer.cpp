// Named timers on QTimer.
#include "platform/forms/named_timer.h"

#include "platform/core/errors.h"
#include "platform/forms/controls.h"

namespace vorna {

// Wraps a QTimer that runs while the timer is enabled and its interval is above 0; the setters and
// restart all go through apply, and each timeout goes to fire.
NamedTimer::NamedTimer(std::string_view name, int interval_ms, QObject* parent)
    : QObject(parent), name_(name), interval_(interval_ms > 0 ? interval_ms : 0) {
    name_control(this, name);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &NamedTimer::fire);
}

void NamedTimer::apply() {
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}

void NamedTimer::set_interval(int ms) {
    const int v = ms > 0 ? ms : 0;
    // An unchanged interval returns here, so the running count is not started again.
    if (v == interval_) return;
    interval_ = v;
    apply();
}

void NamedTimer::set_enabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    apply();
}

void NamedTimer::restart() {
    enabled_ = true;
    apply();
}

void NamedTimer::fire() {
    guarded(name_ + "_Timer", [&] {
        if (handler_) handler_();
    });
    // Emitted after the handler, also when none is set.
    emit timer();
}

}  // namespace vorna
