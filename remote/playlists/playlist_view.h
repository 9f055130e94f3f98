// What the list views of the control array playlistview decide without a window: their numbers and
// messages, the pointer and drag state, the work buffer built from a row, the drop of dragged rows,
// the click zones and the sort-direction memory.
//
// Threading: user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/messages.h"
#include "remote/playlists/playlist_rows.h"
#include "remote/records/element_record.h"
#include "remote/records/list_numbers.h"
#include "remote/records/window_messages.h"

namespace vorna {

class Playlists;
class PlaceholderTexts;

// The list option word's bit that lets a click in column 7 remove the selected elements.
inline constexpr std::uint32_t kOptionClickRemoves = 1u << 9;

// Pointer and drag state of the list views, by list number.
struct PlaylistViewState {
    std::array<int, 32> list_mouse_x{};
    std::array<int, 32> list_mouse_y{};
    int drag_source_list = -1;  // -1: no drag pending
    bool drag_pointer = false;  // the size-all pointer is shown (a drag is pending)
};

// Whether a list starts drags (the platform's begin-drag lists 0-3, 5-8, 20-23).
bool list_starts_drags(int list);

// The work buffer of a click on the row showing record n of list `list` (table of the list views):
// a copy of the edit-list element, the live-list element with its file name's placeholders expanded
// for now, an element made from random-file category n or URL entry n, otherwise an empty record. A
// number outside its table gives the empty record.
playout_element work_buffer(Playlists& playlists, PlaceholderTexts& placeholders, int list, int n);

// The drop of the selected rows of `source` onto the row showing target_number of `target` (lists
// 0..2): sets the current list and the insert position, then moves (same list) or copies (from list
// 1 or 2) each selected element there, deselecting the rows as it goes. A row dropped onto itself
// stays where it is.
void drop_selected_rows(Playlists& playlists, int source, PlaylistRows& source_rows, int target,
                        int target_number);

// The icon area of a row: 0..48 pixels from the list's left edge (lists 1 and 2: 0..62).
bool in_icon_area(int list, int x);

// The column rules of the element lists 0..2 (columns numbered from 1, as the header's items + 1;
// hiding_bits: the studio's list option word, bit c hides column c). The operator may not resize
// column 1 of the live list (2), nor column 2, 4, 5, 6 or 7 while its bit is set (a hidden column
// stays hidden).
bool element_column_locked(int list, int column, std::uint32_t hiding_bits);
// sistemacolonne's links: the columns that take the width of a resized column. 2 gives 7 and 7 gives
// 2; each of the intro, ending and duration columns (4, 5, 6) gives the other two; a hidden linked
// column is left as it is, except the duration column (6).
std::vector<int> linked_columns(int column, std::uint32_t hiding_bits);

// Sort-direction memory of the song, random-file and URL lists: true = ascending this time; the
// state byte becomes 2 after an ascending sort and 1 after a descending one.
bool next_sort_ascending(std::uint8_t& state);

}  // namespace vorna
