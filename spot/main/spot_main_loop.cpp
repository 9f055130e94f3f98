// The one-second tick and the idle rule of the spot program.
#include "spot/main/spot_main_loop.h"

#include "platform/core/errors.h"
#include "spot/studiolink/link_slot_watch.h"

namespace vorna {

SpotMainLoop::SpotMainLoop(SpotLoopHooks hooks, std::function<double()> seconds)
    : hooks_(std::move(hooks)), seconds_(std::move(seconds)) {
    tick_ = last_activity_ = seconds_();
}

void SpotMainLoop::activity() { last_activity_ = seconds_(); }

double SpotMainLoop::idle_seconds() const { return seconds_() - last_activity_; }

void SpotMainLoop::turn() {
    const double now = seconds_();
    // A timer may fire a few milliseconds early: a hundredth of a second counts as the full second.
    if (now - tick_ < 0.99) return;
    tick_ = now;
    guarded("tcp_timeout", [&] {
        if (watch_) watch_->close_idle_slots();
    });
    if (now - last_activity_ < kSpotIdleSeconds) return;
    if (hooks_.data_modified && hooks_.data_modified()) {
        if (hooks_.save_and_send) hooks_.save_and_send();
    } else if (!watch_ || !watch_->transfers_busy()) {
        if (hooks_.end_program) hooks_.end_program();
    }
}

}  // namespace vorna
