// The studio's lists as they reach this program: whole playlist files (transfer kind 2) in the
// playlist-file layout (f32 version, three header lines, then 972-byte element records to the end).
// They open as the edit list (list 1) through the playlist files' reader (load_playlist_file), which
// repairs them; the player list (list 0) is this program's own and is never filled from the studio.
// The studio's single element record (CMD_ELEMENT, 237) has one home, the studio link's shared
// element buffer, from which the remote search completes its hits.
//
// parse_list_contents and list_contents_bytes are the layout without the repair: what the studio
// writes, for checking and making list files.
//
// Threading: user-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "remote/records/element_record.h"

namespace vorna {

// A list's contents read from playlist-file bytes.
struct ListContents {
    bool ok = false;
    std::string error;  // why the bytes were refused (ok false)
    float version = 0;
    std::string title, subtitle;
    std::int32_t options = 0;
    std::int32_t total_seconds = 0;
    std::vector<playout_element> elements;  // at most 512, in play order
    std::size_t ignored_bytes = 0;          // a cut last record, or records past place 512
    std::size_t empty_records = 0;          // records of kind 0, left out
};

// Accepts versions 8.35 to 8.81; the header must hold its three lines.
ListContents parse_list_contents(std::string_view bytes);

// The file bytes of a list: version 8.81, the header lines and the records (the writer of the
// fixtures and of tests; the program's own playlist writer lives with the playlist files).
std::string list_contents_bytes(std::string_view title, std::string_view subtitle, std::int32_t options,
                                std::int32_t total_seconds, const std::vector<playout_element>& elements);

}  // namespace vorna
