// The main menu as the table of 48 texts the main window turns into its menu bar, and the rule of
// which commands act while the program is not connected.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"

namespace vorna {

inline constexpr std::size_t kMenuEntries = 48;

// Entry kinds: a menu title, a command "#<id>#&<caption>", a separator "-", an empty end of a menu.
struct MenuEntry {
    enum class Kind { title, command, separator, end };
    Kind kind = Kind::end;
    int id = 0;           // commands only
    std::string caption;  // titles and commands ("&" before the accelerator letter)
};

std::array<std::string, kMenuEntries> build_menu_table(const LanguageTexts& texts);
MenuEntry parse_menu_entry(const std::string& entry);

// The menus of the table in order: each a title and its entries up to its empty end; two empty
// entries in a row end the bar.
struct Menu {
    std::string title;
    std::vector<MenuEntry> entries;  // commands and separators
};
std::vector<Menu> menus_of(const std::array<std::string, kMenuEntries>& table);

// Commands 105 to 799 need the control connection; 101 to 104 and 800 and above always act.
inline bool menu_command_acts(int id, bool connected) { return connected || id < 105 || id > 799; }

}  // namespace vorna
