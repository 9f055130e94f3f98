// The menu syntax of the forms runtime: a menu bar is a list of texts, each menu a title followed by
// its entries and an empty entry; "-" is a separator and "#<id>#&<caption>" a command whose id reaches
// the window's menu procedure ("&" marks the access key). Two empty entries in a row end the bar.
//
// Threading: pure functions, any thread.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace vorna {

// Entry kinds: a menu title, a command "#<id>#&<caption>", a separator "-", an empty end of a menu.
struct MenuEntry {
    enum class Kind { title, command, separator, end };
    Kind kind = Kind::end;
    int id = 0;           // commands only
    std::string caption;  // titles and commands ("&" before the accelerator letter)
};

MenuEntry parse_menu_entry(const std::string& entry);

// The menus of the table in order: each a title and its entries up to its empty end.
struct Menu {
    std::string title;
    std::vector<MenuEntry> entries;  // commands and separators
};
std::vector<Menu> menus_of(std::span<const std::string> table);

// "#<id>#&" + the caption cut at its first zero and trimmed.
std::string menu_command_entry(int id, const std::string& caption);

// Commands 105 to 799 need the control connection; 101 to 104 and 800 and above always act.
inline bool menu_command_acts(int id, bool connected) { return connected || id < 105 || id > 799; }

}  // namespace vorna
