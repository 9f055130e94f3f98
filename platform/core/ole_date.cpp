// Calendar arithmetic on OLE date values.
#include "platform/core/ole_date.h"

#include <cmath>

namespace vorna {

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the end.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to get the floor: year
    // -1 lands in era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, this gives the days before the month: 0 for March, (153 * 11 + 2) / 5
    // = 337 for February.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so that dividing by 365 gives the year. For the last day of an era,
    // 146096 - 100 + 4 - 1 = 145999 gives year 399; without the last term it would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

constexpr std::int64_t kOleEpochFromUnix = -25569;  // 1899-12-30 in days from 1970-01-01

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kMonthsShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kDaysShort[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
}  // namespace

std::int32_t ole_day_from_civil(int year, int month, int day) {
    // Roll months first, then let the day count run on from the first of that month.
    std::int64_t y = year;
    std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
    // Floor division again: month 0 has index -1 and becomes December of the year before, month 13
    // has index 12 and becomes January of the next.
    y += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    const std::int64_t first = days_from_civil(y, static_cast<unsigned>(m0 + 1), 1);
    // The day is only added, so day 0 is the last day of the month before. Subtracting the
    // negative epoch adds 25569, the value of 1970-01-01.
    return static_cast<std::int32_t>(first + (day - 1) - kOleEpochFromUnix);
}

CivilDateTime civil_from_ole(double value) {
    CivilDateTime out;
    // Infinity and NaN give the default, 1899-12-30 00:00:00, and never reach the integer
    // conversions below.
    if (!std::isfinite(value)) return out;
    // Truncation, not floor, keeps the fraction counting forward below zero: -1.25 is day -1 with
    // 0.25, so 1899-12-29 06:00.
    double day_part = std::trunc(value);
    double frac = std::fabs(value - day_part);
    std::int64_t ms = static_cast<std::int64_t>(std::llround(frac * 86'400'000.0));
    std::int64_t day = static_cast<std::int64_t>(day_part);
    // Rounding can fill the whole day: 1.999999999 gives 86,400,000 ms, which would read as hour
    // 24 without the carry.
    if (ms >= 86'400'000) {
        ms -= 86'400'000;
        day += value < 0 ? -1 : 1;
    }
    civil_from_days(day + kOleEpochFromUnix, out.year, out.month, out.day);
    out.hour = static_cast<int>(ms / 3'600'000);
    out.minute = static_cast<int>(ms / 60'000 % 60);
    out.second = static_cast<int>(ms / 1000 % 60);
    out.millisecond = static_cast<int>(ms % 1000);
    // 1899-12-30 was a Saturday (7).
    std::int64_t wd = ((day % 7) + 7 + 6) % 7;  // 0 = Sunday
    out.weekday = static_cast<int>(wd) + 1;
    return out;
}

double ole_from_civil(int year, int month, int day, int hour, int minute, int second) {
    const double d = ole_day_from_civil(year, month, day);
    const double t = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before the epoch the time is subtracted, matching civil_from_ole: day -1 at 06:00 is -1.25.
    return d >= 0 ? d + t : d - t;
}

// Out-of-range numbers give an empty string, never a null pointer, in all four name functions.
const char* month_name(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : ""; }
const char* month_abbreviation(int month) { return month >= 1 && month <= 12 ? kMonthsShort[month - 1] : ""; }
const char* weekday_name(int weekday) { return weekday >= 1 && weekday <= 7 ? kDays[weekday - 1] : ""; }
const char* weekday_abbreviation(int weekday) {
    return weekday >= 1 && weekday <= 7 ? kDaysShort[weekday - 1] : "";
}

}  // namespace vorna
