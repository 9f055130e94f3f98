// The validity rules on the archive's holiday table.
#include "remote/songs/validity_calendar.h"

#include "remote/songs/song_tables.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

std::int32_t HolidayCalendar::check_calendario(const validity_rule& rule, std::int32_t day) {
    return vorna::check_calendario(rule, day, archive_.holiday_table.all());
}

std::string HolidayCalendar::validity_rule_text(const validity_rule& rule) {
    return vorna::validity_rule_text(rule, texts_);
}

}  // namespace vorna
