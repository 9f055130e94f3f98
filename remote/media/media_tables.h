// The streams' and online services' slice of a program's state: the stream URL table, the agenda of
// the studio's events and the video-sync table.
//
// Threading contract: the user-interface thread owns the slice and is its only reader and writer
// (the studio's URL records, the URL and agenda loaders, the element lists).
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/catalogue_records.h"
#include "remote/records/fixed_table.h"

namespace vorna {

struct MediaTables {
    FixedTable<url_entry, 256> url_table;
    FixedTable<agenda_record, 1001> agenda_table;
    FixedTable<video_timing, 11> video_timing_table;
};

// A delete order of the studio for a stream URL: the entry of that address is cleared; its index, or
// 0 when no entry 1..255 has that address.
std::int32_t forget_url_entry(MediaTables& tables, const std::string& address);

}  // namespace vorna
