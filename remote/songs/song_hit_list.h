// Port: the hit list's counters of the song archive (provided by the song archive).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>

namespace vorna {

class SongHitList {
public:
    // count_songs: every song in use with artist and title that is in the hit list counted again.
    virtual void count_songs() = 0;
    // The songs it counted, and the sum of their hit values.
    virtual std::int32_t hit_song_count() const = 0;
    virtual std::int64_t hit_value_sum() const = 0;

protected:
    ~SongHitList() = default;
};

}  // namespace vorna
