// inizializza_globali: the start values of the spot program's tables, and the defaults it shares
// with its settings files (the fonts, the settings record) and the configuration window (the
// holidays).
//
// Threading: start-up, on the user-interface thread, after the language texts are loaded and before
// the settings files are read.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "remote/records/settings_records.h"
#include "spot/main/spot_state.h"

namespace vorna {

// 1 January, 6 January, 25 April, 1 May, 2 June, 15 August, 8 December, 25 and 26 December (of
// 2004; only day and month count). Entries 9..15 of the holiday table are 0.
inline constexpr std::array<std::int32_t, 9> kHolidayDefaults = {37987, 37992, 38102, 38108, 38140,
                                                                 38214, 38329, 38346, 38347};

// The five fonts of the spot program: DS-Digital 12, Swis721 Cn BT 12 bold, Tahoma 10, Swis721 Cn BT 22
// bold, Arial 9 bold; every entry white, character set 0, not italic. Entries past 4 are left alone.
void spot_default_fonts(std::span<font_record> table);

// The settings record before VornaRemote.cfg is read: all zero but the pre-listen autoplay (+633 = 1),
// the customer card option (+19244 = 1) and the default picture length (+19888 = 10 s).
void spot_default_settings(settings_record& settings);

// Every table of the state to its start value: zero, then the element templates (the empty element),
// the clipboard, the liner sets, the empty records, the holidays, the folder list's entry 0, the cards,
// the encoder presets, the level names, the connection slots and the settings record.
void inizializza_globali(SpotState& state);

}  // namespace vorna
