// Port: the changes other parts make to songs of the archive (provided by the song archive, which
// takes the table's lock for each).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "remote/records/song_record.h"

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
    // The song at index 1..N has a video that plays (true) or none that would start: its video mark
    // (flag bit 2) follows, and only a change goes to the studio (RemoteUpdate type 3) and to the
    // archive window's rows. Whether the mark changed.
    virtual bool set_song_video_mark(std::int32_t index, bool has_video) = 0;
    // The song's announcement was asked of the studio (+...: the request mark).
    virtual void mark_announcement_requested(std::int32_t song) = 0;
    // The change applied to the song at index 1..N under the table's lock (the online lookups' ISRC,
    // label and composers); false for another index.
    virtual bool edit_song(std::int32_t index, const std::function<void(song_record&)>& change) = 0;
    // The pre-listen window saved its edits into the song at index 1..N: an empty artist alias is
    // filled from the featured artists (canzonetrovaalias), the record goes to the studio
    // (RemoteUpdate type 3) and its rows in the archive window's lists are shown again; false (and
    // nothing done) for another index.
    virtual bool song_saved(std::int32_t index) = 0;
    // RemoteUpdate(index, 3): the song's record (its own index set) goes to the studio.
    virtual void send_song_record(std::int32_t index) = 0;
};

}  // namespace vorna
