// Port: the pre-listen window as the audio engine and the manual recorder ask of it: an element
// opened in it, and the window emptied (provided by the pre-listen window of either program; its
// full port, remote/prelisten/prelisten_window.h, extends this one).
//
// Threading contract: user-interface thread.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class PrelistenOpening {
public:
    // apri_preascolto: the one way every window pre-listens something. The element is copied (the
    // caller's is never written); play non-zero plays it at once on the pre-listen output and asks
    // the studio for media that is missing here.
    virtual void apri_preascolto(const playout_element& element, int play) = 0;
    // reset_prelisten_window: the window empties (its element's streams freed), as before a recording
    // into the file it holds.
    virtual void reset_prelisten_window() {}

protected:
    ~PrelistenOpening() = default;
};

}  // namespace vorna
