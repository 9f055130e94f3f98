// Port: loading the song archive's files again after a configuration package (provided by the song
// archive).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

// What the archive loader found (for the caller and the tests).
enum class SongArchiveLoad { missing, loaded, wrong_version, read_error };

class SongArchiveFiles {
public:
    virtual ~SongArchiveFiles() = default;
    virtual void load_holidays() = 0;                 // Download/Holidays.cfg
    virtual SongArchiveLoad load_song_archive() = 0;  // Download/VornaSongs.dat and VornaTemp6.dat
    // Whether a song archive file may replace the one in use: "" when it is missing or one the
    // archive reads (an accepted version, whole songs), else why not.
    virtual std::string song_archive_problem(const std::string& path) const = 0;
};

}  // namespace vorna
