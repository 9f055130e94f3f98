// Standard tags of a media file into the program's tag trailer record, and the small text helpers of
// the tag readers.
//
// Threading: read_file_tags and wide_string_to_text run on the caller's thread (the user-interface
// thread, the song import and the media opener); each call uses its own tags object. The element
// helpers are plain functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tags/media_tags.h"
#include "remote/records/element_record.h"
#include "remote/records/tag_trailer.h"

namespace vorna {

// Reads the file's tags into t: -1 when they were loaded and there is at least one, else 0. Only the
// fields of tags present are written, so the caller initialises t first (init_id3tag). Which tag goes
// where (names of the tag layer's vocabulary; "name4" = the first four characters):
//   ARTIST, TITLE, ALBUM             -> tag_artist, tag_title, tag_album, ";" removed
//   GENRE                            -> genres 1..3: split at "," ";" "/", trimmed, "Blues" and empty
//                                       parts skipped, over all GENRE tags of the file
//   YEAR, DATE, RELEASEDATE, RECORDINGDATE -> id3_year, the first 4 characters (the last one wins)
//   name4 TRAC                       -> tag_track, the number in the first 3 characters, low 8 bits
//   BPM                              -> tag_bpm, the same
//   name4 COMM or DESC               -> tag_comment, ";" and every CR LF pair removed
//   name4 COMP (not COMPILATION)     -> tag_composer, ";" removed
//   name4 COPY                       -> tag_label, ";" removed
//   name4 ISRC                       -> tag_isrc
//   name4 PUBL or LABE               -> tag_label only while it is empty, ";" removed
// Values are converted to the ANSI code page; a value with characters the code page lacks is logged
// once ("?" stands for each). Texts longer than their field are cut.
std::int32_t read_file_tags(std::string_view path, tag_trailer& t);
// The same mapping over tags already loaded (a file's or a stream's).
void apply_file_tags(const MediaTags& tags, tag_trailer& t, std::string_view what);

// A zero-terminated UTF-16 string as text of the ANSI code page; empty for nullptr or "".
std::string wide_string_to_text(const char16_t* text);

// The element's first log text (its title in the properties group), trimmed.
std::string object_title_text(const playout_element& e);
// 1 when the element's metadata byte is 1, or 0 with the studio's show-metadata setting on; else 0.
std::int32_t object_shows_file_metadata(const playout_element& e, std::uint8_t studio_show_file_metadata);

}  // namespace vorna
