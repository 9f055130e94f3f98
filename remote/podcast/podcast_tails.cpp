// Choosing the tail file of a break's media file that is valid now.
#include "remote/podcast/podcast_tails.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// The parts of a text between separators ("a+b" gives "a", "b"; "" gives one empty part).
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        // An empty separator would be found at from each time and the loop would never advance, so
        // callers must pass a non-empty one; dammicodino returns before any split when the marker
        // is empty, since an empty text is found in every name.
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
}

// A whole number of one to four digits.
std::optional<int> number_of(std::string_view text) {
    text = trim_blanks(text);
    // Four digits at most keep n at 9999 or less, so the sum below cannot overflow. A sign or an
    // inner blank makes the text unreadable.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ansi_lower_case(a) == ansi_lower_case(b);
}

bool starts_ignoring_case(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && same_ignoring_case(text.substr(0, start.size()), start);
}

bool ends_ignoring_case(std::string_view text, std::string_view end) {
    // The size test has to come first: with a shorter text the subtraction would wrap around and
    // substr would throw.
    return text.size() >= end.size() && same_ignoring_case(text.substr(text.size() - end.size()), end);
}

// A month named by its long or short name, any case.
std::optional<int> month_named(std::string_view term) {
    const std::string_view t = trim_blanks(term);
    for (int m = 1; m <= 12; ++m)
        if (same_ignoring_case(t, month_name(m)) || same_ignoring_case(t, month_abbreviation(m))) return m;
    return std::nullopt;
}

// An end of a month range: a number 1..12 or a month's name.
std::optional<int> month_of(std::string_view term) {
    // A number outside 1 to 12 is refused here and not tried as a name, so "13-2" ends up as an
    // unreadable range.
    if (const std::optional<int> n = number_of(term)) {
        if (*n >= 1 && *n <= 12) return n;
        return std::nullopt;
    }
    return month_named(term);
}

// A list of terms joined by "+", each a single value or a range a-b, against a value. read_single
// reads a single term's value, read_end an end of a range (nullopt: unreadable); in_range(a, b)
// tests a range.
template <class ReadSingle, class ReadEnd, class InRange>
TailCodeResult match_list(std::string_view list, std::size_t min_range_parts, std::size_t max_range_parts,
                          const ReadSingle& read_single, const ReadEnd& read, int value,
                          const InRange& in_range) {
    // The terms are alternatives: one match is enough, and an unreadable term neither stops the
    // scan nor cancels a match. Both flags can therefore be set at once, as for day 12 against
    // "x+12".
    TailCodeResult r;
    for (const std::string_view term : split(list, "+")) {
        if (term.find('-') == std::string_view::npos) {
            const std::optional<int> a = read_single(term);
            if (!a) {
                r.unreadable = true;
            } else if (*a == value) {
                r.holds = true;
            }
            continue;
        }
        const std::vector<std::string_view> ends = split(term, "-");
        const std::optional<int> a = read(ends[0]);
        const std::optional<int> b = ends.size() > 1 ? read(ends[1]) : std::nullopt;
        // The term holds a "-", so there are at least two parts, and an empty end as in "5-" fails
        // to read. Parts after the second are never read: where the maximum allows them (hours),
        // "8-12-14" counts as 8-12; for days and months it is unreadable.
        if (ends.size() < min_range_parts || ends.size() > max_range_parts || !a || !b) {
            r.unreadable = true;
            continue;
        }
        if (in_range(*a, *b)) r.holds = true;
    }
    return r;
}

// ddmmyyyy at the start of a code, as a day number.
std::optional<std::int32_t> date_code(std::string_view code) {
    if (code.size() < 8) return std::nullopt;
    for (std::size_t i = 0; i < 8; ++i)
        if (code[i] < '0' || code[i] > '9') return std::nullopt;
    // The dereferences rely on the digit check above, which leaves number_of nothing to refuse.
    // "10122024" gives day 10, month 12, year 2024; characters after the eighth are ignored.
    const int day = *number_of(code.substr(0, 2)), month = *number_of(code.substr(2, 2));
    const int year = *number_of(code.substr(4, 4));
    if (year < 100 || month < 1 || month > 12 || day < 1) return std::nullopt;
    const std::int32_t n = ole_day_from_civil(year, month, day);
    // A day past the month's end rolls over into the next month: that is not a date.
    if (civil_from_ole(n).day != day) return std::nullopt;
    return n;
}

}  // namespace

// Looks for the marker directly followed by a weekday's long or short name, anywhere in the name.
// The comparison is case-sensitive, unlike that of the month names and of the hh, dd and mm
// prefixes.
bool name_has_weekday_code(std::string_view marker, std::string_view name) {
    for (int d = 1; d <= 7; ++d) {
        if (name.find(std::string(marker) + weekday_name(d)) != std::string_view::npos ||
            name.find(std::string(marker) + weekday_abbreviation(d)) != std::string_view::npos)
            return true;
    }
    return false;
}

// Tests the hour of the break, not the current hour: seconds count from midnight of the day in
// now, so 45000 is 12:30 and gives hour 12. A range leaves out its end: "12-14" holds for 12 and
// 13, "10-12" does not hold at 12. With a start above the end it runs over midnight: "22-6" covers
// 22, 23 and 0 to 5.
TailCodeResult tail_hour_code(std::int32_t seconds, std::string_view list, double now) {
    const double when = std::floor(now) + static_cast<double>(seconds) / 86'400.0;
    const int hour = civil_from_ole(when).hour;
    return match_list(list, 2, SIZE_MAX, number_of, number_of, hour, [hour](int a, int b) {
        return a <= b ? hour >= a && hour < b : hour >= a || hour < b;
    });
}

// Both ends of a day range count, unlike those of an hour range. "28-3" wraps over the month's end
// and holds from the 28th on and on days 1 to 3.
TailCodeResult tail_day_code(std::string_view list, double now) {
    const int day = civil_from_ole(now).day;
    return match_list(list, 2, 2, number_of, number_of, day,
                      [day](int a, int b) { return a <= b ? day >= a && day <= b : day >= a || day <= b; });
}

TailCodeResult tail_month_code(std::string_view list, double now) {
    const int month = civil_from_ole(now).month;
    // A single term is a month's name: a number alone names no month (only the ends of a range are
    // read as month numbers).
    return match_list(list, 2, 2, month_named, month_of, month, [month](int a, int b) {
        // The second form wraps over the year's end: 11-2 holds in November, December, January and
        // February.
        return a <= b ? month >= a && month <= b : month >= a || month <= b;
    });
}

// Decides whether all the codes in a file name allow it now. Weekday codes are alternatives, so
// one naming today is enough; the other codes must each hold, and the first that fails ends the
// test. Codes after that one are not read, so an unreadable one among them goes unreported.
TailCodeResult tail_name_holds(std::string_view name, std::string_view marker, std::int32_t break_time,
                               double now) {
    TailCodeResult r;
    const CivilDateTime today = civil_from_ole(now);
    if (name_has_weekday_code(marker, name)) {
        const std::string own_long = std::string(marker) + weekday_name(today.weekday);
        const std::string own_short = std::string(marker) + weekday_abbreviation(today.weekday);
        if (name.find(own_long) == std::string_view::npos && name.find(own_short) == std::string_view::npos)
            return r;
    }
    const std::string base = path_base_name(name);
    const std::vector<std::string_view> parts = split(base, marker);
    const std::int32_t today_day = static_cast<std::int32_t>(std::floor(now));
    std::optional<std::int32_t> first_date, last_date;
    // Part 0 is the name before the first marker and carries no code.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view code = parts[i];
        const std::string prefix = ansi_lower_case(code.substr(0, 2));
        // A code that matches no branch below, such as a weekday already tested above or free
        // text, keeps this value and does not rule the file out.
        TailCodeResult c{true, false};
        if (prefix == "hh") {
            c = tail_hour_code(break_time, code.substr(2), now);
        } else if (prefix == "dd") {
            c = tail_day_code(code.substr(2), now);
        } else if (prefix == "mm") {
            c = tail_month_code(code.substr(2), now);
        } else if (const std::optional<std::int32_t> d = date_code(code)) {
            // A first date only gets stored, because its meaning depends on whether a second
            // follows: two dates form a range with both ends included, one alone is settled after
            // the loop. A third date has no effect.
            if (!first_date) {
                first_date = d;
            } else if (!last_date) {
                last_date = d;
                c.holds = today_day >= *first_date && today_day <= *last_date;
            }
        }
        r.unreadable = r.unreadable || c.unreadable;
        if (!c.holds) return r;
    }
    // A single date means that day only.
    if (first_date && !last_date && today_day != *first_date) return r;
    r.holds = true;
    return r;
}

// Lists the files in the element's folder named base name, marker, codes, keeps those whose codes
// hold, and returns the path of one picked at random. An empty result means no tail: no folder, no
// match, a folder that cannot be listed or an exception.
std::string dammicodino(const playout_element& element, std::string_view marker, const TailContext& context) {
    try {
        const std::string folder = read_field(element.second_text);
        std::string name = read_field(element.file_name);
        if (context.expand_placeholders) name = cut_and_trim(context.expand_placeholders(name));
        // A name that already contains the marker gets no tail. The test runs after placeholder
        // expansion, so a marker brought in by a placeholder counts too.
        if (folder.empty() || name.find(marker) != std::string::npos) return {};
        const std::string base = path_base_name(name);
        std::string extension = path_extension(name);
        if (extension.empty()) extension = ".*";
        const std::string start = base + std::string(marker);

        std::vector<std::string> found;
        const std::string local = existing_local_path(folder);
        std::error_code ec;
        for (std::filesystem::directory_iterator it(local, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string n = it->path().filename().string();
            if (!starts_ignoring_case(n, start)) continue;
            if (extension != ".*" &&
                (n.size() < start.size() + extension.size() || !ends_ignoring_case(n, extension)))
                continue;
            found.push_back(n);
        }
        // An error while listing drops the names found so far, so the pick is never made from part
        // of a folder.
        if (ec) {
            write_debug_log("Error on dammicodino " + folder + " - " + ec.message());
            return {};
        }
        // Directory order is unspecified; sorting makes the candidate order, and which files are
        // kept at the limit below, depend on the names alone.
        std::sort(found.begin(), found.end());

        std::vector<std::string> candidates;
        for (const std::string& n : found) {
            const TailCodeResult r = tail_name_holds(n, marker, element.break_time, context.now);
            // An unreadable code is only logged; the file stays eligible if its codes hold all the
            // same.
            if (r.unreadable) {
                const std::string line = "Tail file " + folder + n + ": a code cannot be read";
                if (context.log_unreadable) {
                    context.log_unreadable(line);
                } else {
                    write_debug_log(line);
                }
            }
            if (!r.holds) continue;
            // The folder is joined as stored in the element, not in its local form, and without a
            // separator, so the field must end with one.
            candidates.push_back(folder + n);
            write_debug_log("found " + std::to_string(candidates.size()) + " " + candidates.back());
            if (candidates.size() >= kMaxTailCandidates) break;
        }
        if (candidates.empty()) return {};
        const auto pick =
            static_cast<std::size_t>(context.random.below(static_cast<std::int64_t>(candidates.size())));
        // The min keeps the index inside the list whatever the random source returns; the list is
        // not empty here, so size() - 1 cannot wrap.
        return candidates[std::min(pick, candidates.size() - 1)];
    } catch (...) {
        log_procedure_error("dammicodino");
        return {};
    }
}

}  // namespace vorna
