// The song announcements of the pre-listen window's properties page: the names new announcement
// files get, and how one is pre-listened over the song (where the song starts and at which level).
//
// Pure functions; the pre-listen window calls them on the user-interface thread.
#pragma once

#include <string>

#include "remote/records/song_record.h"

namespace vorna {

// The name of an announcement file: the cleaned artist, " - " and the cleaned title (artist_only: the
// artist alone), "_", the kind word, the number (none when 0) and the extension (with its dot). "" when
// the song has no artist, or no title for a name with it.
std::string song_announcement_name(const song_record& song, bool artist_only, const std::string& kind_word,
                                   int number, const std::string& extension);
// The first name of that form, without a number and then 1, 2, ..., that no file of the local folder
// has; "" when none is free (or the song gives no name).
std::string free_song_announcement_name(const song_record& song, bool artist_only,
                                        const std::string& kind_word, const std::string& extension,
                                        const std::string& local_folder);

// How an announcement plays over the song.
struct AnnouncementPlan {
    bool fade_kind = false;   // the song is lowered over its fade-out time and stays lowered
    bool song_moves = false;  // intro kind, lead >= 0: the song goes to song_start at the overlay level
    double song_start = 0;    // seconds
    bool song_waits = false;  // intro kind, lead < 0: the song stops and restarts from 0 ...
    double restart_at = 0;    // ... when the announcement reaches this position (End - song Intro)
};
// The announcement's Start and End cues and the song's Intro cue; fade_kind when the name holds the
// fade kind's word.
AnnouncementPlan announcement_plan(bool fade_kind, float song_intro, float announcement_start,
                                   float announcement_end);

}  // namespace vorna
