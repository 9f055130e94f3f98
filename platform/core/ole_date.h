// Calendar arithmetic on OLE date values (days since 1899-12-30, time of day as the fraction).
#pragma once

#include <cstdint>

namespace vorna {

struct CivilDateTime {
    int year = 1899, month = 12, day = 30;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;   // 0..23, 0..59, 0..59
    int millisecond = 0;
    int weekday = 7;  // 1 Sunday .. 7 Saturday, as the platform's Weekday()
};

// Day number of a calendar date (may be negative before 1899-12-30). Month and day out of range roll
// over the way the platform's date constructor does (month 13 = January of the next year,
// 29 February in a common year = 1 March).
std::int32_t ole_day_from_civil(int year, int month, int day);

// Splits an OLE value into its calendar date and time of day. The time is rounded to the nearest
// millisecond first, so 0.99999999 of a day reads as 00:00:00 of the next day like the platform does.
// Values before 1899-12-30 keep the platform's rule: the fraction counts forward from the day's start.
CivilDateTime civil_from_ole(double value);

// Joins a date and a time of day into an OLE value.
double ole_from_civil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The day names and month names of the system's language (English here).
const char* month_name(int month);          // 1..12: "January"
const char* month_abbreviation(int month);  // "Jan"
const char* weekday_name(int weekday);      // 1 Sunday .. 7: "Sunday"
const char* weekday_abbreviation(int weekday);

}  // namespace vorna
