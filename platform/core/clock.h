// Wall clock as OLE date values and a monotonic clock for time-outs, both replaceable in tests.
#pragma once

#include <atomic>
#include <cstdint>

namespace vorna {

// Date-time values count days since 1899-12-30 in local time, the time of day as the fraction.
class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time now, as an OLE date value.
    virtual double now() const = 0;
    // Milliseconds on a clock that never jumps (time-outs, idle checks, tick counts).
    virtual std::int64_t monotonic_ms() const = 0;
};

class SystemClock final : public Clock {
public:
    double now() const override;
    std::int64_t monotonic_ms() const override;
};

// The clock every part of the program asks. Any thread may call it; set_clock is for start-up and tests.
const Clock& app_clock();
void set_clock(const Clock* clock);  // nullptr restores the system clock

// Today's date at 00:00 and today's day number (whole part of now()).
double today();
std::int32_t today_day_number();

// A clock for tests: "now" and the monotonic time are set by the test and move only when told.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double now_value = 46377.5, std::int64_t monotonic = 1'000'000)
        : now_(now_value), mono_(monotonic) {}
    double now() const override { return now_.load(); }
    std::int64_t monotonic_ms() const override { return mono_.load(); }
    void set_now(double value) { now_.store(value); }
    void set_monotonic_ms(std::int64_t value) { mono_.store(value); }
    // Moves both clocks forward by the given milliseconds.
    void advance_ms(std::int64_t ms) {
        mono_.fetch_add(ms);
        double v = now_.load();
        now_.store(v + static_cast<double>(ms) / 86'400'000.0);
    }

private:
    std::atomic<double> now_;
    std::atomic<std::int64_t> mono_;
};

// Installs a clock for the lifetime of the object (tests).
class ScopedClock {
public:
    explicit ScopedClock(const Clock& c) { set_clock(&c); }
    ~ScopedClock() { set_clock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace vorna
