// The song archive's tables as start-up creates them.
#include "remote/songs/song_tables.h"

#include <utility>

namespace vorna {

// Holds the song tables at their start-up size and hands out their records by index. Index 0 is
// refused throughout, so a caller can use 0 for no song. Reading through the const song_at leaves
// the change count alone, the non-const form counts a change for a record found, and take_record
// raises song_count when the index lies beyond it.
SongTables::SongTables() : songs(kSongTableSize), song_count(static_cast<std::int32_t>(kSongTableSize) - 1) {}

const song_record* SongTables::song_at(std::int64_t index) const {
    if (index < 1 || index > song_count || static_cast<std::size_t>(index) >= songs.size()) return nullptr;
    return &songs[static_cast<std::size_t>(index)];
}

song_record* SongTables::song_at(std::int64_t index) {
    const song_record* s = std::as_const(*this).song_at(index);
    if (s) songs_changed();
    return const_cast<song_record*>(s);
}

song_record* SongTables::take_record(std::int64_t index) {
    if (index < 1 || static_cast<std::size_t>(index) >= songs.size()) return nullptr;
    if (index > song_count) song_count = static_cast<std::int32_t>(index);
    return &songs[static_cast<std::size_t>(index)];
}

void SongTables::create() {
    songs.assign_zero(kSongTableSize);
    song_count = static_cast<std::int32_t>(kSongTableSize) - 1;
    names_changed();
    songs_changed();
    song_work.fill({});
    resize_work_arrays(song_count);
}

void SongTables::resize_work_arrays(std::int32_t count) {
    // One entry more than count, so that count itself is a valid index: 3 gives entries 0..3. A
    // negative count leaves the arrays empty.
    const std::size_t size = count < 0 ? 0 : static_cast<std::size_t>(count) + 1;
    for (std::vector<std::int32_t>* array : {&rotation_candidates, &rotation_scores, &imported_songs})
        *array = std::vector<std::int32_t>(size, 0);
}

}  // namespace vorna
