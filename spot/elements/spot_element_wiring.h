// The spot program's element description and break schedule on its state: the tables the description
// reads, and the schedule's services (descriptions, real play lengths by the main program's
// dammiduratareale, the customers' shortest spots).
//
// Threading contract: user-interface thread; the objects read the state at each call.
#pragma once

#include <functional>

#include "spot/customers/spot_calendar.h"
#include "spot/elements/spot_element_description.h"
#include "spot/main/spot_state.h"
#include "spot/schedule/break_schedule.h"

namespace vorna {

SpotDescriptionTables spot_description_tables(SpotState& state);

// customer_spot_duration: the data files' own (SpotDataFiles::customer_spot_duration).
ScheduleServices spot_schedule_services(
    SpotState& state, const SpotElementDescriber& describer,
    std::function<void(std::int32_t customer, std::int32_t day)> customer_spot_duration);

// check_calendario_spot on the program's holiday table (read at each call) and today's day.
class SpotHolidayCalendar final : public SpotCalendar {
public:
    explicit SpotHolidayCalendar(const SpotState& state) : state_(state) {}
    std::int32_t check_calendario_spot(const validity_rule& rule, std::int32_t day) override;

private:
    const SpotState& state_;
};

}  // namespace vorna
