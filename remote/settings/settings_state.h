// The settings' slice of a program's state: the language texts, the settings record and the studio's
// configuration block, the font and shortcut tables, the folder list, the list-column widths and CSV
// column choices of VornaTemp.dat, and the weather table of the text variables.
//
// Threading contract: the user-interface thread owns the slice and is its only writer (the language
// loader, the settings files, the configuration window, the configuration package). The language
// texts do not change once start-up has loaded them, so any thread may read them. Workers get the
// other values copied at their start; the studio link reads the stored password only through
// ConnectionSlots, which keeps its own guarded copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/records/catalogue_records.h"
#include "remote/records/fixed_table.h"
#include "remote/records/settings_records.h"
#include "remote/settings/language.h"

namespace vorna {

struct SettingsState {
    LanguageTexts texts;  // UI text N is texts.text(N)
    LanguageList language_list;

    Boxed<settings_record> settings;
    Boxed<studio_settings_block> studio_settings;
    FixedTable<font_record, 21> font_table;
    FixedTable<shortcut_entry, 351> shortcut_table;

    // Folder list: folder texts and last-use day numbers.
    FixedTable<std::string, 514> folder_texts;
    FixedTable<std::int32_t, 514> folder_last_use;

    // List-column widths (list l 0..30, column c 0..100 at l + 31 c) and CSV column choices
    // (list k 0..23, column c 0..63 at k + 24 c), as VornaTemp.dat holds them.
    FixedTable<std::int32_t, 31 * 101> list_column_widths;
    FixedTable<std::uint8_t, 24 * 64> csv_column_choices;
    static constexpr std::size_t column_width_index(std::size_t list, std::size_t column) {
        return list + 31 * column;
    }
    static constexpr std::size_t csv_choice_index(std::size_t list, std::size_t column) {
        return list + 24 * column;
    }

    FixedTable<weather_entry, 21> weather_table;  // the text variables' weather
};

}  // namespace vorna
