// System and replaceable clocks.
#include "platform/core/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace vorna {

namespace {
const SystemClock system_clock_instance;
std::atomic<const Clock*> current_clock{&system_clock_instance};

// Days from 1899-12-30 to 1970-01-01.
constexpr double kUnixEpochOle = 25569.0;
}  // namespace

double SystemClock::now() const {
    using namespace std::chrono;
    const auto tp = system_clock::now();
    const auto secs = time_point_cast<seconds>(tp);
    const double frac = duration<double>(tp - secs).count();
    std::time_t t = system_clock::to_time_t(secs);
    // The offset from UTC of the second, asked of the system once per second and thread.
    thread_local std::time_t offset_of = -1;
    thread_local long offset = 0;
    if (t != offset_of) {
        std::tm local{};
        localtime_r(&t, &local);
        offset = local.tm_gmtoff;
        offset_of = t;
    }
    // Local wall time expressed as if it were UTC, so the OLE value carries the local day and hour.
    const double local_seconds = static_cast<double>(t) + static_cast<double>(offset) + frac;
    return kUnixEpochOle + local_seconds / 86400.0;
}

std::int64_t SystemClock::monotonic_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const Clock& app_clock() { return *current_clock.load(); }

void set_clock(const Clock* c) { current_clock.store(c ? c : &system_clock_instance); }

double today() { return std::floor(app_clock().now()); }

std::int32_t today_day_number() { return static_cast<std::int32_t>(std::floor(app_clock().now())); }

}  // namespace vorna
