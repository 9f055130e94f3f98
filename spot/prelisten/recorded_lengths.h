// The items of the breaks and customers that name a file: update_recorded_item_lengths, when a take of
// the manual recorder ends, gives them the take's length; copy_cues_to_news_items gives them the cue
// points the pre-listen saved for a news item.
//
// What is sound beyond the plain rule: an item names the recorded file by its folder and its name (the
// recording folder's path), not by the name alone, so that a file of the same name in another folder
// keeps its length; the item's duration follows its End with the original length.
//
// Threading contract: user-interface thread (the breaks' and customers' slice).
#pragma once

#include <string>

#include "remote/playlists/break_tables.h"

namespace vorna {

struct RecordedLengthChanges {
    bool breaks = false;     // an item of a break changed: the tab shown is refreshed
    bool customers = false;  // an item of a customer changed: the customer card is refreshed
};

// Breaks whose time of day is above 0 and customers with a name, slots 1..39: items of kind 4 whose
// folder and file name make `path` (both as local paths) get End, original length and duration =
// seconds.
RecordedLengthChanges update_recorded_item_lengths(BreakTables& tables, const std::string& path,
                                                   float seconds);

// The same items with the file name (case ignored) take the cue points.
RecordedLengthChanges copy_cues_to_news_items(BreakTables& tables, const std::string& file_name,
                                              const cue_points& cues);

}  // namespace vorna
