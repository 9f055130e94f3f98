// Texts of dates and numbers the way the language runtime writes them: Format with date, time and
// number patterns, Str, CStr and Val.
//
// Locale: English (United States), fixed, so that log lines and file names never depend on the
// machine. Named date and time formats:
//   "General Date"  "m/d/yyyy h:nn:ss AM/PM"; the date alone when the time is 00:00:00, the time
//                   alone when the day is 1899-12-30 (day 0)
//   "Long Date"     "dddd, mmmm d, yyyy"      "Thursday, March 5, 2026"
//   "Medium Date"   "dd-mmm-yy"               "05-Mar-26"
//   "Short Date"    "m/d/yyyy"                "3/5/2026"
//   "Long Time"     "h:nn:ss AM/PM"           "3:07:09 PM"
//   "Medium Time"   "hh:nn AM/PM"             "03:07 PM"
//   "Short Time"    "hh:nn"                   "15:07"
// Names are matched ignoring case and blanks ("LongDate", "General date"). Decimal point ".",
// thousands separator ",", date separator "/", time separator ":", AM/PM texts "AM" and "PM".
//
// Date patterns (letters in either case): d dd ddd dddd ddddd (short date) dddddd (long date),
// w (weekday 1 = Sunday) ww (week of the year, weeks start on Sunday, week 1 holds 1 January),
// m mm mmm mmmm (month; m and mm right after an hour code, literals between allowed, are minutes),
// q, y (day of the year) yy yyyy, h hh n nn s ss, ttttt (long time), c (general date),
// AM/PM am/pm A/P a/p AMPM (12-hour clock for h and hh). "/" and ":" are the separators; a character
// after "\" and text between double quotes or between apostrophes is copied as it stands; every other
// character is copied too.
//
// Number patterns: sections "positive;negative;zero" (a section present but empty gives the empty
// text: "'Yes';;'No'" gives "Yes", "" and "No"), 0 (digit, zero shown), # (digit, nothing shown for
// a leading or trailing zero), "." decimal point, "," between digit codes groups thousands and right
// before the point (or the end) divides by 1000, % multiplies by 100, E+ E- e+ e- exponent,
// literals as above. Named number formats: "General Number", "Currency" ("$#,##0.00;($#,##0.00)"),
// "Fixed" ("0.00"), "Standard" ("#,##0.00"), "Percent" ("0.00%"), "Scientific" ("0.00E+00"),
// "Yes/No", "True/False", "On/Off" (non-zero gives the first word). An empty format gives the CStr
// text. Rounding is half away from zero on the decimal digits the runtime sees: 15 significant
// digits for a 64-bit value, 7 for a 32-bit one (vb_format_single), so 1.005 with "0.00" is "1.01"
// and 0.285f is "0.29". A negative number whose rounded text is all zeros loses its minus sign.
//
// Stateless; safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorna {

// Format(date, format): the date-time value with a named format or a date pattern. A value outside
// the runtime's date range (or not a number) gives the empty text.
std::string vb_format_date(double date_value, std::string_view format);

// Format(number, format) for a 64-bit value and for a 32-bit one.
std::string vb_format_number(double value, std::string_view format);
std::string vb_format_single(float value, std::string_view format);

// CStr: 15 (7 for 32-bit) significant digits, no trailing zeros, exponent form from 1E+15 up and
// below 1E-4 ("1E+15", "1E-05"); "0.5", "-2", "1.81".
std::string vb_cstr(double value);
std::string vb_cstr_single(float value);

// Str: as CStr with one leading blank for a number that is not negative, and no zero before the
// point (" 5", "-5", " .5", "-.25", " 1.81").
std::string vb_str(double value);
std::string vb_str_single(float value);

// Val: blanks, tabs, CR and LF are skipped wherever they stand; then an optional sign, digits, a
// point, digits and an exponent (E or D) are read up to the first character that does not fit; "&H"
// and "&O" read hexadecimal and octal numbers ("&HFFFF" is -1 as a 16-bit value, "&HFFFFFFFF" -1 as
// a 32-bit one). A text without a number gives 0.
double vb_val(std::string_view text);

// A number as the runtime stores it into a Long (32 bits) or an Integer (16 bits): rounded to the
// nearest whole number, halves to the even one. nullopt where the runtime raises its overflow: the
// rounded value does not fit, or the number is not finite. Every whole number taken from a file, a
// peer or the operator goes through one of these, so that an out-of-range text ("9e99") is refused
// by its reader instead of being converted.
std::optional<std::int32_t> vb_long(double value);
std::optional<std::int16_t> vb_integer(double value);
// Val of the text, as a Long or an Integer; a text whose number overflows Val itself ("1e400") is
// refused too.
std::optional<std::int32_t> vb_val_long(std::string_view text);
std::optional<std::int16_t> vb_val_integer(std::string_view text);

}  // namespace vorna
