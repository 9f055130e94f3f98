// A speech element into the current break.
#include "spot/prelisten/speech_items.h"

#include <cstring>

#include "remote/records/spot_records.h"

namespace vorna {

SpeechItemOutcome put_speech_item(BreakSchedule& schedule, BreakTables& breaks, SpotDataTables& spot,
                                  playout_element e, std::int32_t today) {
    // A current break of -1 together with a current customer means the customer context.
    if (spot.current_break == -1 && spot.current_customer > 0) return SpeechItemOutcome::customer_refused;
    const std::int32_t b = spot.current_break;
    // Breaks count from 0, while item slots run from 1 to 39, so slot 0 is refused too.
    if (b < 0 || static_cast<std::size_t>(b) >= breaks.sequence_table.size() || spot.current_slot < 1 ||
        spot.current_slot > 39)
        return SpeechItemOutcome::full;
    // Read before the call below, so the later branch does not depend on what that call leaves in
    // replace_mode.
    const bool replacing = spot.replace_mode != 0;
    if (schedule.edit_current_object_list(0, spot.replace_mode) == 0) return SpeechItemOutcome::full;
    // Must come before the branch: a replacement then overwrites the whole validity rule, a new
    // item only its first day and hour mask.
    schedule.autoset_calendar_from_sequence(e, b);
    if (replacing) {
        const playout_element& replaced = spot.object_clipboard[0];
        e.element_properties = replaced.element_properties;
        e.validity_rule = replaced.validity_rule;
    } else {
        std::memset(e.element_properties.log_title, 0, sizeof e.element_properties.log_title);
        std::memset(e.element_properties.log_comment, 0, sizeof e.element_properties.log_comment);
        e.validity_rule.first_day = today;
        // Sets bits 0 to 30, which covers the 24 hours.
        e.validity_rule.hour_mask = 0x7FFFFFFF;
    }
    // The slot the working copy opened (it may have stepped back to keep the slots packed).
    schedule.put_break_item(b, spot.current_slot, e);
    return SpeechItemOutcome::placed;
}

}  // namespace vorna
