// Conversions between seconds, clock texts, date-time values and day numbers: durations as
// "hh:mm:ss", hundredths as two digits, time of day in seconds, seconds until a time of day, dates
// with and without their year.
//
// Durations and cue times are 32-bit float seconds and are computed in 32-bit float arithmetic, so
// the results match the stored files digit for digit (1.01 has "00" hundredths). Date-time values
// are f64 OLE days; day numbers are their whole part. Dates are shown only between 1990 and 2099;
// a date in the year 2000 stands for a day and month of every year.
//
// Re-entrant and stateless; safe on any thread (failures write one line to the debug log).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorna {

// First and last day numbers of the dates the program shows (1990-01-01 and 2099-12-31).
inline constexpr std::int32_t kFirstShownDay = 32874;
inline constexpr std::int32_t kLastShownDay = 73050;

// "hh:mm:ss" of a duration, fractions dropped; hours are not limited ("100:00:00"). Negative and
// not-a-number count as 0. A value too large for the hour count logs "Error on sectotime " and
// gives the empty text.
std::string sectotime(float seconds);

// With hide on: leading zero groups of a sectotime text become "-" and the text is shortened
// ("00:00:05" -> "-:--:05", "01:02:03" -> "1:02:03"; an all-zero time -> ""). With hide off: the
// leading "0" characters become blanks ("00:05:07" -> "  :05:07").
std::string nascondizeri(std::string_view time_text, bool hide);

// A count written with at least `digits` digits, its leading zeros shown as blanks (nascondizeri
// with hide off): 5 in two digits is " 5", 12 is "12", 0 is two blanks.
std::string blank_padded_count(std::int32_t count, std::size_t digits);

// The hundredths of a duration as at least two digits ("50" for 12.5, "00" for 1.01 in 32 bits).
// Not-a-number or infinity logs "Error on dammi_centesimi " and gives the empty text.
std::string dammi_centesimi(float seconds);

// The sectotime arithmetic into three outputs that the caller has set to 0: hours are written only
// from 3600 s up, minutes only when something is left after the hours, seconds always; the carries
// of 60 seconds and 60 minutes add to the outputs as they stand.
void sectotimedmy(float seconds, std::int32_t& hours, std::int32_t& minutes, std::int32_t& secs);

// Hours x 3600 + minutes x 60 + seconds, each text read as a whole number (leading blanks skipped,
// reading stops at the first non-digit, empty reads 0). Results beyond the 32-bit range saturate.
std::int32_t hms_to_seconds(std::string_view hours, std::string_view minutes, std::string_view seconds);

// Seconds since midnight of the value's time of day (rounded to the whole second like the
// runtime's Hour/Minute/Second). A value outside the date range logs "Error on omstosecint " and
// gives 0.
std::int32_t omstosecint(double date_value);

// Whole seconds from the date-time to the next moment (that day or the next) at the given time of
// day; never negative. 0 for a date-time outside the date range.
std::int32_t seconds_until_time(double date_value, std::int32_t time_of_day);

// The date-time as text in the given format ("Long Date" when empty); the empty text unless the
// value rounded to the nearest day is after 1990-01-01 and before 2099-12-31.
std::string format_date(double date_value, std::string_view format);

// The day as text in the given format ("Long Date" when empty), trimmed; a day of the years 2000
// and 2001 (a date without a year) is always "d mmmm" ("5 March"). The empty text unless the day
// lies in 1990-01-01..2099-12-30.
std::string format_date_serial(std::int32_t day_number, std::string_view format);

// Makes a yearly range concrete for the period around the day: when both days are after 1989-12-31
// and the start lies in 2000, the start moves to the day's year and an end in 2000 or 2001 moves
// there too. A period that runs over the new year (its end falls before its start) ends in the next
// year, or, when the day lies at or before this year's end, began in the year before: on 15 January
// the period 1 December .. 31 January is the one that began last December. 29 February becomes
// 1 March in a year without it.
void yearless_range_for_day(std::int32_t& start_day, std::int32_t& end_day, std::int32_t day);

// yearless_range_for_day around today (app_clock()).
void yearless_range_to_this_year(std::int32_t& start_day, std::int32_t& end_day);

// Whether the range comes back every year: a yearless start (in 2000) with an end in 2000 or 2001.
// Such a range is over only until its days come round again.
bool every_year_range(std::int32_t start_day, std::int32_t end_day);

}  // namespace vorna
