// The spot program's speech items: a speech element (kind 11) of the speech window put into the current
// commercial break, as a new item or in place of the current one.
//
// What is sound beyond the plain procedure: the customer context is refused before anything is
// touched (no slot is opened in the customer's spots and nothing is marked modified), and a break
// whose slots are full is refused without a change.
//
// Threading contract: user-interface thread (the breaks' and commercials' slices).
#pragma once

#include <cstdint>

#include "remote/records/element_record.h"
#include "spot/schedule/break_schedule.h"

namespace vorna {

enum class SpeechItemOutcome {
    placed,
    customer_refused,  // speech items go into breaks only (language text 1483)
    full,              // the break's slots are full, or no break is current
};

// The element into slot current_slot of current_break: room made at the slot (a replacement writes
// over it), the break band's calendar fitted; replacing, the replaced item's properties and validity
// (clipboard slot 0) stay; new, its log texts are cleared, all hours allowed and today its first day.
// sequences_modified is set.
SpeechItemOutcome put_speech_item(BreakSchedule& schedule, BreakTables& breaks, SpotDataTables& spot,
                                  playout_element element, std::int32_t today);

}  // namespace vorna
