/*
 * Measures the listed minilists and media files of the breaks again and sets a break's longest
 * time, in both cases writing into the caller's sequence table. A row names an item by break index
 * and slot; the measuring itself is left to BreakItemLengths, and an item that fails is reported
 * while the loop goes on with the next.
 */
#include "spot/customers/break_durations.h"

#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/message_window.h"
#include "spot/customers/break_item_lengths.h"
#include "spot/customers/spot_data_tables.h"

namespace vorna {

int update_break_durations(BreakTables& breaks, const std::vector<BreakContentsRow>& rows,
                           const LanguageTexts& texts, BreakItemLengths& lengths, OperatorMessages& messages) {
    int updated = 0;
    for (const BreakContentsRow& row : rows) {
        if (row.brk < 0 || static_cast<std::size_t>(row.brk) >= breaks.sequence_table.size()) continue;
        if (row.slot < kFirstSpotSlot || row.slot > kLastSpotSlot) continue;
        playout_element& item = breaks.sequence_table[static_cast<std::size_t>(row.brk)].slots[row.slot];
        if (item.kind != element_kind::minilist && item.kind != element_kind::media_file) continue;
        std::string path = read_field(item.file_name);
        path = lengths.expand_path(path);
        bool done = false;
        if (item.kind == element_kind::minilist) {
            // The path may be completed in place by this call, so the failure message below shows
            // the completed path.
            const std::int32_t length = lengths.minilist_length(path);
            // Zero counts as a measured length and is stored; a negative one leaves the item as it
            // was.
            if (length >= 0) {
                item.duration = static_cast<float>(length);
                item.cue_points.end = item.duration;
                item.cue_points.original_length = item.duration;
                done = true;
            }
        } else {
            done = lengths.measure_media(item);
        }
        if (done) {
            ++updated;
        } else {
            messages.show_message(texts.text(44), texts.text(420) + " " + path + " " + texts.text(51),
                                  kMessageInformation);
        }
    }
    return updated;
}

std::string set_maximum_duration(BreakTables& breaks, BreakWrites& writes, std::int32_t brk, int seconds,
                                 const LanguageTexts& texts) {
    if (brk < 0 || static_cast<std::size_t>(brk) >= breaks.sequence_table.size()) return {};
    sequence_record& s = breaks.sequence_table[static_cast<std::size_t>(brk)];
    s.maximum_duration = static_cast<float>(seconds);
    // The table is changed first, so the new maximum already stands there when breaks_written is
    // called.
    writes.breaks_written(brk);
    return texts.text(782) + " " + sectotime(s.maximum_duration);
}

}  // namespace vorna
