// The main menu table.
#include "remote/main/menu_table.h"

namespace vorna {

namespace {
// Lays out the main menu as a flat array of 48 texts, in five groups that start at 0, 9, 22, 35
// and 38. A group is a heading, then commands with a "-" entry between neighbours; unset entries
// remain empty strings. Captions come from the language texts by number.
std::string command(int id, const std::string& caption) { return menu_command_entry(id, caption); }
}  // namespace

std::array<std::string, kMenuEntries> build_menu_table(const LanguageTexts& texts) {
    std::array<std::string, kMenuEntries> t;
    t[0] = "&VornaRemote";
    t[1] = command(101, texts.text(19));
    t[3] = command(102, texts.text(1178));
    // Entries 16, 18 and 20 take the same texts as 29, 31 and 33, so only the ids tell them apart:
    // 501, 601 and 602 here, 703, 704 and 705 there.
    t[5] = command(103, texts.text(21));
    t[7] = command(104, texts.text(22));
    t[9] = "&" + texts.text(70);
    t[10] = command(200, texts.text(400));
    t[12] = command(201, texts.text(202));
    t[14] = command(202, texts.text(77));
    t[16] = command(501, texts.text(613) + " csv");
    t[18] = command(601, texts.text(1169));
    t[20] = command(602, texts.text(1168));
    t[22] = "&" + texts.text(24);
    t[23] = command(700, texts.text(3));
    t[25] = command(701, texts.text(148));
    t[27] = command(702, texts.text(136));
    t[29] = command(703, texts.text(613) + " csv");
    t[31] = command(704, texts.text(1169));
    t[33] = command(705, texts.text(1168));
    t[35] = "&" + texts.text(522);
    t[36] = command(214, texts.text(957));
    t[38] = texts.text(49);
    t[39] = command(802, texts.text(432));
    t[41] = command(806, texts.text(310));
    t[43] = command(807, texts.text(321) + " Vorna ZIZER");
    t[45] = command(808, texts.text(321) + " Orlenta");
    // The separators between the commands of each menu.
    for (std::size_t i : {2u, 4u, 6u, 11u, 13u, 15u, 17u, 19u, 24u, 26u, 28u, 30u, 32u, 40u, 42u, 44u})
        t[i] = "-";
    // An entry moved or added above must also be moved in the separator list.
    return t;  // 8, 21, 34, 37, 46 and 47 stay empty
}

}  // namespace vorna
