// The songs a run of the song import added, kept across a new song archive: a configuration package
// that arrives during the run brings the studio's archive as it was before the studio had them all,
// and loading it alone would drop them from the local mirror while their files are queued for upload.
//
// Threading contract: user-interface thread, while no import worker runs (the table's writers take
// its lock).
#pragma once

#include <cstdint>
#include <vector>

#include "remote/songs/song_archive.h"

namespace vorna {

struct KeptSong {
    std::int32_t index = 0;
    song_record record{};
};

// The records at these indices that name a file (a song the run took back names none).
std::vector<KeptSong> songs_to_keep(const SongArchive& archive, const std::vector<std::int32_t>& indices);

// Puts back into the archive each kept song it does not hold (no song in use of the same file name):
// at the song's own index when that record is free there, else at the first free record. The indices
// of the songs put back go to put_back (to be sent to the studio again); a song that finds no free
// record is logged and left out. Returns the index of every kept song in the archive now, in order.
std::vector<std::int32_t> keep_songs(SongArchive& archive, const std::vector<KeptSong>& songs,
                                     std::vector<std::int32_t>& put_back);

}  // namespace vorna
