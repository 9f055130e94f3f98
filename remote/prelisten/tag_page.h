// The rules of the pre-listen window's tag page and of its catalogue lookup that do not need the
// window: what a tag box or combo stores into the song, the rows of the lookup list and what applying
// a chosen row copies into the song.
//
// Pure functions on caller-owned records; the pre-listen window calls them on the user-interface
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "remote/records/song_record.h"

namespace vorna {

struct catalogue_result;

// A tag box's text as it is stored: trimmed, without ";", double quotes and line breaks (which would
// break the studio's lists), at most 60 characters.
std::string tag_box_value(const std::string& text);
// The numeric value of a combo's text as the runtime's Val reads it: its leading number ("1998 x" 1998),
// 0 when it does not begin with one.
long combo_number(const std::string& text);
// cbpretag 5 and 6: the value when it lies in 0..10, else 0.
std::uint8_t rating_value(long value);
// cbpretag 2..4: genre combo - 2 of the song becomes `genre` (trimmed) when it is empty or differs from
// both other genres; whether it was stored.
bool store_genre(song_record& song, int genre, const std::string& text);

// The columns of the lookup list (1..10).
inline constexpr int kLookupColumns = 10;
// The mask a settings file with none gets: columns 1, 2, 3, 4, 5, 7, 9 and 10.
inline constexpr std::int32_t kDefaultLookupMask = 0x6BE;
// One row's nine values joined by ";" (column 10, the label, stays empty until it is copied).
std::string lookup_row_text(const catalogue_result& r);
// The values of a row's text, columns 1..10 (missing ones empty).
std::vector<std::string> lookup_row_columns(const std::string& row_text);
// A match whose duration lies within 3 s of the media's length is drawn green.
bool lookup_length_matches(float media_seconds, float match_seconds);
// WM_APP_APPLY_LOOKUP_FIELDS: the columns whose bits are set in the mask go into the song (artist,
// other artists as the alias, title, album, year, ISRC); the cover (9) and label (10) are fetched by
// the catalogue client. Texts lose ";" and double quotes and are cut to their fields.
void apply_lookup_columns(std::int32_t mask, const std::vector<std::string>& columns, song_record& song);

}  // namespace vorna
