// Named timers: the timer controls of the forms runtime (name, interval, enabled, one Timer event).
//
// User-interface thread only. As with the platform's timers, an interval of 0 keeps the timer from
// firing even while it is enabled; changing the interval of a running timer starts the count again.
// The Timer event runs guarded: an exception is logged "Error on <name>_Timer ..." and the timer goes on.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <string_view>

namespace vorna {

class NamedTimer : public QObject {
    Q_OBJECT
public:
    explicit NamedTimer(std::string_view name, int interval_ms = 0, QObject* parent = nullptr);

    const std::string& name() const { return name_; }

    int interval() const { return interval_; }
    void set_interval(int ms);
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Disable and enable again: the full interval counts from now.
    void restart();

    // The Timer event procedure.
    void set_handler(std::function<void()> handler) { handler_ = std::move(handler); }

    // Runs the Timer event now, as the program does when it calls a timer's handler directly.
    void fire();

signals:
    void timer();

private:
    void apply();

    std::string name_;
    int interval_ = 0;
    bool enabled_ = false;
    QTimer timer_;
    std::function<void()> handler_;
};

}  // namespace vorna
