// Format, Str, CStr and Val of dates and numbers in the English (United States) forms.
#include "platform/records/vb_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/date_value.h"

namespace vorna {

namespace {

// Renders dates and numbers by Visual Basic style format patterns and reads numbers back from
// text. A date value is split once into DateParts, and render_date walks the pattern, calling
// itself for codes that stand for a whole date or time. A number goes through format_number_with,
// which resolves named formats, picks the section for its sign, turns the value into decimal
// digits and lets format_section round and print them. Reading goes through val_of, whose overflow
// flag the public functions turn into a log line or an empty optional. Calls share nothing but
// constants.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

bool iequals_at(std::string_view s, std::size_t at, std::string_view word) {
    // The subtraction is unsigned, so at must not lie beyond the end of s; the callers pass an
    // index inside the text.
    if (s.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(s[at + i]) != lower(word[i])) return false;
    return true;
}

// A format name without blanks, lower case: "Long Date", "LongDate" and "long date" are one name.
std::string name_key(std::string_view format) {
    std::string key;
    key.reserve(format.size());
    // The key serves for comparing names and nothing else. A custom pattern is rendered from the
    // original text, where blanks count.
    for (char c : format)
        if (c != ' ') key.push_back(lower(c));
    return key;
}

void append_number(std::string& out, long long v, int min_digits) {
    char buf[32];
    // The width is a minimum: 5 with two digits gives "05", 2024 with one digit gives "2024".
    std::snprintf(buf, sizeof buf, "%0*lld", min_digits, v);
    out += buf;
}

// ---- dates ---------------------------------------------------------------------------------------

constexpr std::string_view kShortDate = "m/d/yyyy";
// These patterns must not contain "c", "ttttt" or runs of five or more "d", because render_date
// uses some of them to expand exactly those codes and would otherwise call itself without end.
constexpr std::string_view kLongDate = "dddd, mmmm d, yyyy";
constexpr std::string_view kMediumDate = "dd-mmm-yy";
// Minutes are written "nn" here, so they do not depend on the rule that reads "m" after an hour as
// minutes.
constexpr std::string_view kLongTime = "h:nn:ss AM/PM";
constexpr std::string_view kMediumTime = "hh:nn AM/PM";
constexpr std::string_view kShortTime = "hh:nn";

// The codes print from civil; day and time serve render_general in deciding whether the date, the
// time or both are shown.
struct DateParts {
    CivilDateTime civil;
    std::int64_t day = 0;   // day number on the straight time line
    std::int64_t time = 0;  // seconds since midnight
};

bool has_ampm(std::string_view f) {
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"' || c == '\'') {
            const std::size_t j = f.find(c, i + 1);
            // An unclosed quote makes the rest of the pattern literal, so no marker can follow.
            if (j == std::string_view::npos) return false;
            i = j;
        } else if (c == '\\') {
            // Skips the escaped character, so an escaped "a" does not start a marker.
            ++i;
        } else if (lower(c) == 'a' &&
                   (iequals_at(f, i, "am/pm") || iequals_at(f, i, "a/p") || iequals_at(f, i, "ampm"))) {
            return true;
        }
    }
    return false;
}

// Declared ahead because render_general and render_date call each other.
void render_date(std::string& out, const DateParts& p, std::string_view f);

void render_general(std::string& out, const DateParts& p) {
    // Day 0 means a time without a date, and this is tested before the time: the value 0 gives
    // "12:00:00 AM", not an empty text or a date. A later day at midnight shows its date alone.
    if (p.day == 0) {
        render_date(out, p, kLongTime);
    } else if (p.time == 0) {
        render_date(out, p, kShortDate);
    } else {
        render_date(out, p, kShortDate);
        out += ' ';
        render_date(out, p, kLongTime);
    }
}

int day_of_year(const CivilDateTime& c) {
    // Counts from 1 by subtracting day numbers, so leap years need no special case: 1 March 2024
    // is 61.
    return ole_day_from_civil(c.year, c.month, c.day) - ole_day_from_civil(c.year, 1, 1) + 1;
}

int week_of_year(const CivilDateTime& c) {
    const int jan1_weekday = civil_from_ole(ole_day_from_civil(c.year, 1, 1)).weekday;  // 1 Sunday
    // Weeks begin on Sunday and week 1 is the one holding 1 January. In 2024, which began on a
    // Monday (weekday 2), 6 January gives (5 + 1) / 7 + 1 = 1 and 7 January gives (6 + 1) / 7 + 1
    // = 2.
    return (day_of_year(c) - 1 + (jan1_weekday - 1)) / 7 + 1;
}

void render_date(std::string& out, const DateParts& p, std::string_view f) {
    const CivilDateTime& c = p.civil;
    // Looked up before rendering because the marker usually stands behind the hour it affects.
    // Each nested call looks at its own pattern, so a marker inside an expanded code does not
    // change the hours of the outer one.
    const bool twelve = has_ampm(f);
    bool after_hour = false;  // the last code was an hour: m and mm are minutes
    const std::size_t n = f.size();
    std::size_t i = 0;
    while (i < n) {
        const char ch = f[i];
        const char lc = lower(ch);
        if (ch == '"' || ch == '\'') {
            const std::size_t j = f.find(ch, i + 1);
            // An unclosed quote runs to the end of the pattern.
            const std::size_t end = j == std::string_view::npos ? n : j;
            out.append(f.substr(i + 1, end - i - 1));
            i = end == n ? n : end + 1;
            continue;
        }
        if (ch == '\\') {
            // A backslash at the very end prints nothing, and the step of two then ends the loop.
            if (i + 1 < n) out += f[i + 1];
            i += 2;
            continue;
        }
        if (lc == 'a') {
            const bool pm = c.hour >= 12;
            if (iequals_at(f, i, "am/pm")) {
                // The case of the first letter decides the case of the whole marker. These
                // branches leave after_hour alone, so a marker between "h" and "mm" still lets
                // "mm" mean minutes.
                out += is_upper(ch) ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
                i += 5;
                continue;
            }
            if (iequals_at(f, i, "a/p")) {
                out += is_upper(ch) ? (pm ? "P" : "A") : (pm ? "p" : "a");
                i += 3;
                continue;
            }
            if (iequals_at(f, i, "ampm")) {
                out += pm ? "PM" : "AM";
                i += 4;
                continue;
            }
            out += ch;
            ++i;
            continue;
        }
        // A run of one letter in either case is taken as a whole; each branch below then cuts it
        // into the longest codes it knows.
        std::size_t run = 1;
        while (i + run < n && lower(f[i + run]) == lc) ++run;
        std::size_t left = run;
        switch (lc) {
            case 'd':
                while (left > 0) {
                    // Seven "d" give the long date and then the day number, since six is the
                    // longest code.
                    const std::size_t k = std::min<std::size_t>(left, 6);
                    switch (k) {
                        case 1:
                            append_number(out, c.day, 1);
                            break;
                        case 2:
                            append_number(out, c.day, 2);
                            break;
                        case 3:
                            out += weekday_abbreviation(c.weekday);
                            break;
                        case 4:
                            out += weekday_name(c.weekday);
                            break;
                        case 5:
                            render_date(out, p, kShortDate);
                            break;
                        default:
                            render_date(out, p, kLongDate);
                            break;
                    }
                    left -= k;
                }
                after_hour = false;
                break;
            case 'm':
                while (left > 0) {
                    const std::size_t k = std::min<std::size_t>(left, 4);
                    // "h:mm" prints the minute and "mm/dd" the month. Three or more "m" name the
                    // month even after an hour.
                    if (after_hour && k <= 2) {
                        append_number(out, c.minute, static_cast<int>(k));
                    } else if (k <= 2) {
                        append_number(out, c.month, static_cast<int>(k));
                    } else {
                        out += k == 3 ? month_abbreviation(c.month) : month_name(c.month);
                    }
                    // Cleared after the first piece, so in "h:mm mm" the second "mm" is the month.
                    after_hour = false;
                    left -= k;
                }
                break;
            case 'y':
                while (left > 0) {
                    // Three "y" split into "yy" and "y": the two-digit year followed by the day of
                    // the year.
                    if (left >= 4) {
                        append_number(out, c.year, 4);
                        left -= 4;
                    } else if (left >= 2) {
                        append_number(out, c.year % 100, 2);
                        left -= 2;
                    } else {
                        append_number(out, day_of_year(c), 1);
                        left -= 1;
                    }
                }
                after_hour = false;
                break;
            case 'h':
                while (left > 0) {
                    const std::size_t k = std::min<std::size_t>(left, 2);
                    int h = c.hour;
                    if (twelve) {
                        // Hour 0 and hour 12 both become 12, and 13 becomes 1.
                        h %= 12;
                        if (h == 0) h = 12;
                    }
                    append_number(out, h, static_cast<int>(k));
                    left -= k;
                }
                after_hour = true;
                break;
            case 'n':
            case 's':
                while (left > 0) {
                    const std::size_t k = std::min<std::size_t>(left, 2);
                    append_number(out, lc == 'n' ? c.minute : c.second, static_cast<int>(k));
                    left -= k;
                }
                after_hour = false;
                break;
            case 'w':
                while (left > 0) {
                    const std::size_t k = std::min<std::size_t>(left, 2);
                    // One "w" is the weekday from 1 for Sunday, two are the week of the year.
                    append_number(out, k == 1 ? c.weekday : week_of_year(c), 1);
                    left -= k;
                }
                after_hour = false;
                break;
            case 'q':
                // Month 5 gives 4 / 3 + 1 = 2, the second quarter.
                for (; left > 0; --left) append_number(out, (c.month - 1) / 3 + 1, 1);
                after_hour = false;
                break;
            case 'c':
                for (; left > 0; --left) render_general(out, p);
                after_hour = false;
                break;
            case 't':
                for (; left >= 5; left -= 5) render_date(out, p, kLongTime);
                // What is left of fewer than five "t" is plain text, so six give the long time and
                // one "t". A run that printed no time leaves after_hour as it was.
                out.append(f.substr(i + run - left, left));
                if (run >= 5) after_hour = false;
                break;
            case '/':
                // Separators do not clear after_hour; otherwise "h:mm" would print the month.
                out.append(run, '/');
                break;
            case ':':
                out.append(run, ':');
                break;
            default:
                // Copied from the pattern rather than from lc, so the case of unknown letters is
                // kept. after_hour also survives here, which lets "h mm" show minutes.
                out.append(f.substr(i, run));
                break;
        }
        i += run;
    }
}

// ---- numbers -------------------------------------------------------------------------------------

// A non-negative number as decimal digits: value = 0.digits x 10^exp10; no digits = zero.
struct Decimal {
    // 1234.5 is "12345" with exp10 4, and 0.05 is "5" with exp10 -1. Trailing zeros are stripped,
    // so an empty string is the one form of zero that the later tests look for.
    std::string digits;
    int exp10 = 0;
};

void strip_trailing_zeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exp10 = 0;
}

Decimal to_decimal(double x, int significant) {
    Decimal d;
    x = std::fabs(x);
    if (x == 0.0 || !std::isfinite(x)) return d;
    char buf[64];
    // Rounding to the significant digits first hides binary noise from the second rounding: 1.005
    // is stored slightly below its decimal value, but becomes "1005" here and so gives 1.01 with
    // two places.
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, x);
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    // printf puts one digit before the point, Decimal puts none, hence the 1: 1234.5 prints with
    // e+03 and gets exp10 4.
    d.exp10 = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    strip_trailing_zeros(d);
    return d;
}

// Rounds half away from zero to `fraction` digits after the point.
void round_fraction(Decimal& d, int fraction) {
    // Index of the first digit to drop. At or beyond the end of the digits there is nothing to
    // round.
    const long keep = static_cast<long>(d.exp10) + fraction;
    if (d.digits.empty() || keep >= static_cast<long>(d.digits.size())) return;
    // The value starts below the digit that decides the rounding, so it becomes zero: 0.05 to no
    // places gives keep -1.
    if (keep < 0) {
        d.digits.clear();
        d.exp10 = 0;
        return;
    }
    // keep may be 0, when the first digit alone decides: 0.5 to no places drops its "5", finds no
    // digit to raise and becomes "1" with exp10 1.
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        long k = keep - 1;
        while (k >= 0 && d.digits[static_cast<std::size_t>(k)] == '9') {
            d.digits[static_cast<std::size_t>(k)] = '0';
            --k;
        }
        // Every kept digit was a 9, so the number grows by one place: 9.96 to one place turns "99"
        // into "100" with exp10 2, which is stripped to "1" and still reads 10.
        if (k < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exp10;
        } else {
            ++d.digits[static_cast<std::size_t>(k)];
        }
    }
    strip_trailing_zeros(d);
}

std::string integer_digits(const Decimal& d) {
    // Values below 1 give no digits at all, not "0"; the zero before the point comes from the "0"
    // codes in format_section.
    if (d.digits.empty() || d.exp10 <= 0) return {};
    std::string s =
        d.digits.substr(0, std::min<std::size_t>(d.digits.size(), static_cast<std::size_t>(d.exp10)));
    // Puts back zeros that were stripped: 1200 is held as "12" with exp10 4.
    s.append(static_cast<std::size_t>(d.exp10) - s.size(), '0');
    return s;
}

char fraction_digit(const Decimal& d, int j) {
    // Places outside the stored digits read as "0". For 0.05 (exp10 -1), place 0 gives index -1
    // and "0", place 1 gives index 0 and "5".
    const long idx = static_cast<long>(d.exp10) + j;
    return (idx >= 0 && idx < static_cast<long>(d.digits.size())) ? d.digits[static_cast<std::size_t>(idx)]
                                                                  : '0';
}

// The order of these kinds carries no meaning; format_section handles each by name.
enum class Kind { zero, hash, point, comma, percent, exponent, literal };
struct Token {
    Kind kind;
    std::string text;          // literal text, or the "E"/"e" of an exponent
    bool always_sign = false;  // E+ rather than E-
    bool silent = false;       // a comma that groups or scales: prints nothing
};

std::vector<Token> parse_number_section(std::string_view f) {
    std::vector<Token> out;
    bool seen_point = false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"' || c == '\'') {
            const std::size_t j = f.find(c, i + 1);
            const std::size_t end = j == std::string_view::npos ? f.size() : j;
            out.push_back({Kind::literal, std::string(f.substr(i + 1, end - i - 1))});
            // For an unclosed quote this is the end of the text, so the loop stops after taking
            // the rest as one literal.
            i = end;
        } else if (c == '\\') {
            if (i + 1 < f.size()) out.push_back({Kind::literal, std::string(1, f[++i])});
        } else if (c == '0') {
            out.push_back({Kind::zero, {}});
        } else if (c == '#') {
            out.push_back({Kind::hash, {}});
        } else if (c == '.' && !seen_point) {
            // A later point falls through to the last branch and prints as plain text.
            seen_point = true;
            out.push_back({Kind::point, {}});
        } else if (c == ',') {
            out.push_back({Kind::comma, {}});
        } else if (c == '%') {
            out.push_back({Kind::percent, {}});
        } else if ((c == 'E' || c == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
            // An "E" counts as an exponent when its sign follows directly; otherwise it is
            // literal. The sign is consumed here and kept as always_sign.
            out.push_back({Kind::exponent, std::string(1, c), f[i + 1] == '+'});
            ++i;
        } else {
            out.push_back({Kind::literal, std::string(1, c)});
        }
    }
    return out;
}

bool is_digit_code(const Token& t) { return t.kind == Kind::zero || t.kind == Kind::hash; }

std::string format_section(const Decimal& value_in, std::string_view section, bool minus) {
    // Works in two passes: the first sorts the codes into whole part, fraction and exponent and
    // counts what they demand, the second prints the tokens in order. The value comes in without
    // its sign, which the caller passes as minus.
    std::vector<Token> tokens = parse_number_section(section);
    const std::size_t n = tokens.size();
    // The index n stands for "absent", which lets the range loops below run empty without extra
    // tests.
    std::size_t point = n, exponent = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (tokens[i].kind == Kind::point && point == n && exponent == n) point = i;
        if (tokens[i].kind == Kind::exponent && exponent == n) exponent = i;
    }
    const std::size_t int_end = std::min(point, exponent);

    // Integer codes, grouping and scaling commas.
    std::vector<std::size_t> int_codes;
    for (std::size_t i = 0; i < int_end; ++i)
        if (is_digit_code(tokens[i])) int_codes.push_back(i);
    bool grouping = false;
    int scale = 0;
    if (!int_codes.empty()) {
        // A comma between integer codes asks for grouping, one behind the last divides by 1000.
        // "#,##0," has both: 1234567 becomes 1234.567, is rounded to 1235 and prints "1,235". A
        // comma before the first code stays visible.
        for (std::size_t i = int_codes.front() + 1; i < int_end; ++i) {
            if (tokens[i].kind != Kind::comma) continue;
            tokens[i].silent = true;
            if (i < int_codes.back())
                grouping = true;
            else
                ++scale;
        }
    }
    std::size_t forced_int = 0;
    for (std::size_t k = 0; k < int_codes.size(); ++k) {
        if (tokens[int_codes[k]].kind == Kind::zero) {
            // From the leftmost "0" on, each integer code demands a digit, "#" included: "#0#"
            // forces two, so 5 prints "05".
            forced_int = int_codes.size() - k;
            break;
        }
    }
    // Fraction codes.
    std::vector<std::size_t> frac_codes;
    if (point < n)
        for (std::size_t i = point + 1; i < exponent; ++i)
            if (is_digit_code(tokens[i])) frac_codes.push_back(i);
    // Ends at the last "0", so every fraction code before it must print as well: "0.#0" forces two
    // places.
    std::size_t forced_frac = 0;
    for (std::size_t k = 0; k < frac_codes.size(); ++k)
        if (tokens[frac_codes[k]].kind == Kind::zero) forced_frac = k + 1;
    // Exponent codes.
    std::vector<std::size_t> exp_codes;
    std::size_t exp_zeros = 0;
    for (std::size_t i = exponent + (exponent < n ? 1 : 0); i < n && exponent < n; ++i) {
        if (is_digit_code(tokens[i])) {
            exp_codes.push_back(i);
            if (tokens[i].kind == Kind::zero) ++exp_zeros;
        }
    }
    int percents = 0;
    for (const Token& t : tokens)
        if (t.kind == Kind::percent) ++percents;

    Decimal d = value_in;
    // Percent and scaling move the decimal point and leave the digits alone, so nothing is lost:
    // 0.256 with "0%" goes from exp10 0 to 2 and prints "26%". Zero keeps exp10 0. This must come
    // before rounding, which counts places of the scaled number.
    if (!d.digits.empty()) d.exp10 += 2 * percents - 3 * scale;
    const int fraction = static_cast<int>(frac_codes.size());
    long exp_value = 0;
    if (exponent < n) {
        const int lead = std::max<int>(1, static_cast<int>(int_codes.size()));
        if (!d.digits.empty()) {
            // The mantissa gets as many whole digits as there are integer codes, at least one.
            // 12345 with "0.00E+00" has exp10 5 and lead 1, so the exponent is 4 and the text
            // "1.23E+04".
            exp_value = d.exp10 - lead;
            d.exp10 = lead;
            round_fraction(d, fraction);
            // Rounding may add a digit to the mantissa: 9.996 to two places becomes 10, which is
            // written 1.00 with the exponent one higher.
            if (!d.digits.empty() && d.exp10 > lead) {
                ++exp_value;
                d.exp10 = lead;
            }
        }
    } else {
        round_fraction(d, fraction);
    }
    // Tested after rounding, so -0.001 with "0.00" prints "0.00".
    if (d.digits.empty()) minus = false;  // nothing but zeros is shown without a sign

    std::string int_text = integer_digits(d);
    // Forced zeros go in before grouping so that they are grouped too: 5 with "0,000" gives "0005"
    // and then "0,005".
    if (int_text.size() < forced_int) int_text.insert(0, forced_int - int_text.size(), '0');
    if (grouping && int_text.size() > 3) {
        std::string grouped;
        // The first group takes the odd digits, or three when the length divides evenly: seven
        // digits start with one, as in "1,234,567".
        const std::size_t first = int_text.size() % 3 == 0 ? 3 : int_text.size() % 3;
        grouped.append(int_text, 0, first);
        for (std::size_t i = first; i < int_text.size(); i += 3) {
            grouped += ',';
            grouped.append(int_text, i, 3);
        }
        int_text = std::move(grouped);
    }
    // Which integer code prints what: right to left one digit each, the first code takes the rest.
    std::vector<std::string> int_out(int_codes.size());
    if (!int_codes.empty()) {
        if (grouping) {
            // With grouping the whole number goes out at the first code, and the other integer
            // codes stay empty.
            int_out[0] = int_text;
        } else {
            // Without grouping, text between the codes splits the number: "00-00" prints 1234 as
            // "12-34" and 12345 as "123-45", the first code taking the two digits left over.
            std::size_t left = int_text.size();
            for (std::size_t k = int_codes.size(); k-- > 0;) {
                if (k == 0) {
                    int_out[0] = int_text.substr(0, left);
                } else if (left > 0) {
                    int_out[k] = int_text.substr(left - 1, 1);
                    --left;
                }
            }
        }
    }
    std::string out;
    // The sign goes before everything else, literal text included: -5 with "$0.00" gives "-$5.00".
    if (minus) out += '-';
    std::size_t int_k = 0, frac_k = 0;
    bool exp_written = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Token& t = tokens[i];
        switch (t.kind) {
            case Kind::zero:
            case Kind::hash:
                if (i < int_end) {
                    out += int_out[int_k++];
                } else if (i < exponent) {
                    const int k = static_cast<int>(frac_k++);
                    // A "#" prints when a "0" code follows it or when a digit other than 0 remains
                    // from here on. With "0.##", 1.5 gives "1.5", while 1.05 shows its inner zero
                    // because the 5 comes after it.
                    bool show = t.kind == Kind::zero || static_cast<std::size_t>(k) < forced_frac;
                    if (!show)
                        for (int j = k; j < fraction && !show; ++j) show = fraction_digit(d, j) != '0';
                    if (show) out += fraction_digit(d, k);
                } else if (!exp_written) {
                    // The first code behind the exponent prints the whole number, padded to the
                    // count of "0" codes; later ones print nothing. An exponent of 4 with "E+00"
                    // gives "04".
                    exp_written = true;
                    std::string digits = std::to_string(exp_value < 0 ? -exp_value : exp_value);
                    if (digits.size() < exp_zeros) digits.insert(0, exp_zeros - digits.size(), '0');
                    out += digits;
                }
                break;
            case Kind::point:
                // This keeps the whole part from being lost: ".00" prints 12.5 as "12.50" and 0.5
                // as ".50".
                if (int_codes.empty())
                    out += int_text;  // no integer codes: the whole part goes before the point
                // Printed even when no fraction digit follows, so 5 with "0.##" gives "5.".
                out += '.';
                break;
            case Kind::comma:
                if (!t.silent) out += ',';
                break;
            case Kind::percent:
                out += '%';
                break;
            case Kind::exponent:
                out += t.text;
                if (exp_value < 0)
                    out += '-';
                else if (t.always_sign)
                    out += '+';
                // Without codes behind it, the exponent has no other place to print its number.
                if (exp_codes.empty()) {
                    out += std::to_string(exp_value < 0 ? -exp_value : exp_value);
                    exp_written = true;
                }
                break;
            case Kind::literal:
                out += t.text;
                break;
        }
    }
    return out;
}

// The sections of a number format, split at ";" outside quotes and escapes.
std::vector<std::string_view> split_sections(std::string_view f) {
    // The views point into f, which must outlive them. There is at least one section, possibly
    // empty, so sections[0] exists for the caller.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"' || c == '\'') {
            const std::size_t j = f.find(c, i + 1);
            i = j == std::string_view::npos ? f.size() : j;
        } else if (c == '\\') {
            ++i;
        } else if (c == ';') {
            out.push_back(f.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(f.substr(start));
    return out;
}

std::string general_text(double value, int significant) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Also covers negative zero, which printf would write as "-0".
    if (value == 0.0) return "0";
    char buf[64];
    // %G drops trailing zeros and changes to an exponent when the number needs more whole digits
    // than significant allows: with 15 digits, 1e15 gives "1E+15".
    std::snprintf(buf, sizeof buf, "%.*G", significant, value);
    return buf;
}

std::string format_number_with(double value, std::string_view format, int significant) {
    // Must come first, because to_decimal turns infinity and not-a-number into zero.
    if (!std::isfinite(value)) return general_text(value, significant);
    const std::string key = name_key(format);
    if (key.empty() || key == "generalnumber") return general_text(value, significant);
    if (key == "yes/no") return value != 0.0 ? "Yes" : "No";
    if (key == "true/false") return value != 0.0 ? "True" : "False";
    if (key == "on/off") return value != 0.0 ? "On" : "Off";
    std::string_view pattern = format;
    // Currency brings its own section for negative numbers, so -5 shows as "($5.00)" without a
    // minus sign.
    if (key == "currency")
        pattern = "$#,##0.00;($#,##0.00)";
    else if (key == "fixed")
        pattern = "0.00";
    else if (key == "standard")
        pattern = "#,##0.00";
    else if (key == "percent")
        pattern = "0.00%";
    else if (key == "scientific")
        pattern = "0.00E+00";

    const std::vector<std::string_view> sections = split_sections(pattern);
    const Decimal digits = to_decimal(value, significant);
    // The section is chosen by the value before rounding: -0.001 as currency gives "($0.00)". A
    // second section replaces the sign, and an empty one gives empty text.
    if (value < 0.0) {
        if (sections.size() >= 2)
            return sections[1].empty() ? std::string() : format_section(digits, sections[1], false);
        return format_section(digits, sections[0], true);
    }
    // Zero has its own section from the third on; with fewer it shares the first with positive
    // numbers.
    if (value == 0.0 && sections.size() >= 3)
        return sections[2].empty() ? std::string() : format_section(digits, sections[2], false);
    return format_section(digits, sections[0], false);
}

std::string str_from_cstr(std::string s, bool negative) {
    // Str writes no zero before the point and puts a blank where a minus sign would stand: 0.5
    // gives " .5", -0.5 gives "-.5" and 5 gives " 5".
    if (s.rfind("0.", 0) == 0)
        s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
        s.erase(1, 1);
    if (!negative) s.insert(0, 1, ' ');
    return s;
}

}  // namespace

std::string vb_format_date(double date_value, std::string_view format) {
    const auto seconds = date_value_seconds(date_value);
    if (!seconds) return {};
    DateParts p;
    // Brought into 0..86399 also for moments before day 0, so that the day below is rounded down:
    // -10 seconds give time 86390 and day -1.
    p.time = ((*seconds % 86400) + 86400) % 86400;
    p.day = (*seconds - p.time) / 86400;
    const auto civil = split_date_value(date_value);
    if (!civil) return {};
    p.civil = *civil;

    std::string out;
    // An empty format counts as the general form. Text that matches no name is rendered as a
    // pattern, so a misspelt name is read letter by letter as codes.
    const std::string key = name_key(format);
    if (key.empty() || key == "generaldate")
        render_general(out, p);
    else if (key == "longdate")
        render_date(out, p, kLongDate);
    else if (key == "mediumdate")
        render_date(out, p, kMediumDate);
    else if (key == "shortdate")
        render_date(out, p, kShortDate);
    else if (key == "longtime")
        render_date(out, p, kLongTime);
    else if (key == "mediumtime")
        render_date(out, p, kMediumTime);
    else if (key == "shorttime")
        render_date(out, p, kShortTime);
    else
        render_date(out, p, format);
    return out;
}

std::string vb_format_number(double value, std::string_view format) {
    // 15 significant digits hold what a double can show without binary noise.
    return format_number_with(value, format, 15);
}

std::string vb_format_single(float value, std::string_view format) {
    // Widening 0.1f gives about 0.10000000149; seven significant digits bring it back to 0.1.
    return format_number_with(static_cast<double>(value), format, 7);
}

std::string vb_cstr(double value) { return general_text(value, 15); }
std::string vb_cstr_single(float value) { return general_text(static_cast<double>(value), 7); }

// The sign is passed from the value, so negative zero, whose text is "0", gets the leading blank.
std::string vb_str(double value) { return str_from_cstr(general_text(value, 15), value < 0); }
std::string vb_str_single(float value) {
    return str_from_cstr(general_text(static_cast<double>(value), 7), value < 0);
}

namespace {

// Val; overflow (when given) tells a number too large for the runtime, which Val reads as 0.
double val_of(std::string_view text, bool* overflow) {
    // Blanks, tabs and line ends are dropped everywhere, not just at the start, so "1 234" reads
    // 1234.
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s.push_back(c);

    if (!s.empty() && s[0] == '&') {
        std::size_t i = 1;
        // "&H" starts a hexadecimal number; "&O" and a bare "&" start an octal one.
        int base = 8;
        if (i < s.size() && lower(s[i]) == 'h') {
            base = 16;
            ++i;
        } else if (i < s.size() && lower(s[i]) == 'o') {
            ++i;
        }
        std::uint64_t v = 0;
        bool any = false;
        for (; i < s.size(); ++i) {
            const char c = lower(s[i]);
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else
                break;
            // An 8 or 9 ends an octal number, so "&18" reads 1.
            if (digit >= base) break;
            // Tested before the multiplication, so that v never wraps around.
            if (v > (UINT64_MAX - static_cast<unsigned>(digit)) / static_cast<unsigned>(base)) {
                if (overflow) *overflow = true;
                return 0.0;
            }
            v = v * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
            any = true;
        }
        if (!any) return 0.0;
        // Up to 16 bits the number is read as a signed 16-bit value, up to 32 bits as a signed
        // 32-bit one: "&HFFFF" is -1, "&H10000" is 65536 and "&HFFFFFFFF" is -1 again. Leading
        // zeros do not change this, since the value decides and not the digit count.
        if (v <= 0xFFFF) return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
        if (v <= 0xFFFFFFFFull)
            return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
        return static_cast<double>(v);
    }

    // Sign, digits, point, digits, exponent: copied into a plain C number text.
    std::string number;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    bool any_digit = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        number += s[i];
        any_digit = true;
    }
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            number += s[i];
            any_digit = true;
        }
    }
    // A sign or a point without digits reads 0.
    if (!any_digit) return 0.0;
    // "d" marks an exponent as "e" does and is rewritten for strtod, so "1d3" reads 1000. Without
    // digits behind it the exponent is left out and "5e" reads 5.
    if (i < s.size() && (lower(s[i]) == 'e' || lower(s[i]) == 'd')) {
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        bool exp_digit = false;
        for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) {
            exp += s[j];
            exp_digit = true;
        }
        if (exp_digit) number += exp;
    }
    // strtod sees nothing but the characters picked above, so forms it would accept itself, such
    // as "inf" or "0x10", never reach it whole.
    const double v = std::strtod(number.c_str(), nullptr);
    // "1e999" becomes infinity here and is reported as an overflow with the value 0.
    if (!std::isfinite(v)) {
        if (overflow) *overflow = true;
        return 0.0;
    }
    return v;
}

}  // namespace

double vb_val(std::string_view text) {
    bool overflow = false;
    const double v = val_of(text, &overflow);
    // The caller gets 0 for an overflow just as for unreadable text; the log line is what tells
    // them apart.
    if (overflow) write_debug_log("Error on Val Overflow: " + std::string(text));
    return v;
}

namespace {
template <class T>
std::optional<T> whole_in_range(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // Halves go to the even number in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(value);
    // Tested after rounding and before the cast, which is undefined for a value that does not fit:
    // for 16 bits, 32767.4 passes as 32767 while 32767.5 becomes 32768 and gives no value.
    if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) &&
          r <= static_cast<double>(std::numeric_limits<T>::max())))
        return std::nullopt;
    return static_cast<T>(r);
}
}  // namespace

std::optional<std::int32_t> vb_long(double value) { return whole_in_range<std::int32_t>(value); }
std::optional<std::int16_t> vb_integer(double value) { return whole_in_range<std::int16_t>(value); }
std::optional<std::int32_t> vb_val_long(std::string_view text) {
    bool overflow = false;
    const double v = val_of(text, &overflow);
    // Unlike vb_val, an overflow gives no value and writes no log line. Text without a number
    // still reads 0.
    return overflow ? std::nullopt : vb_long(v);
}
std::optional<std::int16_t> vb_val_integer(std::string_view text) {
    bool overflow = false;
    const double v = val_of(text, &overflow);
    // 70000 is no overflow for val_of but fails the range test in vb_integer, so both ways end in
    // no value; "&HFFFF" passes as -1.
    return overflow ? std::nullopt : vb_integer(v);
}

}  // namespace vorna
