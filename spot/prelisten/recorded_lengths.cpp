// The items of the breaks and customers that name a file.
#include "spot/prelisten/recorded_lengths.h"

#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/records/spot_records.h"

namespace vorna {

namespace {

// Every file item (kind 4) in slots 1..39 of the used breaks and named customers for which `take`
// answers true.
template <class Take>
RecordedLengthChanges each_file_item(BreakTables& tables, Take take) {
    RecordedLengthChanges out;
    const auto walk = [&](playout_element(&slots)[kRecordElementSlots]) {
        bool changed = false;
        for (int s = 1; s <= 39; ++s)
            if (slots[s].kind == element_kind::media_file && take(slots[s])) changed = true;
        return changed;
    };
    for (sequence_record& b : tables.sequence_table)
        if (b.time_of_day > 0 && walk(b.slots)) out.breaks = true;
    for (customer_record& c : tables.customer_table)
        if (!cut_and_trim(read_field(c.name)).empty() && walk(c.slots)) out.customers = true;
    return out;
}

}  // namespace

RecordedLengthChanges update_recorded_item_lengths(BreakTables& tables, const std::string& path,
                                                   float seconds) {
    const std::string local = local_path(path);
    const std::string name = path_file_name(local);
    return each_file_item(tables, [&](playout_element& e) {
        // The name first (cheap); the folder only for an item of that name.
        const std::string file = cut_and_trim(read_field(e.file_name));
        if (file.empty() || file != name ||
            local_path(cut_and_trim(read_field(e.second_text)) + file) != local)
            return false;
        e.cue_points.end = seconds;
        e.cue_points.original_length = seconds;
        e.duration = seconds;
        return true;
    });
}

RecordedLengthChanges copy_cues_to_news_items(BreakTables& tables, const std::string& file_name,
                                              const cue_points& cues) {
    const std::string name = ansi_lower_case(cut_and_trim(file_name));
    if (name.empty()) return {};
    return each_file_item(tables, [&](playout_element& e) {
        if (ansi_lower_case(cut_and_trim(read_field(e.file_name))) != name) return false;
        e.cue_points = cues;
        return true;
    });
}

}  // namespace vorna
