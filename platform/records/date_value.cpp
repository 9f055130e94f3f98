// Date-time values split and counted at the whole second.
#include "platform/records/date_value.h"

#include <sys/stat.h>

#include <cmath>
#include <ctime>

namespace vorna {

namespace {
// Converts between date values and a straight count of seconds, and takes values apart into
// calendar fields. Splitting goes through the seconds count, so the range check and the rounding
// happen in one place. A file's write time is built directly from its local calendar fields
// instead.
constexpr std::int64_t kDaySeconds = 86'400;

// Rounds towards minus infinity where plain division rounds towards zero. For -64800 / 86400 the
// quotient 0 becomes -1, which leaves a time of day of 21600 seconds, not a negative one.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
}  // namespace

// Whole parts -657434..2958465 are dates of years 100 to 9999 (a negative whole part with a fraction
// still names its own day).
bool is_valid_date_value(double value) {
    // The lower bound is exclusive and one day early, so -657434.75 still passes as 18:00 of the
    // first day.
    return std::isfinite(value) && value > kFirstDateValue - 1.0 && value < std::floor(kLastDateValue) + 1.0;
}

std::optional<std::int64_t> date_value_seconds(double value) {
    if (!is_valid_date_value(value)) return std::nullopt;
    const double day = std::trunc(value);
    const double fraction = std::fabs(value - day);
    // The fraction is added even for negative values: -1.25 gives -86400 + 21600 = -64800. A
    // fraction that rounds up to 86400 carries into the next day by itself.
    const std::int64_t seconds = static_cast<std::int64_t>(day) * kDaySeconds +
                                 std::llround(fraction * static_cast<double>(kDaySeconds));
    // Just under midnight of 9999-12-31 would round into the year 10000.
    if (seconds >= (static_cast<std::int64_t>(kLastDateValue) + 1) * kDaySeconds) return std::nullopt;
    return seconds;
}

double date_value_from_seconds(std::int64_t seconds) {
    const std::int64_t day = floor_div(seconds, kDaySeconds);
    const double time = static_cast<double>(seconds - day * kDaySeconds) / static_cast<double>(kDaySeconds);
    // Before day 0 the time is subtracted, because the fraction's size is the time of day: -64800
    // gives day -1 and time 0.25, so -1.25.
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

std::optional<CivilDateTime> split_date_value(double value) {
    const auto seconds = date_value_seconds(value);
    if (!seconds) return std::nullopt;
    const std::int64_t day = floor_div(*seconds, kDaySeconds);
    const std::int64_t time = *seconds - day * kDaySeconds;
    // Only the whole day goes in; the time fields are then set from the integer seconds, so no
    // second rounding can disagree with the first.
    CivilDateTime out = civil_from_ole(static_cast<double>(day));
    out.hour = static_cast<int>(time / 3600);
    out.minute = static_cast<int>(time / 60 % 60);
    out.second = static_cast<int>(time % 60);
    out.millisecond = 0;
    return out;
}

double file_write_date(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    std::tm local{};
    const std::time_t t = st.st_mtime;
    if (!::localtime_r(&t, &local)) return 0;
    return ole_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec);
}

}  // namespace vorna
