// Elements that arrive from the studio: the single element record of CMD_ELEMENT (237), and a whole
// list's contents in the studio's playlist-file layout (f32 version, three header lines, then
// 972-byte element records to the end), as the studio's player and edit lists reach this program.
//
// Threading: user-interface thread only (the studio link's reader hands the payload over there).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "remote/records/element_record.h"

namespace vorna {

class Playlists;

// CMD_ELEMENT: the bytes after the code overlay the start of the shared element buffer (fewer than
// 972 bytes change only the start; bytes beyond the record are ignored). Returns the bytes taken.
std::size_t receive_element_record(Playlists& playlists, std::string_view payload);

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

// Replaces list 0, 1 or 2 with the contents: places 1..n get the elements, the other places the
// list's blank record; then the list is shown. Refused contents leave the list unchanged and log
// "Error on load_list_contents <what>: <reason>". Returns whether the list was replaced.
bool load_list_contents(Playlists& playlists, int list, std::string_view bytes, std::string_view what);

}  // namespace vorna
