// The spot program's validity states and hour texts.
#include "spot/schedule/spot_validity.h"

#include <cmath>

namespace vorna {

// Turns a date number into a whole day for the shared rule evaluation, and writes an hour mask out
// as a text of fixed-width fields.
std::int32_t check_calendario_spot(const validity_rule& rule, double date, HolidayTable holidays,
                                   std::int32_t today) {
    std::int32_t day = today;
    // The range test precedes the cast because converting NaN or a double too large for int32_t is
    // undefined; 45000.75 gives day 45000.
    if (std::isfinite(date) && date >= 1.0 && date < 2'958'466.0) day = static_cast<std::int32_t>(date);
    return validity_state(rule, day, holidays);
}

std::string hour_mask_text(std::uint32_t hour_mask) {
    std::string out;
    // Ten fields of two characters and fourteen of three: 10*2 + 14*3 = 62.
    out.reserve(62);
    for (int h = 0; h < 24; ++h) {
        const bool set = (hour_mask >> h) & 1u;
        if (h < 10)
            out += set ? std::to_string(h) + " " : "- ";
        else
            out += set ? std::to_string(h) + " " : "-- ";
    }
    return out;
}

}  // namespace vorna
