// Port: drawing the random file of a request element (provided by the rotation).
//
// Threading contract: user-interface thread.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class RandomDraw {
public:
    virtual ~RandomDraw() = default;
    // genera_casuale: draws the random file of a request element; the drawn length in seconds.
    virtual float genera_casuale(playout_element& element, int mode) = 0;
};

}  // namespace vorna
