// The spot program's main loop work, without its windows: once a second the socket time-out check,
// then the idle rule. After 1,800 s without mouse movement over the main window or its lists the rule
// fires on every tick: while any of the three modified flags is set it runs save-and-send (menu
// command 304, which does nothing without a connection, so the flags stay and the program stays open),
// otherwise, once no transfer slot (1..30) has a socket, it ends the program, also while still
// connected. Keystrokes do not count as activity.
//
// The loop is Qt's event loop; the program's one-second timer calls turn(). The seconds come from a
// clock that never jumps back (app_clock().monotonic_ms() in the program, a manual clock in tests).
// The loop is made early in the start-up; the studio link's slots join it once the parts are there.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace vorna {

class LinkSlotWatch;

inline constexpr double kSpotIdleSeconds = 1800.0;

// The program's own part of the rule.
struct SpotLoopHooks {
    std::function<bool()> data_modified;  // any of the customers, breaks and banners flags
    std::function<void()> save_and_send;  // menu command 304
    std::function<void()> end_program;    // the close request "1"
};

class SpotMainLoop {
public:
    // seconds: the program's seconds clock.
    SpotMainLoop(SpotLoopHooks hooks, std::function<double()> seconds);

    // The studio link's slots; nullptr (before the parts, after them): no slot times out and no
    // transfer runs.
    void join(LinkSlotWatch* watch) { watch_ = watch; }
    // Win_1_MouseMove and playlistview_MouseMove: the idle time counts from now.
    void activity();
    // One turn: the second's work when the clock is at least 1.0 s past the last tick.
    void turn();

    double idle_seconds() const;
    double last_activity_time() const { return last_activity_; }

private:
    SpotLoopHooks hooks_;
    LinkSlotWatch* watch_ = nullptr;
    std::function<double()> seconds_;
    double tick_ = 0;
    double last_activity_ = 0;
};

}  // namespace vorna
