// Port: a scheduled or played song counted in the statistics of its song and of the songs that share
// its artist or title stem (provided by the song archive).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>

#include "remote/records/element_record.h"

namespace vorna {

class SongPlayStatistics {
public:
    // aggiornastatcanzone: kind 1 a scheduling, any other value a play.
    virtual void aggiornastatcanzone(const playout_element& element, std::int32_t kind) = 0;

protected:
    ~SongPlayStatistics() = default;
};

}  // namespace vorna
