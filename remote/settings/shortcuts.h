// The keyboard shortcut table: its start values, the names of the functions its entries run and of
// the keys the file stores (Windows virtual-key codes), the clash warning of the keyboard page, and
// the mapping of those key codes to Qt keys, so that VornaRemoteKeyboard.cfg stays the same file on
// every platform.
//
// Threading: every function is pure or reads only its arguments; the table itself belongs to the
// program's state object and is changed on the user-interface thread.
#pragma once

#include <Qt>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/records/settings_records.h"

namespace vorna {

inline constexpr std::size_t kShortcutEntries = 351;  // function numbers 0..350
inline constexpr int kShortcutBits = 5;               // input bits 1..5 (0 = none)

using ShortcutTable = std::span<shortcut_entry, kShortcutEntries>;

// Start values before VornaRemoteKeyboard.cfg is read: entry 0 Space, 1..5 F1..F5, 201..209 the
// number pad's 1..9, 210 its 0; every other entry (and every input bit) 0.
void default_shortcuts(ShortcutTable table);

// The display name of a key code 0..255: "" for 0, the names of the keyboard page ("ENTER",
// "NUMPAD3", "F12"), else the single character with that code.
std::string key_name(int code);

// The caption of element `index` of the main command bar's label array (lbcmdmain), nullopt when
// that label does not exist.
using CommandBarCaption = std::function<std::optional<std::string>(int index)>;

// The function name shown for entry 0..350, "" for an entry the keyboard page does not show.
std::string shortcut_function_name(int entry, const LanguageTexts& texts, const CommandBarCaption& caption);

// One row of the keyboard page.
struct ShortcutRow {
    int entry = 0;
    std::string name;
};

// listatastieraaggiorna without the list: the rows of the named entries in entry order; an entry
// without a name loses its key code and input bit (the page could not show or change it).
std::vector<ShortcutRow> shortcut_rows(ShortcutTable table, const LanguageTexts& texts,
                                       const CommandBarCaption& caption);

// The warning of cmdshortkey_Click after entry `edited` got key `key` and bit `bit`: the first other
// row (in the order given) whose key code is not 0 and equals the key, or whose bit is not 0 and
// equals the bit; "" when there is none. Line breaks are CR LF.
std::string shortcut_clash_message(const LanguageTexts& texts,
                                   std::span<const shortcut_entry, kShortcutEntries> table,
                                   std::span<const ShortcutRow> rows, int edited, int key, int bit);

// The Qt key of a virtual-key code; `keypad` is set for the number pad's keys (0x60..0x6F), which
// Qt reports as the main keys with the keypad modifier. Key 0 for a code Qt has no key for.
struct QtKey {
    int key = 0;
    bool keypad = false;
    Qt::KeyboardModifiers modifiers() const { return keypad ? Qt::KeypadModifier : Qt::NoModifier; }
};
QtKey qt_key_of_virtual_key(int code);

}  // namespace vorna
