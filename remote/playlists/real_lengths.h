// Port: dammiduratareale, an element's real play length from its cue points, modes and neighbours
// (provided by StudioLengths on the studio's configuration block).
//
// Threading contract: user-interface thread.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class RealLengths {
public:
    virtual ~RealLengths() = default;
    // Writes the element's length; a voice element spoken over the previous element shortens that
    // one, and with shift moves its own expected start. song_limit applies the maximum song length.
    virtual void dammiduratareale(playout_element& element, playout_element& previous, const playout_element& next,
                                  bool song_limit, bool shift) = 0;
};

}  // namespace vorna
