// The two controls that keep the breaks' durations right: the update button of the break contents
// page (cmdaggiornaduratasequenza_Click) measures again the minilists and audio files of the listed
// items and stores their lengths, and the slider of the break properties window
// (slidemaxdurata_Change) sets the longest time the current break may last.
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/playlists/break_tables.h"
#include "spot/schedule/break_writes.h"

namespace vorna {

class BreakItemLengths;
class OperatorMessages;

// A row of the break contents list: its break (the row's tag) and the item's slot (column 0).
struct BreakContentsRow {
    std::int32_t brk = -1;
    int slot = 0;
};

// cmdaggiornaduratasequenza_Click: the number of items updated (the caller redraws the page when it
// is above 0). An item that cannot be measured keeps its length and is told to the operator (an
// information message titled with language text 44). Sets no modified flag: the new lengths are saved
// with the next change.
int update_break_durations(BreakTables& breaks, const std::vector<BreakContentsRow>& rows,
                           const LanguageTexts& texts, BreakItemLengths& lengths, OperatorMessages& messages);

// slidemaxdurata_Change: the break's maximum duration becomes the slider's seconds, written through
// writes; the label's text (lbmaxdurata) is returned. An unknown break changes nothing.
std::string set_maximum_duration(BreakTables& breaks, BreakWrites& writes, std::int32_t brk, int seconds,
                                 const LanguageTexts& texts);

}  // namespace vorna
