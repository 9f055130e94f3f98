// Port: the song elements of the lists following a song's new file name (provided by the element
// lists).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>

namespace vorna {

class SongElementRefresh {
public:
    virtual ~SongElementRefresh() = default;
    // refresh_song_objects: after song index's file changed its name, the song elements of the edited
    // playlist that hold the song take the archive's file name (up to the first empty place).
    virtual void refresh_song_objects(std::int32_t index) = 0;
};

}  // namespace vorna
