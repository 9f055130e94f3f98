// Durations, clock texts, times of day and shown dates.
#include "platform/records/time_helpers.h"

#include <cmath>
#include <limits>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/date_value.h"
#include "platform/records/vb_format.h"

namespace vorna {

namespace {

// Turns float seconds into clock parts and texts, reads clock parts back into seconds, and shows
// OLE dates with or without their year. Durations go through split_duration, which peels off hours
// and then minutes with take_units; sectotime and sectotimedmy differ in how they hand out the
// parts. Overflow inside these helpers is thrown as an Error and caught by trapped, which logs it
// and leaves the result as it stood. A start date in the year 2000 marks a yearly range, which
// yearless_range_for_day moves to the year of a given day. No state is kept between calls.
Error overflow() { return Error(6, "Overflow"); }

// Logs "Error on <name> <description>" for the helpers that report only the description.
template <class F>
void trapped(std::string_view name, F&& body) {
    try {
        body();
    } catch (...) {
        // A failure while reading the error or writing the log line is swallowed here, so trapped
        // itself lets no exception out.
        try {
            const ErrorInfo info = error_info_of(std::current_exception());
            write_debug_log("Error on " + std::string(name) + " " + info.description);
        } catch (...) {
        }
    }
}

// Takes `unit` seconds as often as it fits out of `rest`, in 32-bit floats: the quotient is a 32-bit
// division, the rest is the exact difference rounded once to 32 bits (the count times the unit is
// an integer product, so large counts lose nothing before that rounding).
std::int64_t take_units(float& rest, float unit) {
    const float quotient = rest / unit;
    const float whole = std::trunc(quotient);
    // Written as a negated "less than" so that not-a-number is refused too. For hours the limit is
    // reached at about 7.73e12 seconds.
    if (!(whole < 2147483648.0f)) throw overflow();  // the count is a 32-bit integer
    std::int64_t count = static_cast<std::int64_t>(whole);
    double left = static_cast<double>(rest) - static_cast<double>(count) * static_cast<double>(unit);
    if (left < 0.0 && count > 0) {  // a quotient rounded up to a whole number: one unit less
        --count;
        left += static_cast<double>(unit);
    }
    rest = static_cast<float>(left);
    return count;
}

// Steps 1-4 of the duration split; which parts were computed is told by the flags.
struct Split {
    bool has_hours = false;
    bool has_minutes = false;
    std::int64_t hours = 0, minutes = 0, seconds = 0;
};

Split split_duration(float value) {
    // The negated test catches not-a-number, for which every ordered comparison is false.
    if (!(value >= 0.0f)) value = 0.0f;  // negative and not-a-number count as 0
    if (std::isinf(value)) throw overflow();
    Split s;
    float rest = value;
    // 3725.5 gives 1 hour and leaves 125.5, then 2 minutes and leaves 5.5, then 5 seconds. Each
    // step works on what the one before left in rest, so the order cannot change.
    if (rest >= 3600.0f) {
        s.has_hours = true;
        s.hours = take_units(rest, 3600.0f);
    }
    // Exactly 3600 leaves nothing, so has_minutes stays false; 59.5 sets it with a count of 0.
    // sectotimedmy depends on this difference.
    if (rest > 0.0f) {
        s.has_minutes = true;
        s.minutes = take_units(rest, 60.0f);
    }
    s.seconds = static_cast<std::int64_t>(std::trunc(rest));
    return s;
}

void append_two(std::string& out, std::int64_t v) {
    // Pads a single digit, so 5 becomes "05"; 100 keeps its three digits.
    if (v >= 0 && v < 10) out += '0';
    out += std::to_string(v);
}

std::string trim_blanks(std::string s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::int64_t leading_whole_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Stopping at the 32-bit limit after each digit keeps the next multiplication by 10 far
        // inside 64 bits, however long the text is. "12ab" reads 12, and "-5" reads 0 because the
        // minus sign is no digit.
        if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    }
    return v;
}

std::int32_t saturate(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::string sectotime(float seconds) {
    std::string out;
    trapped("sectotime", [&] {
        const Split s = split_duration(seconds);
        std::int64_t h = s.hours, m = s.minutes, sec = s.seconds;
        // Seconds are carried before minutes, so that a minute gained here is itself tested
        // against 60.
        if (sec >= 60) {
            sec = 0;
            ++m;
        }
        if (m >= 60) {
            m = 0;
            ++h;
        }
        std::string text;
        append_two(text, h);
        text += ':';
        append_two(text, m);
        text += ':';
        append_two(text, sec);
        // Assigned as the last step, so a throw on the way leaves the empty text.
        out = std::move(text);
    });
    return out;
}

std::string nascondizeri(std::string_view time_text, bool hide) {
    std::string out(time_text);
    try {
        if (!hide) {
            // Stops at the first character that is not "0", so a colon ends the blanking and later
            // zero groups stay.
            for (char& c : out) {
                if (c != '0') break;
                c = ' ';
            }
            return out;
        }
        // The first test that fails ends the chain.
        if (out.size() >= 1 && out[0] == '0') {
            // The positions assume "hh:mm:ss". "00:00:05" becomes "--:--:05" here, while
            // "00:05:00" keeps its seconds because the minutes test fails first.
            out[0] = '-';
            if (out.size() >= 2 && out[1] == '0') {
                out[1] = '-';
                if (out.size() >= 5 && out.compare(3, 2, "00") == 0) {
                    out.replace(3, 2, "--");
                    if (out.size() >= 8 && out.compare(6, 2, "00") == 0) out.replace(6, 2, "--");
                }
            }
        }
        // Drops the first hour character, turning "--:--:05" into "-:--:05" and "-1:02:03" into
        // "1:02:03". The length test leaves a five-character text whole, which is why the next
        // line knows two all-dash forms.
        if (out.size() >= 7 && out[0] == '-') out = out.substr(1, 7);
        if (out == "-:--:--" || out == "--:--") out.clear();
    } catch (...) {
        try {
            write_debug_log("Error on nascondizeri - " + error_info_of(std::current_exception()).description);
        } catch (...) {
        }
    }
    return out;
}

std::string blank_padded_count(std::int32_t count, std::size_t digits) {
    std::string text = std::to_string(count);
    // The zeros put in here are the ones nascondizeri turns into blanks: 5 in three digits goes
    // through "005" to "  5". A negative count is not padded.
    if (count >= 0 && text.size() < digits) text.insert(0, digits - text.size(), '0');
    return nascondizeri(text, false);
}

std::string dammi_centesimi(float seconds) {
    std::string out;
    trapped("dammi_centesimi", [&] {
        if (!std::isfinite(seconds)) throw overflow();
        const float fraction = seconds - std::trunc(seconds);
        const float hundredths = fraction * 100.0f;  // rounded to 32 bits
        // Cut off before formatting because "00" would round: 12.999 has about 99.9 hundredths and
        // must give "99", not "100".
        const double whole = std::trunc(static_cast<double>(hundredths));
        out = vb_format_number(whole, "00");
    });
    return out;
}

void sectotimedmy(float seconds, std::int32_t& hours, std::int32_t& minutes, std::int32_t& secs) {
    trapped("sectotimedmy", [&] {
        // Throws before an output is touched, so an overflow leaves the caller's three values as
        // they were.
        const Split s = split_duration(seconds);
        if (s.has_hours) hours = static_cast<std::int32_t>(s.hours);
        if (s.has_minutes) minutes = static_cast<std::int32_t>(s.minutes);
        secs = static_cast<std::int32_t>(s.seconds);
        if (secs >= 60) {
            secs = 0;
            ++minutes;
        }
        if (minutes >= 60) {
            minutes = 0;
            ++hours;
        }
    });
}

std::int32_t hms_to_seconds(std::string_view hours, std::string_view minutes, std::string_view seconds) {
    // Each part is at most 2147483647, so the sum is formed in 64 bits without overflow and is
    // narrowed once at the end.
    return saturate(leading_whole_number(hours) * 3600 + leading_whole_number(minutes) * 60 +
                    leading_whole_number(seconds));
}

std::int32_t omstosecint(double date_value) {
    std::int32_t out = 0;
    trapped("omstosecint", [&] {
        const auto c = split_date_value(date_value);
        if (!c) throw overflow();
        out = c->hour * 3600 + c->minute * 60 + c->second;
    });
    return out;
}

std::int32_t seconds_until_time(double date_value, std::int32_t time_of_day) {
    std::int32_t h = 0, m = 0, s = 0;
    // The outputs start at 0 because sectotimedmy may leave hours and minutes unwritten. A
    // negative time of day counts as midnight.
    sectotimedmy(static_cast<float>(time_of_day), h, m, s);
    const auto now = date_value_seconds(date_value);
    if (!now) {
        write_debug_log("Error on seconds_until_time Overflow");
        return 0;
    }
    // The remainder takes the sign of the dividend, so it is shifted to stay in 0..86399 for
    // moments before day 0: -10 gives 86390.
    const std::int64_t time_now = ((*now % 86400) + 86400) % 86400;
    const std::int64_t target = *now - time_now + std::int64_t{h} * 3600 + std::int64_t{m} * 60 + s;
    std::int64_t diff = target - *now;
    // At 23:00 with a target of 06:00 the difference is 21600 - 82800 = -61200, and one day more
    // gives 25200. A target equal to now stays 0.
    if (diff < 0) diff += 86400;
    if (diff < 0) diff = 0;
    return saturate(diff);
}

std::string format_date(double date_value, std::string_view format) {
    if (!std::isfinite(date_value)) return {};
    // To the nearest day, a half day to the even one (the runtime's conversion to a whole number).
    const double day = std::nearbyint(date_value);
    // The bounds test the rounded day, but the text comes from the unrounded value: 32874.5 rounds
    // to 32874 and is refused, while 32874.6 passes and is shown as day 32874.
    if (!(day > kFirstShownDay && day < kLastShownDay)) return {};
    return vb_format_date(date_value, format.empty() ? std::string_view("Long Date") : format);
}

std::string format_date_serial(std::int32_t day_number, std::string_view format) {
    if (day_number < kFirstShownDay || day_number > kLastShownDay - 1) return {};
    const CivilDateTime c = civil_from_ole(static_cast<double>(day_number));
    std::string_view f = format.empty() ? std::string_view("Long Date") : format;
    // Overrides the caller's format as well, since the year of such a day carries no meaning.
    if (c.year == 2000 || c.year == 2001) f = "d mmmm";
    return trim_blanks(vb_format_date(static_cast<double>(day_number), f));
}

namespace {

bool yearless_start(std::int32_t start_day, std::int32_t end_day) {
    // Both days must be 1990-01-01 or later; the year of the start is looked up after that.
    return start_day > kFirstShownDay - 1 && end_day > kFirstShownDay - 1 &&
           civil_from_ole(static_cast<double>(start_day)).year == 2000;
}

bool year_2000_or_2001(std::int32_t day) {
    const int year = civil_from_ole(static_cast<double>(day)).year;
    return year == 2000 || year == 2001;
}

}  // namespace

void yearless_range_for_day(std::int32_t& start_day, std::int32_t& end_day, std::int32_t day) {
    if (!yearless_start(start_day, end_day)) return;
    const CivilDateTime start = civil_from_ole(static_cast<double>(start_day));
    const int year = civil_from_ole(static_cast<double>(day)).year;
    // The start moves even when the end carries a real year; in that case the next line returns
    // with the end untouched.
    start_day = ole_day_from_civil(year, start.month, start.day);
    if (!year_2000_or_2001(end_day)) return;
    const CivilDateTime end = civil_from_ole(static_cast<double>(end_day));
    end_day = ole_day_from_civil(year, end.month, end.day);
    // A period inside one year is finished here, even when the day lies outside it.
    if (end_day >= start_day) return;
    // Over the new year: the day lies either in the part before this year's end (the period began
    // the year before) or after it (the period ends next year).
    if (day <= end_day) {
        // For 1 December to 31 January, 15 January 2024 gives a start of 1 December 2023, while 10
        // March 2024 gives an end of 31 January 2025. Both are rebuilt from the stored month and
        // day, not by shifting days, so leap years do not move them.
        start_day = ole_day_from_civil(year - 1, start.month, start.day);
    } else {
        end_day = ole_day_from_civil(year + 1, end.month, end.day);
    }
}

void yearless_range_to_this_year(std::int32_t& start_day, std::int32_t& end_day) {
    yearless_range_for_day(start_day, end_day, today_day_number());
}

bool every_year_range(std::int32_t start_day, std::int32_t end_day) {
    // The same conditions under which yearless_range_for_day moves both ends.
    return yearless_start(start_day, end_day) && year_2000_or_2001(end_day);
}

}  // namespace vorna
