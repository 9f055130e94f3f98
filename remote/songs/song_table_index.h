// Port: where the song table's songs end and where a new one goes (provided by the song archive).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>

namespace vorna {

class SongTableIndex {
public:
    // The index a new song takes (see SongArchive::free_song_index), 0 when the table is full.
    virtual std::int32_t free_song_index() const = 0;
    // The highest index whose file name is not empty; 0 when there is none.
    virtual std::int32_t last_used_song_index() const = 0;

protected:
    ~SongTableIndex() = default;
};

}  // namespace vorna
