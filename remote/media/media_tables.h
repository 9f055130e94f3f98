// The streams' and online services' slice of a program's state: the stream URL table, the agenda of
// the studio's events and the video-sync table.
//
// Threading contract: the user-interface thread owns the slice and is its only reader and writer
// (the studio's URL records, the URL and agenda loaders, the element lists).
#pragma once

#include "remote/records/catalogue_records.h"
#include "remote/records/fixed_table.h"

namespace vorna {

struct MediaTables {
    FixedTable<url_entry, 256> url_table;
    FixedTable<agenda_record, 1001> agenda_table;
    FixedTable<video_timing, 11> video_timing_table;
};

}  // namespace vorna
