// Port: loading the song archive of a configuration package with regard to the song import (provided
// by the song archive).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class SongArchiveReload {
public:
    virtual ~SongArchiveReload() = default;
    // load_song_archive, so that a run of the song import keeps its songs: while a run is under way
    // the loading waits for the run's end (after its finesongthread); the songs the run added that the
    // loaded archive then lacks are put back (keep_songs), sent to the studio again and shown selected
    // in the song lists as the run's end shows them. Without a run it loads at once.
    virtual void reload_song_archive() = 0;
};

}  // namespace vorna
