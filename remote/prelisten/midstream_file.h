// The side file of a media file's midstream tags ("<App>/Download/MidStreamTag/<base name>.txt"):
// the lines the pre-listen window writes from its table (save_midstream_tags) and what the file is
// told to the studio. The reader is leggitagtxt (remote/songs/midstream_tags.h).
//
// What is sound beyond the plain procedure: the file is written whole into a temporary file and
// renamed over the old one, so that a failed write (a full disk) leaves the old tags as they were and
// nothing is offered to the studio; the failure is reported and the midstream-changed mark stays set.
// A double quote inside a tag's text is written as a single quote (the reader ends a text at its next
// double quote, which would lose the text and shift the tags after it).
//
// Threading contract: user-interface thread (the pre-listen window's table).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "remote/records/catalogue_records.h"
#include "remote/songs/midstream_tags.h"

namespace vorna {

// The kinds whose tags are written only with a text: 1, 2, 7, 8, 10 and 12.
bool midstream_kind_needs_text(std::int32_t kind);

// A position as the file holds it: whole seconds (truncated toward zero), ".", the hundredths as two
// digits (truncated): 83.5 gives "83.50", 125.999 gives "125.99". The digits are those of the shortest
// decimal that reads back as the same float, so a position read from the file is written back as it
// was (2.3 gives "2.30", not "2.29").
std::string midstream_position_text(float seconds);

// The file's content for a table, and how many entries are in use (kind above 0), a line left out
// for an empty text counting too.
struct MidstreamFileText {
    std::string bytes;
    int used = 0;
};
MidstreamFileText midstream_file_text(std::span<const midstream_entry, kMidstreamEntries> table);

// The side file of a media file (its base name, without folder or extension): a local path.
std::string midstream_side_file(const std::string& media_file_name);

class StudioFileOffers;

// save_midstream_tags: the file of media_file_name written from the table and offered to the studio
// (kind 17); with no entry in use the local file is deleted and the studio asked to delete its copy. A
// failure is shown as an error titled "MidStream Tag" with error_text (language text 191), the path
// and the reason. Whether the file is as the table says (the caller then clears its mark).
bool save_midstream_tags(std::span<const midstream_entry, kMidstreamEntries> table,
                         const std::string& media_file_name, StudioFileOffers& studio,
                         const std::string& error_text);

}  // namespace vorna
