// Date-time values (f64 days since 1899-12-30, time of day as the fraction) split and counted at the
// whole second, as the language runtime's date functions see them, and a file's last-write date.
//
// The runtime rounds a date-time to the nearest second before it takes it apart, so 10:00:59.6 is
// 10:01:00 for its hour, minute and second and for every formatted text. Values before 1899-12-30
// keep the runtime's rule: the whole part counts days backwards, the fraction counts forward from
// the start of that day (-1.25 is 1899-12-29 06:00).
//
// Stateless; safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/ole_date.h"

namespace vorna {

// The runtime's date range: 0100-01-01 00:00:00 to 9999-12-31 23:59:59.
inline constexpr double kFirstDateValue = -657434.0;
inline constexpr double kLastDateValue = 2958465.0;  // 9999-12-31 (up to 23:59:59)

// A finite value inside the runtime's date range.
bool is_valid_date_value(double value);

// Seconds since 1899-12-30 00:00 on a straight time line (negative before it), the value rounded to
// the nearest second; nullopt outside the date range.
std::optional<std::int64_t> date_value_seconds(double value);
// The date-time value of such a count of seconds.
double date_value_from_seconds(std::int64_t seconds);

// Calendar date, time of day and weekday of a value rounded to the nearest second (millisecond 0);
// nullopt outside the date range.
std::optional<CivilDateTime> split_date_value(double value);

// The runtime's FileDateTime: a file's last-write time as a date value of local time, to the whole
// second; 0 when it cannot be read (no file there, no permission).
double file_write_date(const std::string& path);

}  // namespace vorna
