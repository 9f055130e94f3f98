// The spot program's description tables.
#include "spot/elements/spot_element_wiring.h"

#include "platform/core/clock.h"

namespace vorna {

SpotDescriptionTables spot_description_tables(SpotState& state) {
    return {state.config.texts,
            *state.config.studio_settings,
            std::span<const url_entry>(state.media.url_table.data(), state.media.url_table.size()),
            std::span<const agenda_record>(state.media.agenda_table.data(), state.media.agenda_table.size()),
            HolidayTable(state.program.holiday_table.data(), kHolidayEntries),
            [] { return today_day_number(); },
            {}};
}

}  // namespace vorna
