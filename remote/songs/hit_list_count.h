// Port: the count of the songs in the hit list (provided by the song archive).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>

namespace vorna {

class HitListCount {
public:
    virtual ~HitListCount() = default;
    // count_songs: the songs in use with artist and title that are in the hit list counted again.
    virtual void count_songs() = 0;
    // The last count: the songs in the hit list and the sum of their hit values.
    virtual std::int32_t hit_song_count() const = 0;
    virtual std::int64_t hit_value_sum() const = 0;
};

}  // namespace vorna
