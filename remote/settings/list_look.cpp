// The list look's rules: saved widths, element-list and song-list options, the font page's texts.
#include "remote/settings/list_look.h"

#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"

namespace vorna {

// Turns stored settings into plain values that the windows can apply: a width out of the flat
// width table, picture size and hidden columns out of the studio's options, and labels and entries
// for the font page. The functions share no state. store_font_choice and font_choice_of are the
// two directions between a font table entry and the dialog's values.
std::int32_t saved_column_width(ColumnWidths widths, int list, int column) {
    if (list < 0 || list >= static_cast<int>(kListCount) || column < 0 ||
        column >= static_cast<int>(kListColumns))
        return 0;
    // The table is stored column after column, 31 lists each: list 2, column 3 is entry 2 + 31 x 3
    // = 95.
    const std::size_t i = static_cast<std::size_t>(list) + kListCount * static_cast<std::size_t>(column);
    return i < widths.size() ? widths[i] : 0;
}

ElementListLook element_list_look(const studio_settings_block& studio, int list) {
    ElementListLook look;
    look.large_pictures = studio.list_colour_scheme == 1;
    look.first_column_in_pixels = list == 2;
    if (look.large_pictures)
        look.first_column_width = list == 2 ? 50 : 2520;
    else
        look.first_column_width = list == 2 ? 34 : 1950;
    // Bit c of the option word hides column c: a word of 20 (4 + 16) hides columns 2 and 4.
    for (int c : {2, 4, 5, 7})
        look.hidden[static_cast<std::size_t>(c)] = (studio.list_option_word & (1u << c)) != 0;
    look.grid_colour = studio.grid_colour;
    return look;
}

SongListLook song_list_look(const studio_settings_block& studio) {
    return {studio.song_list_colour_scheme == 1, studio.song_list_grid_lines != 0};
}

std::string font_role_text(const LanguageTexts& texts, int row) {
    switch (row) {
        case 0:
            return texts.text(383);
        case 1:
            return texts.text(127);
        case 2:
            return texts.text(1015);
        case 4:
            return texts.text(363) + " - " + texts.text(24) + " - " + texts.text(1014);
        default:
            return {};
    }
}

std::string font_row_caption(const std::string& role, const std::string& reported_name,
                             double reported_size) {
    return role + " - " + reported_name + " - " + vb_cstr_single(static_cast<float>(reported_size));
}

// Flags are stored as -1 for true, while font_choice_of takes whatever is not zero as true.
void store_font_choice(font_record& entry, const FontChoice& choice) {
    write_field(entry.name, choice.name);
    write_field(entry.style, choice.style);
    entry.bold = choice.bold ? -1 : 0;
    entry.charset = choice.charset;
    entry.size = choice.size;
    entry.colour = choice.colour;
    entry.italic = choice.italic ? -1 : 0;
}

FontChoice font_choice_of(const font_record& entry) {
    FontChoice c;
    c.name = read_field(entry.name);
    c.style = read_field(entry.style);
    c.bold = entry.bold != 0;
    c.italic = entry.italic != 0;
    c.charset = entry.charset;
    c.size = entry.size;
    c.colour = entry.colour;
    return c;
}

}  // namespace vorna
