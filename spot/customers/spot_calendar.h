// Port: check_calendario_spot, the spot program's test of a validity rule on a day (provided by the
// holiday calendar on the program's tables, SpotHolidayCalendar in spot_element_wiring.h).
//
// Threading contract: user-interface thread, where the holiday table is loaded.
#pragma once

#include <cstdint>

#include "remote/records/element_record.h"

namespace vorna {

class SpotCalendar {
public:
    // 1 valid on the day, 0 excluded, 2 not started yet, 3 expired; a day of 0 or below is today.
    virtual std::int32_t check_calendario_spot(const validity_rule& rule, std::int32_t day) = 0;

protected:
    ~SpotCalendar() = default;
};

}  // namespace vorna
