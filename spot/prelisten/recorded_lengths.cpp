// The recorded take's length into the items that name its file.
#include "spot/prelisten/recorded_lengths.h"

#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/records/spot_records.h"

namespace vorna {

namespace {

bool take_length(playout_element (&slots)[kRecordElementSlots], const std::string& path,
                 const std::string& name, float seconds) {
    bool changed = false;
    for (int s = 1; s <= 39; ++s) {
        playout_element& e = slots[s];
        if (e.kind != element_kind::media_file) continue;
        // The name first (cheap); the folder only for an item of that name.
        const std::string file = cut_and_trim(read_field(e.file_name));
        if (file.empty() || file != name ||
            local_path(cut_and_trim(read_field(e.second_text)) + file) != path)
            continue;
        e.cue_points.end = seconds;
        e.cue_points.original_length = seconds;
        e.duration = seconds;
        changed = true;
    }
    return changed;
}

}  // namespace

RecordedLengthChanges update_recorded_item_lengths(BreakTables& tables, const std::string& path,
                                                   float seconds) {
    RecordedLengthChanges out;
    const std::string local = local_path(path);
    const std::string name = path_file_name(local);
    for (sequence_record& b : tables.sequence_table)
        if (b.time_of_day > 0 && take_length(b.slots, local, name, seconds)) out.breaks = true;
    for (customer_record& c : tables.customer_table)
        if (!cut_and_trim(read_field(c.name)).empty() && take_length(c.slots, local, name, seconds))
            out.customers = true;
    return out;
}

}  // namespace vorna
