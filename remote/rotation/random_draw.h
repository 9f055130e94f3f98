// Port: drawing the random file of a request element (provided by the rotation's random-file draw).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <functional>

#include "remote/records/element_record.h"

namespace vorna {

class RandomDraw {
public:
    virtual ~RandomDraw() = default;
    // genera_casuale. Mode 2: the shortest length, in whole seconds, of the files the request could
    // draw now (0 when none could), the element unchanged but for its all-categories flag. Mode 0:
    // the draw in place: -1 when the element now names a file or minilist that opened (or a spot was
    // copied in), 0 otherwise. A draw that needs the studio to send a file (a request for one of the
    // studio's folders, a drawn file this computer does not have) cannot wait here: it asks the
    // studio and gives 0; draw_random_file is the draw that waits.
    virtual float genera_casuale(playout_element& element, int mode) = 0;
    // The draw of mode 0 for any request: done gets the result and the drawn element, at once unless
    // the studio has to send a file, then once the file is here or the wait ended (the studio closed
    // the connection, or 30 s passed without a transfer running).
    using DrawDone = std::function<void(std::int32_t result, const playout_element& drawn)>;
    virtual void draw_random_file(const playout_element& element, DrawDone done) = 0;
};

}  // namespace vorna
