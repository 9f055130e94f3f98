// The list views' decisions that need no window: work buffer, drop, click zones, sort memory, the
// element lists' column rules.
#include "remote/playlists/playlist_view.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/core/clock.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/element_lists.h"
#include "remote/settings/placeholder_texts.h"

namespace vorna {

// Holds the list views' rules that can be decided without a window: which lists start drags, what
// element a row stands for, what a drop does, and how clicks, sorting and column widths behave.
// Most functions work from their arguments alone. The drop is the one that changes the lists: it
// sets the shared current list and insert position, then works through the Playlists operations,
// which use that same state.
bool list_starts_drags(int list) {
    return (list >= 0 && list <= 3) || (list >= 5 && list <= 8) || (list >= 20 && list <= 23);
}

// The result is a copy that starts zero-filled, so an unknown list or a number out of range gives
// a blank element and changing the result leaves the tables alone.
playout_element work_buffer(Playlists& pl, PlaceholderTexts& placeholders, int list, int n) {
    PlaylistTables& s = pl.tables();
    playout_element b{};
    switch (list) {
        case list_number::edit:
            if (n >= 0 && n <= kSparePlace) b = s.lists.edit_list[static_cast<std::size_t>(n)];
            break;
        case list_number::live:
            if (n >= 0 && n <= kSparePlace) {
                b = s.lists.live_list[static_cast<std::size_t>(n)];
                // Only the copy gets the bare file name, with its variables expanded for the
                // present moment; the stored element keeps its full path.
                write_field(b.file_name,
                            placeholders.expand_placeholders(path_file_name(read_field(b.file_name)), app_clock().now()));
            }
            break;
        case list_number::random_files:
            if (n >= 1 && n <= 5000) {
                const random_category_record& r = s.random.random_table[static_cast<std::size_t>(n)];
                b.kind = r.entry_kind;
                std::memcpy(b.file_name, r.entry_name, sizeof b.file_name);
                write_field(b.code_a1, read_field(r.category_codes[0], sizeof r.category_codes[0]));
                write_field(b.code_a2, read_field(r.category_codes[1], sizeof r.category_codes[1]));
                write_field(b.code_a3, read_field(r.category_codes[2], sizeof r.category_codes[2]));
                b.table_index = n;
                b.validity_rule = r.entry_rule;
                b.cue_points = r.entry_cue;
            }
            break;
        case list_number::urls:
            if (n >= 1 && n <= 255) {
                b.kind = element_kind::stream;
                b.table_index = n;
                std::memcpy(b.file_name, s.media.url_table[static_cast<std::size_t>(n)].address,
                            sizeof b.file_name);
            }
            break;
        default:
            break;
    }
    return b;
}

// Within one list the selected elements are moved, and between lists they are copied. The current
// list and insert position are set even when the target number is 0 or less and nothing is
// dropped.
void drop_selected_rows(Playlists& pl, int source, PlaylistRows& rows, int target, int target_number) {
    PlaylistTables& s = pl.tables();
    s.lists.current_list = target;
    s.lists.insert_position = target_number;
    if (target_number <= 0) return;
    const std::size_t wanted = rows.selected_rows().size();
    if (wanted == 0) return;
    const int count = rows.row_count();
    std::size_t handled = 0;
    for (int row = 0; row < count && handled < wanted; ++row) {
        // Read again on each pass, because handled rows lose their mark and the list operations
        // may change the view. The binary search relies on the ascending order that selected_rows
        // promises.
        const auto selected = rows.selected_rows();
        if (!std::binary_search(selected.begin(), selected.end(), row)) continue;
        const int m = row_number_of(rows.tag(row));
        playout_element buffer{};
        // The element is copied out before any deletion, so the later insert does not depend on
        // its old place. A source other than these two lists leaves the buffer blank.
        if ((source == list_number::edit || source == list_number::live) && m >= 1 && m <= kLastPlace)
            buffer = (*pl.list(source))[static_cast<std::size_t>(m)];
        const bool onto_itself = target == source && m == target_number;
        if (buffer.kind != element_kind::empty && !onto_itself) {
            if (target == source) {
                pl.oggetto_cancella(source, m);
                if (m <= s.lists.insert_position) ++s.lists.insert_position;
            }
            pl.oggetto_inserisci(target, s.lists.insert_position, buffer);
        }
        // Skipped rows are unmarked and counted too, which lets the loop stop once the original
        // number of selected rows has been reached.
        rows.set_selected(row, false);
        ++handled;
    }
}

// Both ends count as inside: x runs from 0 to 62 for the edit and live lists (10 + 52) and from 0
// to 48 for the others (10 + 38).
bool in_icon_area(int list, int x) {
    const int left = 0;           // the lists stand at the left edge of their containers
    const int reach = left + 10;  // R
    const int extra = (list == list_number::edit || list == list_number::live) ? 52 : 38;
    return x >= left && x <= left + reach + extra;
}

// The state remembers the last direction, 2 for ascending and 1 for descending. Starting from 0,
// successive calls answer true, false, true.
bool next_sort_ascending(std::uint8_t& state) {
    if (state == 0 || state == 1) {
        state = 2;
        return true;
    }
    state = 1;
    return false;
}

bool element_column_locked(int list, int column, std::uint32_t hiding_bits) {
    if (list < 0 || list > 2) return false;
    if (list == list_number::live && column == 1) return true;
    // Bit n of the hiding bits stands for column n, so 0x14 locks columns 2 and 4. Column 3 is
    // never locked here, whatever its bit says.
    const bool hideable = column == 2 || (column >= 4 && column <= 7);
    return hideable && (hiding_bits & (1u << column)) != 0;
}

std::vector<int> linked_columns(int column, std::uint32_t hiding_bits) {
    // (resized column, linked column); the duration column follows even while hidden.
    static constexpr std::pair<int, int> links[] = {{2, 7}, {4, 5}, {4, 6}, {5, 4},
                                                    {5, 6}, {6, 4}, {6, 5}, {7, 2}};
    std::vector<int> linked;
    // Each group lists its partners in full, so one pass is enough. Resizing column 4 gives 5 and
    // 6, or just 6 when bit 5 is set; a column without links gives an empty result.
    for (const auto& [resized, to] : links)
        if (resized == column && (to == 6 || (hiding_bits & (1u << to)) == 0)) linked.push_back(to);
    return linked;
}

}  // namespace vorna
