// The spot program's test of a validity rule on a date, and the short texts of a rule's hours.
//
// Unlike the main program's yes/no test (check_calendario), the spot program's answer says why a date
// fails: 1 valid, 0 excluded by a weekday, day or week parity, month or holiday condition, 2 not
// started yet, 3 expired. Both stand on the same rule evaluation (validity_state), so the two programs
// agree on every rule; the spot program differs only in the state it reports and in how it reads the
// date (0 means today; any other value is the day itself, fractions dropped).
//
// Threading: no state; reads the holiday table only. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

// The state (validity::) of the rule on the date; a date of 0 (or below 1) stands for today, the day
// number the caller gives. The hour mask is not tested. Never changes the rule.
std::int32_t check_calendario_spot(const validity_rule& rule, double date, HolidayTable holidays,
                                   std::int32_t today);

// 24 fields, hours 0..23: "h " (0..9) or "hh " (10..23) when the hour's bit is set, else "- " or "-- ".
std::string hour_mask_text(std::uint32_t hour_mask);

}  // namespace vorna
