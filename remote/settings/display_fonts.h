// The font table's defaults, the three display fonts the programs ship with, and the test whether a
// font can be used.
//
// Linux has neither the Windows fonts the defaults name (Tahoma, Arial, Verdana, Times New Roman,
// Lucida Sans Unicode) nor, unless the station adds them, the display fonts. install_fonts registers
// the display-font files found in <App>/Fonts/ with the program's font database (no system folder is
// touched and no rights are needed) and sets a substitute family for every name of the table that is
// still missing, taken from the fonts of the machine; font_installed then counts a font as usable when
// the family itself or one of its substitutes is there, so the settings' font check only reports a
// font the program really cannot show.
//
// Threading: user-interface thread only (the font database belongs to the GUI application).
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "remote/records/settings_records.h"

namespace vorna {

inline constexpr std::size_t kFontTableSize = 21;
inline constexpr std::int32_t kFontWhite = 0x00FFFFFF;  // colours as 0x00BBGGRR
inline constexpr std::int32_t kFontSilver = 0x00C0C0C0;
inline constexpr std::int32_t kFontYellow = 0x0000FFFF;

struct DisplayFont {
    std::string_view name;
    std::string_view file;  // in <App>/Fonts/
};
inline constexpr std::array<DisplayFont, 3> kDisplayFonts = {{
    {"DS-Digital", "DS-DIGIB.TTF"},
    {"Swis721 Cn BT", "SWZ721BC.TTF"},
    {"Machine BT", "MACHINEN.TTF"},
}};

// Every entry gets bold 0, character set 0, italic 0 and white; entries 0..13 then get their default
// name, size, bold and colour; entries 14..20 keep their name and size.
void default_fonts(std::span<font_record, kFontTableSize> table);

// The machine's families tried, in order, in place of a font the table names when that font is
// missing (empty for a name without substitutes).
std::vector<std::string_view> font_substitutes(std::string_view name);

// True when a font family of that name, or one of its substitutes, is installed. Without a GUI
// application the font database cannot be asked: then the table (when given) is reset with
// default_fonts and the answer is true, so that nothing is reported for the font.
bool font_installed(std::string_view name, std::span<font_record, kFontTableSize>* table = nullptr);

// Registers each display font that is missing and whose file is in fonts_folder (ends with "/"; the
// file name's letter case may differ), then installs the substitutes of every missing font. A file
// that cannot be registered is logged ("Error installing font ...") and the next one is tried.
// Returns the number of display fonts registered.
int install_fonts(std::string_view fonts_folder);

}  // namespace vorna
