// The element lists' slice of a program's state: the player, edit and live lists, the clipboard, the
// element templates and the work elements of the expected start times, the lists' positions and
// change marks, the two playlist headers, the per-cell colours, the list views' sort memories and
// window handles, and the names of the transition styles.
//
// Threading contract: the user-interface thread owns the slice and is its only reader and writer.
// The element lists' operations (Playlists), the list files and the list views change it; other
// subsystems go through those. A worker (the podcast renderer's preparation) gets copied elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "remote/records/element_record.h"
#include "remote/records/fixed_table.h"
#include "remote/records/settings_records.h"

namespace vorna {

inline constexpr std::size_t kCellLists = 9, kCellRows = 513, kCellColumns = 9;

struct ElementListTables {
    // The element lists (0 player, 1 edit, 2 live), the clipboard and the work elements.
    FixedTable<playout_element, kListSlots> player_list;
    FixedTable<playout_element, kListSlots> edit_list;
    FixedTable<playout_element, kListSlots> live_list;
    FixedTable<playout_element, kListSlots> object_clipboard;  // the clipboard uses 0..512
    FixedTable<playout_element, 3> expected_time_work;         // expected-start-time calculation
    FixedTable<playout_element, 4> element_template;  // 0 the empty element, 2 picked, 3 working copy
    std::int32_t current_list = 0;
    std::int32_t insert_position = 0;
    std::int32_t replace_mode = 0;
    std::int32_t edit_list_changed = 0;
    std::int32_t live_list_changed = 0;

    FixedTable<playlist_header, 2> playlist_headers;  // of list 0 and list 1

    // Per-cell colours of the element lists, (list, row, column).
    FixedTable<std::uint32_t, kCellLists * kCellRows * kCellColumns> cell_back_colour;
    FixedTable<std::uint32_t, kCellLists * kCellRows * kCellColumns> cell_text_colour;
    static constexpr std::size_t cell_index(std::size_t list, std::size_t row, std::size_t column) {
        return (list * kCellRows + row) * kCellColumns + column;
    }
    // The first empty place (an element of kind 0) of list 0, 1 or 2 from place 1 on, 512 at the
    // most (the place an append goes to); 1 for any other list.
    int first_empty_place(int list) const {
        const FixedTable<playout_element, kListSlots>* places = list == 0   ? &player_list
                                                                : list == 1 ? &edit_list
                                                                : list == 2 ? &live_list
                                                                            : nullptr;
        int p = 1;
        if (places)
            while (p < 512 && (*places)[static_cast<std::size_t>(p)].kind != 0) ++p;
        return p;
    }

    // List views: sort memories and the window handles that match their notifications.
    FixedTable<std::int32_t, 31> list_sort_column;
    FixedTable<std::uint8_t, 129> song_sort_state;
    FixedTable<std::uint8_t, 129> file_sort_state;
    FixedTable<std::int32_t, 33> list_view_handles;
    FixedTable<std::int32_t, 33> list_view_handles_2;

    FixedTable<std::string, 4> transition_style_names;
};

}  // namespace vorna
