// The random-file chooser sceltacasuali on values: the category codes its combos offer
// (aggiorna_cbrichiestacasuale), the number of entries its request matches (cbrichiestacasuale_Click),
// its values set from the playlist editor's work element, and the captions of its ways of choosing a
// folder file and of its play modes.
//
// Threading: plain functions of their arguments; the program calls them on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"
#include "remote/rotation/random_file_chooser.h"
#include "remote/rotation/random_tables.h"

namespace vorna {

// The codes of entries 1..5000, three each, trimmed, a last "%" dropped, without empty ones; sorted
// (letter case ignored, then by the bytes) with every code once.
std::vector<std::string> chooser_category_codes(const RandomTables& tables);

// The entries in use that the request matches (wanted codes 2..4, excluded 5..7, any or all of the
// wanted ones by combo 16): whether they are valid now or withheld does not count. When combo 2 shows
// text 128 no code is wanted.
std::int32_t count_chooser_matches(const RandomTables& tables, const RandomFileChooserValues& values,
                                   const LanguageTexts& texts);

// Opening the chooser on a random-file element (kind 6): a folder request (sub-type 13) selects page
// 2 with the folder and its way of choosing; otherwise page 1 with the codes (the older form: the
// file text when the first code is empty) and way 0. Other elements leave the values as they were.
void preset_chooser(RandomFileChooserValues& values, const playout_element& work, const LanguageTexts& texts);

// The ways of choosing a folder file: text 885 (at random), then random_mode_text 1..6.
std::vector<std::string> chooser_pick_modes(const LanguageTexts& texts);

}  // namespace vorna
