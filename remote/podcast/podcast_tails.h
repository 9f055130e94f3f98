// Tail files of a commercial break's media files: variants in the file's own folder whose names carry
// the days, hours, months or dates they are meant for. For a file F + B + E (folder, base name,
// extension) a tail is any file F + B + M + codes + E, M being the marker: "++" (the tail replaces the
// file) or "__" (the tail plays after it). The name's base name cut at every M gives B and the codes.
//
// Codes (all of a name must hold; the two-letter prefixes ignore letter case, the rest does not):
//   a weekday name right after M ("Promo++Monday.mp3", "Promo++Mon.mp3"): a name holding M and a
//     weekday name but not M and today's name is refused;
//   "hh" + list: the hour of the break's time of day; a range a-b holds from a up to, not including,
//     b, and wraps past midnight when b < a (hh23-2 holds at 23, 0 and 1);
//   "dd" + list: today's day of the month; a-b includes both ends and wraps past the month's end
//     (dd28-3 holds from the 28th to the 3rd);
//   "mm" + list: today's month, a single term its long or short name (any case; a number alone
//     cannot be read), each end of a range a number 1..12 or a month name;
//   eight digits ddmmyyyy: that date only; two such codes: every day from the first to the second;
//   anything else: no condition.
// A list is terms joined by "+"; it holds when one term holds. A term that cannot be read (not a
// number, not a month, a range without its two ends) holds nowhere and makes the name "unreadable",
// which dammicodino logs.
//
// Dates come from the clock value the caller gives (the program's "now"); the choice among several
// valid tails from the random source it gives, so a test replays it exactly.
//
// Threading: any thread; the functions read the folder and keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/random_source.h"
#include "remote/records/element_record.h"

namespace vorna {

inline constexpr std::string_view kReplacingTail = "++";
inline constexpr std::string_view kFollowingTail = "__";
inline constexpr std::size_t kMaxTailCandidates = 1024;

// What a code list gives: whether it holds now, and whether a term could not be read.
struct TailCodeResult {
    bool holds = false;
    bool unreadable = false;
};

// Whether the name holds the marker followed by any weekday name, long or short.
bool name_has_weekday_code(std::string_view marker, std::string_view name);
// The "hh" list (without its prefix) against the hour of the day `now` falls on plus the break's
// time of day in seconds.
TailCodeResult tail_hour_code(std::int32_t seconds, std::string_view list, double now);
// The "dd" and "mm" lists against the day of the month and the month of `now`.
TailCodeResult tail_day_code(std::string_view list, double now);
TailCodeResult tail_month_code(std::string_view list, double now);
inline bool tail_hour_matches(std::int32_t seconds, std::string_view list, double now) {
    return tail_hour_code(seconds, list, now).holds;
}
inline bool tail_day_matches(std::string_view list, double now) { return tail_day_code(list, now).holds; }
inline bool tail_month_matches(std::string_view list, double now) { return tail_month_code(list, now).holds; }

// Whether the codes of a tail file's name (the found name, without folder) all hold for a break at
// `break_time` seconds on the day of `now`. unreadable is set when a code could not be read.
TailCodeResult tail_name_holds(std::string_view name, std::string_view marker, std::int32_t break_time,
                               double now);

// What dammicodino needs besides the element.
struct TailContext {
    double now = 0;  // the date and hour the tails are chosen for
    RandomSource& random;
    // The element's file name with its placeholders expanded for today (place -1). Empty: unchanged.
    std::function<std::string(std::string_view text)> expand_placeholders;
    // Logs the line about a tail whose code cannot be read. Empty: the debug log.
    std::function<void(const std::string& line)> log_unreadable;
};

// dammicodino: the full stored path (the element's folder and the found name) of one tail file of the
// element valid now, chosen at random among at most 1024, or the empty text (no valid tail, a name
// that is itself a tail, an empty folder, a folder that cannot be listed). Names are looked at in
// byte order, so the choice does not depend on the file system's order. Errors are logged
// "Error on dammicodino " and give the empty text.
std::string dammicodino(const playout_element& element, std::string_view marker, const TailContext& context);

}  // namespace vorna
