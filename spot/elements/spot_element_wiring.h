// The spot program's element description on its state: the tables the description reads.
//
// Threading contract: user-interface thread; the objects read the state at each call.
#pragma once

#include "spot/customers/spot_calendar.h"
#include "spot/elements/spot_element_description.h"
#include "spot/main/spot_state.h"

namespace vorna {

SpotDescriptionTables spot_description_tables(SpotState& state);

// check_calendario_spot on the program's holiday table (read at each call) and today's day.
class SpotHolidayCalendar final : public SpotCalendar {
public:
    explicit SpotHolidayCalendar(const SpotState& state) : state_(state) {}
    std::int32_t check_calendario_spot(const validity_rule& rule, std::int32_t day) override;

private:
    const SpotState& state_;
};

}  // namespace vorna
