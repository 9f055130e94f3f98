// The spot program's description tables and schedule services.
#include "spot/elements/spot_element_wiring.h"

#include "platform/core/clock.h"
#include "remote/playlists/start_times.h"
#include "spot/schedule/spot_validity.h"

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

ScheduleServices spot_schedule_services(
    SpotState& state, const SpotElementDescriber& describer,
    std::function<void(std::int32_t, std::int32_t)> customer_spot_duration) {
    ScheduleServices s;
    s.describe = [&describer](const playout_element& item, std::int32_t day) {
        return describer.describe(item, day).line_text;
    };
    s.real_duration = [&state](playout_element& item, playout_element& before, const playout_element& after) {
        dammiduratareale(item, before, after, false, false,
                         start_time_settings(*state.config.studio_settings), state.config.texts);
    };
    if (customer_spot_duration) s.customer_spot_duration = std::move(customer_spot_duration);
    return s;
}

std::int32_t SpotHolidayCalendar::check_calendario_spot(const validity_rule& rule, std::int32_t day) {
    return vorna::check_calendario_spot(rule, day, HolidayTable(state_.program.holiday_table.data(), kHolidayEntries),
                                        today_day_number());
}

}  // namespace vorna
