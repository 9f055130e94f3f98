// Validity rules, holidays, DateDiff and the text forms of a rule.
#include "remote/songs/validity_rules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/byte_io.h"
#include "platform/records/date_value.h"
#include "platform/records/record_file.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Decides whether a rule admits a day and turns rules into display text. A day number is first
// expanded into weekday, month and week by ValidityDay::of; validity_state then tests those facts
// against the rule, and check_calendario reduces its answer to 1 or 0. The code keeps no state of
// its own: the holiday table belongs to the caller, load_holidays fills it and dimmifesta searches
// it. Holiday conditions therefore see whatever the table holds at the time of the call.
constexpr std::int32_t kFirstDay = 32874;        // 1990-01-01
constexpr std::int32_t kFirstDayOf2000 = 36526;  // 2000-01-01: a first day of 2000 makes a yearless period
constexpr std::int32_t kLastDayOf2000 = 36891;
constexpr std::int32_t kHolidayFileSize = 4 + 16 * 4;

int weekday_index(std::int32_t day) {
    // The second "+ 7) % 7" keeps the index in 0..6 for days below 1, where C++ gives a negative
    // remainder; the 64-bit step keeps day - 1 from overflowing. Day 32874 gives 32873 % 7 = 1, a
    // Monday.
    return static_cast<int>(((static_cast<std::int64_t>(day) - 1) % 7 + 7) % 7);
}

// Week of the year, weeks starting on Sunday, week 1 holding 1 January.
int week_of_year(std::int32_t day, const CivilDateTime& c) {
    const std::int32_t jan1 = ole_day_from_civil(c.year, 1, 1);
    // Adding the weekday of 1 January moves the week change to Sunday. In 2000 that day is a
    // Saturday (6): 1 January gives (0 + 6) / 7 + 1 = 1 and Sunday 2 January (1 + 6) / 7 + 1 = 2.
    return (day - jan1 + weekday_index(jan1)) / 7 + 1;
}

std::string first_chars(std::string_view text, std::size_t n) { return std::string(text.substr(0, n)); }

std::string trimmed_text(const LanguageTexts& texts, int n) { return cut_and_trim(texts.text(n)); }

}  // namespace

validity_rule default_validity_rule() {
    validity_rule r{};
    // Bits 0 to 30 are set, which covers the hours 0 to 23 and leaves the sign bit clear.
    r.hour_mask = 0x7FFFFFFF;
    // Only the seven weekday bits; a parity or holiday bit here would restrict every new element.
    r.day_flags = 127;
    r.month_mask = 4095;
    r.first_day = today_day_number();
    // Zero means no last day: the expiry test needs a value above 0.
    r.last_day = 0;
    return r;
}

ValidityDay ValidityDay::of(std::int32_t d) {
    const CivilDateTime c = civil_from_ole(static_cast<double>(d));
    return {d, weekday_index(d), c.day, c.month, week_of_year(d, c)};
}

std::int32_t validity_state(const validity_rule& rule, const ValidityDay& day, HolidayTable holidays) {
    const std::int32_t d = day.day;
    std::int32_t first = rule.first_day;
    std::int32_t last = rule.last_day;
    // Only the local copies move to the period around d, so the same rule can be judged against
    // another day afterwards.
    if (first >= kFirstDayOf2000 && first <= kLastDayOf2000) yearless_range_for_day(first, last, d);

    // A period whose last day lies before its first day wraps: any day from the first on, or up to
    // the last, passes.
    if (first > 0 && d < first && !(last != 0 && last < first && d <= last)) return validity::not_started;
    // The "first <= last" test exempts wrapped periods. With first 100 and last 50, days 40 and
    // 120 pass both tests, while day 70 has already left as not_started.
    if (last > 0 && d > last && first <= last) return validity::expired;

    const int w = day.weekday;
    if ((rule.day_flags & (1 << w)) == 0) return validity::excluded;
    // The two parity bits exclude independently, so a rule with both set admits no day; the week
    // bits below work the same way.
    if ((rule.day_flags & day_flag::not_odd_days) && (day.day_of_month % 2) == 1) return validity::excluded;
    if ((rule.day_flags & day_flag::not_even_days) && (day.day_of_month % 2) == 0) return validity::excluded;
    if ((rule.day_flags & day_flag::not_odd_weeks) && (day.week % 2) == 1) return validity::excluded;
    if ((rule.day_flags & day_flag::not_even_weeks) && (day.week % 2) == 0) return validity::excluded;
    if ((rule.month_mask & (1 << (day.month - 1))) == 0) return validity::excluded;

    // Sundays skip both holiday conditions: a rule for holidays only still admits them, and a rule
    // that bars holidays does not lose a holiday falling on a Sunday. When both bits are set, the
    // barring one wins.
    if (w != 0) {
        if (rule.day_flags & day_flag::not_on_holidays) {
            if (dimmifesta(d, holidays) == 1) return validity::excluded;
        } else if (rule.day_flags & day_flag::only_on_holidays) {
            if (dimmifesta(d, holidays) == 0) return validity::excluded;
        }
    }
    return validity::valid;
}

std::int32_t validity_state(const validity_rule& rule, std::int32_t d, HolidayTable holidays) {
    return validity_state(rule, ValidityDay::of(d), holidays);
}

// The replacement by today happens here and not in validity_state, which would judge day 0 as day
// 0.
ValidityDay calendar_day(std::int32_t d) { return ValidityDay::of(d < kFirstDay ? today_day_number() : d); }

std::int32_t check_calendario(const validity_rule& rule, std::int32_t d, HolidayTable holidays) {
    try {
        return validity_state(rule, calendar_day(d), holidays) == validity::valid ? 1 : 0;
    } catch (...) {
        log_procedure_error("check_calendario");
        // A failure admits the item instead of blocking it. Errors inside dimmifesta don't get
        // here, since it catches its own and answers "no holiday".
        return 1;
    }
}

std::int32_t dimmifesta(double date, HolidayTable holidays) {
    try {
        const auto day = split_date_value(date);
        if (!day) return 0;
        for (std::int32_t entry : holidays) {
            // Zero or less marks an empty slot. Without this skip, an entry of 0 would be read as
            // 1899-12-30 and make every 30 December a holiday.
            if (entry <= 0) continue;
            const CivilDateTime h = civil_from_ole(static_cast<double>(entry));
            if (h.day == day->day && h.month == day->month) return 1;
        }
        return 0;
    } catch (...) {
        log_procedure_error("dimmifesta");
        return 0;
    }
}

// Each failing path returns before the first write to the table, so a failed load leaves the
// earlier holidays in force.
bool load_holidays(std::span<std::int32_t, kHolidayEntries> table) {
    const std::string path = app_path("Download\\Holidays.cfg");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    ErrorInfo error;
    const auto bytes = read_file_bytes(path, &error);
    if (!bytes) {
        write_debug_log("Error on load_holidays " + path + " " +
                        error_report_text(error, std::string_view{}));
        return false;
    }
    write_debug_log("Read " + path + " - " + std::to_string(bytes->size()) + " bytes");
    if (bytes->size() < 4) {
        write_debug_log("Error on load_holidays " + path + " holds no version (" +
                        std::to_string(bytes->size()) + " bytes); the holidays stay as they were");
        return false;
    }
    // A shorter file fills fewer entries; the others keep what they held. A cut last entry is no date.
    const std::size_t whole = std::min<std::size_t>(kHolidayEntries, (bytes->size() - 4) / 4);
    // A file of 30 bytes gives (30 - 4) / 4 = 6 whole entries and 2 bytes over, so it is logged as
    // 6 of 16 with a cut one. Bytes beyond the sixteenth entry are ignored.
    if (bytes->size() < static_cast<std::size_t>(kHolidayFileSize)) {
        write_debug_log(path + " holds " + std::to_string(whole) + " of " + std::to_string(kHolidayEntries) +
                        " holidays" + ((bytes->size() - 4) % 4 ? ", and a cut one that is left out" : ""));
    }
    // Entries start after the 4-byte version, whose value is not checked.
    for (std::size_t i = 0; i < whole; ++i) table[i] = decode_le<std::int32_t>(bytes->data() + 4 + 4 * i);
    // Runs over the whole table, so after a short file the log also lists entries kept from
    // before.
    for (std::size_t i = 0; i < kHolidayEntries; ++i) {
        if (table[i] <= 0) continue;
        write_debug_log("Holyday " + std::to_string(i) + " = " +
                        vb_format_date(static_cast<double>(table[i]), "dd mmmm"));
    }
    return true;
}

std::int64_t date_diff_minutes(double a, double b) {
    const auto sa = date_value_seconds(a);
    const auto sb = date_value_seconds(b);
    if (!sa || !sb) return 0;
    // Rounds down for negative seconds too: -1 gives minute -1. Plain division would give 0 and
    // merge the minutes on either side of second zero, losing one boundary.
    auto floor_div = [](std::int64_t v, std::int64_t d) { return v >= 0 ? v / d : -((-v + d - 1) / d); };
    return floor_div(*sb, 60) - floor_div(*sa, 60);
}

std::int32_t DateDiff(double a, double b) {
    try {
        // Thrown to reach the handler below, which logs both values and returns 0.
        if (!std::isfinite(a) || !std::isfinite(b)) throw Error(13, "Type mismatch");
        if (std::nearbyint(a) < kFirstDay) a = kFirstDay;
        if (std::nearbyint(b) < kFirstDay) b = kFirstDay;
        std::int64_t m = date_diff_minutes(a, b);
        // Dropping the sign makes the order of the two dates irrelevant.
        if (m < 0) m = -m;
        // Minute boundaries are counted, not elapsed time: 10:00:59 to 11:00:00 is 60 minutes and
        // so 1 hour, while 119 minutes also gives 1. The cap keeps the cast within range.
        return m > 59 ? static_cast<std::int32_t>(std::min<std::int64_t>(m / 60, INT32_MAX)) : 0;
    } catch (...) {
        write_debug_log("Error on DateDiff " + vb_format_date(a, "dd.mm.yyyy hh:nn") + " - " +
                        vb_format_date(b, "dd.mm.yyyy hh:nn"));
        return 0;
    }
}

std::string hours_to_days_text(std::int32_t hours, const LanguageTexts& texts) {
    std::string out;
    const std::int32_t days = hours / 24;
    if (days > 0) {
        out = std::to_string(days) + " " + trimmed_text(texts, 370) + " ";
        hours -= 24 * days;
    }
    // The hours part is left out only when whole days remain: 50 hours show as 2 days and 2 hours,
    // 48 as days alone, and 0 still shows as 0 hours.
    if (hours > 0 || days == 0) out += std::to_string(hours) + " " + trimmed_text(texts, 1022);
    return out;
}

std::string weekday_bit_long_text(int bit, const LanguageTexts& texts) {
    static constexpr int kTexts[6] = {749, 750, 651, 655, 857, 399};
    if (bit >= 0 && bit <= 6) return weekday_name(bit + 1);
    if (bit >= 7 && bit <= 12) return trimmed_text(texts, kTexts[bit - 7]);
    return {};
}

std::string weekday_bit_short_text(int bit, const LanguageTexts& texts) {
    // Only bits 7 to 10 have language texts here; 11 and 12 use the fixed marks below, the same in
    // every language.
    static constexpr int kTexts[4] = {508, 509, 511, 687};
    if (bit >= 0 && bit <= 6) return weekday_abbreviation(bit + 1);
    if (bit >= 7 && bit <= 10) return trimmed_text(texts, kTexts[bit - 7]);
    if (bit == 11) return "\x80\x80";
    if (bit == 12) return "++";
    return {};
}

std::string weekday_bit_letters(int bit, const LanguageTexts& texts) {
    // Only weekday names are cut to two characters; the texts of higher bits pass at full length,
    // so columns in the mask text may vary in width.
    if (bit >= 0 && bit <= 6) return first_chars(weekday_abbreviation(bit + 1), 2);
    return weekday_bit_short_text(bit, texts);
}

std::string weekday_mask_text(std::int16_t flags, const LanguageTexts& texts) {
    std::string out;
    for (int i = 0; i <= 6; ++i) out += (flags & (1 << i)) ? weekday_bit_letters(i, texts) : "--";
    // 0x1F80 covers bits 7 to 12. Flags of 127 thus end after seven pairs, while 255 adds the text
    // of bit 7 and three "--" for bits 8 to 10.
    if (flags & 0x1F80) {
        for (int i = 7; i <= 12; ++i) {
            if (flags & (1 << i))
                out += weekday_bit_letters(i, texts);
            else if (i <= 10)
                out += "--";
        }
    }
    return out;
}

std::string month_mask_text(std::int16_t mask) {
    std::string out;
    // Bit 0 is January: a mask of 5 shows letters for January and March and "--" for the other ten
    // months.
    for (int m = 1; m <= 12; ++m)
        out += (mask & (1 << (m - 1))) ? first_chars(month_abbreviation(m), 2) : "--";
    return out;
}

std::string validity_rule_text(const validity_rule& rule, const LanguageTexts& texts) {
    auto day_text = [](std::int32_t day) {
        return day > 0 ? vb_format_date(static_cast<double>(day), "General Date") : std::string();
    };
    // Hours and months are not part of this text, so rules that differ only in those masks read
    // the same. A rule without a last day ends in "<>".
    return weekday_mask_text(rule.day_flags, texts) + " " + day_text(rule.first_day) + "<>" +
           day_text(rule.last_day);
}

}  // namespace vorna
