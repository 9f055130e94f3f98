// The validity calendar window's boxes as values: the 24 hour boxes, the 13 day boxes (Sunday to
// Saturday, then the day rules of bits 7..12), the 12 month boxes and the first and last day; the rule
// they load from and the rule OK builds from them.
//
// What differs from the studio's original program, for safety: when the window was opened without
// its hours, OK keeps the element's own hour mask (the hour boxes were not loaded, and a stale or
// empty mask would have blocked every later placement of the element).
//
// Threading: no state. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"

namespace vorna {

struct CalendarBoxes {
    std::array<bool, 24> hours{};
    std::array<bool, 13> days{};
    std::array<bool, 12> months{};
    std::int32_t first_day = 0;  // 0: none
    std::int32_t last_day = 0;   // 0: no end
};

// The boxes of a rule; with_hours false leaves the hour boxes as given.
CalendarBoxes calendar_boxes_of(const validity_rule& rule, bool with_hours, CalendarBoxes boxes = {});
// calendariook_Click's rule: hour bits 0..23 from the boxes (bits 24..31 clear) when the hours were
// shown, else the element's own mask; day bits 0..12; month bits 0..11; the two days.
validity_rule calendar_rule_of(const CalendarBoxes& boxes, const validity_rule& element_rule,
                               bool hours_shown);

// The log line of a calendar set on one element: "Set calendar at" + Str(slot) + " " + description +
// " - " + the rule's text.
std::string set_calendar_log_line(std::int32_t slot, const std::string& description,
                                  const validity_rule& rule, const LanguageTexts& texts);

}  // namespace vorna
