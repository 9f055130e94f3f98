// The copy list of the pre-listen window's page 9: which of its 30 rows copy which property of the
// pre-listened song into another song of the archive or into a random-file entry.
//
// Pure functions on caller-owned records; the pre-listen window calls them on the user-interface
// thread, one selected song or entry at a time.
#pragma once

#include <array>
#include <bitset>

#include "remote/records/catalogue_records.h"
#include "remote/records/song_record.h"

namespace vorna {

inline constexpr int kCopyRows = 30;
// Bit r (1..30) set: row r is ticked.
using CopyRows = std::bitset<kCopyRows + 1>;
// The rows a random-file entry takes (the others have no field there).
inline constexpr std::array<int, 8> kRandomFileCopyRows = {3, 4, 5, 12, 16, 17, 18, 24};

// copy_properties_to_song's copy step: each ticked row's field of `from` into `to` (texts as the whole
// fixed-width field), row 23 the pre-listen object's fade-out value. Nothing else of `to` changes.
void copy_song_rows(const CopyRows& rows, const song_record& from, float fade_out, song_record& to);
// copy_properties_to_random_file's copy step: the ticked rows among kRandomFileCopyRows, genres into
// the category codes and the validity fields into the entry's rule.
void copy_random_file_rows(const CopyRows& rows, const song_record& from, random_category_record& to);
// Whether any of the rows a random-file entry takes is ticked.
bool copies_to_random_file(const CopyRows& rows);

}  // namespace vorna
