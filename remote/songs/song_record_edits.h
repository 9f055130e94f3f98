// Port: the changes other parts make to songs of the archive (provided by the song archive, which
// takes the table's lock for each).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

class SongRecordEdits {
public:
    virtual ~SongRecordEdits() = default;
    // The song of that file name becomes the blank record and leaves the archive window's lists;
    // false when no song in use has that name.
    virtual bool forget_song(const std::string& file_name) = 0;
    // The song at index 1..N becomes the blank record and leaves the lists; false for another index.
    virtual bool forget_song_at(std::int32_t index) = 0;
    // The video mark (flag bit 2) of the song of that file name is cleared.
    virtual void clear_song_video_mark(const std::string& file_name) = 0;
    // The song's announcement was asked of the studio (+...: the request mark).
    virtual void mark_announcement_requested(std::int32_t song) = 0;
};

}  // namespace vorna
