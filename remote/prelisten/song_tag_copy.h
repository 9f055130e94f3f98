// assegnatagacanzone: the program's tag trailer of a media file copied into a song record, with the
// rules of each field (copied only when set, ranges, the characters taken out of texts).
//
// A pure function of its two records; any thread (the song import's worker calls it too).
#pragma once

#include "remote/records/song_record.h"
#include "remote/records/tag_trailer.h"

namespace vorna {

// Texts are copied only when they are not empty (cut at their first zero byte and trimmed), bytes
// only when not 0; the cue points, the validity rule, the flag byte, opener and closer always. The
// year is the ID3v1 year when it is above 1900, else (for a song without one) the current year; the
// hit-list end day only within 30000..100000. ";" is taken out of every text, and double quotes, line
// feeds and carriage returns out of the comment (not the quote), label, text, composers and album. A
// failure is logged "Error on assegnatagacanzone " and leaves what was copied before it.
void assegnatagacanzone(const tag_trailer& tag, song_record& song);

}  // namespace vorna
