// The menu syntax of the forms runtime.
#include "platform/text/menu_syntax.h"

#include <cstdlib>
#include <string_view>

#include "platform/text/text_helpers.h"

namespace vorna {

// Writes and reads menu texts: parse_menu_entry classifies one text, and menus_of runs it over a
// table, grouping the entries into menus.
std::string menu_command_entry(int id, const std::string& caption) {
    return "#" + std::to_string(id) + "#&" + cut_and_trim(caption);
}

MenuEntry parse_menu_entry(const std::string& entry) {
    MenuEntry e;
    if (entry.empty()) return e;
    if (entry == "-") {
        e.kind = MenuEntry::Kind::separator;
        return e;
    }
    if (entry.front() == '#') {
        const std::size_t second = entry.find('#', 1);
        if (second != std::string::npos) {
            e.kind = MenuEntry::Kind::command;
            // "#12#&Play" gives id 12 and caption "&Play"; an id without leading digits gives 0.
            e.id = std::atoi(entry.substr(1, second - 1).c_str());
            e.caption = entry.substr(second + 1);
            return e;
        }
    }
    e.kind = MenuEntry::Kind::title;
    e.caption = entry;
    return e;
}

std::vector<Menu> menus_of(std::span<const std::string> table) {
    std::vector<Menu> out;
    Menu* current = nullptr;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const MenuEntry e = parse_menu_entry(table[i]);
        if (e.kind == MenuEntry::Kind::end) {
            if (!current) break;  // two empty entries in a row
            current = nullptr;
            continue;
        }
        // current points into out, which grows only while current is null, so the pointer stays
        // valid. A menu that starts without a title takes its first entry's caption as title and
        // keeps that entry too.
        if (!current) {
            out.push_back(Menu{e.caption, {}});
            current = &out.back();
            if (e.kind == MenuEntry::Kind::title) continue;
        }
        current->entries.push_back(e);
    }
    return out;
}

}  // namespace vorna
