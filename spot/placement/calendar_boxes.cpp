// The validity calendar window's boxes as values.
#include "spot/placement/calendar_boxes.h"

#include "remote/songs/validity_rules.h"

namespace vorna {

// Translates between a validity rule's bit masks and arrays of tick boxes, bit n standing for box
// n, and words the log line for a calendar that was set. Loading writes over the boxes passed in,
// so hour boxes that are not loaded keep their given state. Building starts from a zeroed rule and
// sets just the bits of ticked boxes.
CalendarBoxes calendar_boxes_of(const validity_rule& rule, bool with_hours, CalendarBoxes boxes) {
    const auto hours = static_cast<std::uint32_t>(rule.hour_mask);
    const auto days = static_cast<std::uint16_t>(rule.day_flags);
    const auto months = static_cast<std::uint16_t>(rule.month_mask);
    if (with_hours)
        for (std::size_t h = 0; h < boxes.hours.size(); ++h) boxes.hours[h] = (hours >> h) & 1u;
    for (std::size_t i = 0; i < boxes.days.size(); ++i) boxes.days[i] = (days >> i) & 1u;
    for (std::size_t m = 0; m < boxes.months.size(); ++m) boxes.months[m] = (months >> m) & 1u;
    boxes.first_day = rule.first_day;
    boxes.last_day = rule.last_day;
    return boxes;
}

validity_rule calendar_rule_of(const CalendarBoxes& boxes, const validity_rule& element_rule,
                               bool hours_shown) {
    validity_rule rule{};
    if (hours_shown) {
        std::uint32_t hours = 0;
        // Boxes 6 and 7 ticked give 64 + 128 = 192.
        for (std::size_t h = 0; h < boxes.hours.size(); ++h)
            if (boxes.hours[h]) hours |= 1u << h;
        rule.hour_mask = static_cast<std::int32_t>(hours);
    } else {
        rule.hour_mask = element_rule.hour_mask;
    }
    std::uint16_t days = 0;
    // Day bits 13 to 15 have no box, so a rule that goes through the boxes comes back with them
    // clear. The cast narrows the result, since the shift and the OR are computed in a wider type.
    for (std::size_t i = 0; i < boxes.days.size(); ++i)
        if (boxes.days[i]) days = static_cast<std::uint16_t>(days | (1u << i));
    std::uint16_t months = 0;
    for (std::size_t m = 0; m < boxes.months.size(); ++m)
        if (boxes.months[m]) months = static_cast<std::uint16_t>(months | (1u << m));
    rule.day_flags = static_cast<std::int16_t>(days);
    rule.month_mask = static_cast<std::int16_t>(months);
    rule.first_day = boxes.first_day;
    rule.last_day = boxes.last_day;
    return rule;
}

std::string set_calendar_log_line(std::int32_t slot, const std::string& description,
                                  const validity_rule& rule, const LanguageTexts& texts) {
    return "Set calendar at " + std::to_string(slot) + " " + description + " - " +
           validity_rule_text(rule, texts);
}

}  // namespace vorna
