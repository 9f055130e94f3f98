// The rules of the program's list look: which saved column widths a list takes, how the studio's
// list options shape the element lists (picture size, first column, hidden columns, the last column
// taking the rest), the song lists' style, the font page's texts and the font entries it edits.
// The windows apply them (list_look_window.h); these rules hold no widget.
//
// Threading: pure functions; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/records/settings_records.h"

namespace vorna {

inline constexpr std::size_t kListCount = 31;        // list numbers 0..30 of the width table
inline constexpr std::size_t kListColumns = 101;     // columns 0..100 of the width table
inline constexpr int kLastColumnMinTwips = 6330;     // column 8 of the element lists
inline constexpr int kElementListHeaderColumns = 8;  // columns 1..8

// The width table (list l + 31 x column c); a shorter span answers 0 past its end.
using ColumnWidths = std::span<const std::int32_t>;

// The saved width of (list, column), columns counted from 1 as the list's headers are; 0 outside
// the table.
std::int32_t saved_column_width(ColumnWidths widths, int list, int column);

// imposta_listview takes a saved width above 20 and below 20000 twips; playlist_ripristinacolonne
// one of 33 to 9999 twips.
constexpr bool listview_width_accepted(std::int32_t w) { return w > 20 && w < 20000; }
constexpr bool restored_width_accepted(std::int32_t w) { return w >= 33 && w <= 9999; }

// What the studio's list options give element list 1 or 2.
struct ElementListLook {
    bool large_pictures = false;                               // IML48, else IML
    int first_column_width = 0;                                // column 1
    bool first_column_in_pixels = false;                       // list 2 counts it in pixels, list 1 in twips
    std::array<bool, kElementListHeaderColumns + 1> hidden{};  // by column 1..8
    std::int32_t grid_colour = 0;
};
ElementListLook element_list_look(const studio_settings_block& studio, int list);

// The width of column 8: the list's width minus the column's left edge, at least 6330 twips.
constexpr int last_column_twips(int list_width_twips, int column_left_twips) {
    const int rest = list_width_twips - column_left_twips;
    return rest < kLastColumnMinTwips ? kLastColumnMinTwips : rest;
}

// The song lists 20 and 21.
struct SongListLook {
    bool large_pictures = false;
    bool grid_lines = false;
};
SongListLook song_list_look(const studio_settings_block& studio);

// The font page: rows 1, 2 and 4 edit those entries of the font table; row 0 is the reset.
inline constexpr std::array<int, 3> kFontPageRows = {1, 2, 4};
// The role text of a row: 1 UI text 127; 2 UI text 1015; 4 UI texts 363, 24 and 1014 joined by
// " - "; 0 UI text 383.
std::string font_role_text(const LanguageTexts& texts, int row);
// The row label: the role text, " - ", the font the sample reports, " - ", its size.
std::string font_row_caption(const std::string& role, const std::string& reported_name, double reported_size);

// What the font dialog gives back, stored into an entry (name and style cut to 128 characters).
struct FontChoice {
    std::string name;
    std::string style;
    bool bold = false;
    bool italic = false;
    std::int32_t charset = 0;
    float size = 0;
    std::int32_t colour = 0;
};
void store_font_choice(font_record& entry, const FontChoice& choice);
FontChoice font_choice_of(const font_record& entry);

}  // namespace vorna
