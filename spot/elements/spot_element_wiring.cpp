// The spot program's description tables.
#include "spot/elements/spot_element_wiring.h"

#include "platform/core/clock.h"
#include "spot/schedule/spot_validity.h"

namespace vorna {

// Hands the element description its tables out of the program state, and answers calendar checks
// from the same holiday table. The url and agenda spans view the state's own storage, so the state
// must outlive them.
SpotDescriptionTables spot_description_tables(SpotState& state) {
    return {state.config.texts,
            *state.config.studio_settings,
            std::span<const url_entry>(state.media.url_table.data(), state.media.url_table.size()),
            std::span<const agenda_record>(state.media.agenda_table.data(), state.media.agenda_table.size()),
            HolidayTable(state.program.holiday_table.data(), kHolidayEntries),
            [] { return today_day_number(); },
            {}};
}

std::int32_t SpotHolidayCalendar::check_calendario_spot(const validity_rule& rule, std::int32_t day) {
    // The prefix reaches the free function; inside the class the bare name finds this
    // two-parameter member.
    return vorna::check_calendario_spot(rule, day, HolidayTable(state_.program.holiday_table.data(), kHolidayEntries),
                                        today_day_number());
}

}  // namespace vorna
