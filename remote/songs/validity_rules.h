// Validity rules (when an item may air), the holiday table, whole hours between two date-times and
// the texts that show a rule in lists and captions.
//
// Day numbers count days from 1899-12-30 (day 1 is Sunday 1899-12-31); the weekday index of day d is
// (d - 1) mod 7, 0 Sunday .. 6 Saturday. Week numbers (bits 9 and 10 of the day flags) follow the
// platform's week-of-year function: weeks start on Sunday and week 1 holds 1 January, the same as the
// "ww" date pattern.
//
// Threading: check_calendario, dimmifesta, DateDiff and the text forms keep no state and only read
// the holiday table, so they run on their caller's thread (the song import and the media opener call
// them off the user-interface thread). load_holidays writes the table and runs on the user-interface
// thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"

namespace vorna {

inline constexpr std::size_t kHolidayEntries = 16;
using HolidayTable = std::span<const std::int32_t, kHolidayEntries>;

// Bits of validity_rule::day_flags above the seven weekdays.
namespace day_flag {
inline constexpr std::int16_t not_odd_days = 1 << 7;
inline constexpr std::int16_t not_even_days = 1 << 8;
inline constexpr std::int16_t not_odd_weeks = 1 << 9;
inline constexpr std::int16_t not_even_weeks = 1 << 10;
inline constexpr std::int16_t not_on_holidays = 1 << 11;
inline constexpr std::int16_t only_on_holidays = 1 << 12;
}  // namespace day_flag

// The states of a rule on a day: why it does not admit the day, when it does not.
namespace validity {
inline constexpr std::int32_t excluded = 0;  // weekday, day or week parity, month or holiday condition
inline constexpr std::int32_t valid = 1;
inline constexpr std::int32_t not_started = 2;  // before the first day
inline constexpr std::int32_t expired = 3;      // after the last day
}  // namespace validity

// The state of the rule on day d (a whole day number, taken as it is). The first and last days are
// tested before every other condition, so an expired rule answers expired on any day. A period whose
// last day lies before its first wraps (never expired; the days between answer not_started). Yearless
// periods as in check_calendario. Reads the holiday table only when bit 11 or 12 is set and d is not
// a Sunday; allocates nothing else.
std::int32_t validity_state(const validity_rule& rule, std::int32_t day, HolidayTable holidays);

// The facts of a day the rules test, worked out once for many rules.
struct ValidityDay {
    std::int32_t day = 0;
    int weekday = 0;  // 0 Sunday .. 6 Saturday
    int day_of_month = 1;
    int month = 1;
    int week = 1;  // of the year, as the rules count it
    static ValidityDay of(std::int32_t day);
};
std::int32_t validity_state(const validity_rule& rule, const ValidityDay& day, HolidayTable holidays);

// 1 when day d satisfies the rule's weekday, day and week parity, month, first/last day and holiday
// conditions, else 0. A day below 32874 (0 included) means today. The hour mask is not tested: callers
// test bit (current hour) of hour_mask themselves after a 1. A first day in the year 2000 makes the
// period yearless, taken as the period around the day (see yearless_range_for_day); the rule itself
// is never changed.
std::int32_t check_calendario(const validity_rule& rule, std::int32_t day, HolidayTable holidays);
// The day check_calendario tests for day d (today for a day below 32874), for many rules at once:
// check_calendario(rule, d, holidays) is validity_state(rule, calendar_day(d), holidays) == valid.
ValidityDay calendar_day(std::int32_t day);

// 1 when the date's day and month equal those of a non-empty holiday entry (the year is ignored).
std::int32_t dimmifesta(double date, HolidayTable holidays);

// Reads "<App>/Download/Holidays.cfg" (a 4-byte version, then 16 i32 day numbers) into the table and
// logs "Holyday <i> = <dd mmmm>" for each used entry. A missing file changes nothing and logs nothing;
// a shorter file fills as many whole entries as it holds (logged), the others keep theirs; a file
// without its version changes nothing. Returns whether the file was read. User-interface thread.
bool load_holidays(std::span<std::int32_t, kHolidayEntries> table);

// Minutes from a to b as the platform's date arithmetic counts them: both values rounded to the
// second, then the minute boundaries between them (negative when b is earlier).
std::int64_t date_diff_minutes(double a, double b);

// Whole hours between two date-times, never negative; under 60 minutes gives 0. A value that rounds to
// a day before 1990-01-01 counts as 1990-01-01 00:00.
std::int32_t DateDiff(double a, double b);

// "<days> <text 370> <hours> <text 1022>" with the parts the hours need (see the date picker's texts).
std::string hours_to_days_text(std::int32_t hours, const LanguageTexts& texts);

// The texts of the day-flag bits: bits 0..6 weekday names (long "dddd", short "ddd", letters = first
// two characters of the short name), bits 7..12 language texts; any other bit gives "".
std::string weekday_bit_long_text(int bit, const LanguageTexts& texts);
std::string weekday_bit_short_text(int bit, const LanguageTexts& texts);
std::string weekday_bit_letters(int bit, const LanguageTexts& texts);

// Bits 0..6: letters when set, "--" when clear; then, only when one of bits 7..12 is set, bits 7..12:
// letters when set, "--" for a clear bit 7..10, nothing for a clear bit 11 or 12.
std::string weekday_mask_text(std::int16_t day_flags, const LanguageTexts& texts);
// Months 1..12: the first two characters of the short month name when allowed, else "--".
std::string month_mask_text(std::int16_t month_mask);
// weekday_mask_text + " " + first day + "<>" + last day, the days in the general date format; a day of
// 0 or less (no bound) gives an empty text.
std::string validity_rule_text(const validity_rule& rule, const LanguageTexts& texts);

// The rule of a new element, song or trailer: every hour, weekday and month, from today, no last day.
validity_rule default_validity_rule();

}  // namespace vorna
