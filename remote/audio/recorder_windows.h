// Port: the manual recorder's window for an element of the lists (provided by the audio engine's
// part, which builds the window on its first use).
//
// Threading contract: user-interface thread.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class RecorderWindows {
public:
    virtual ~RecorderWindows() = default;
    // crea_form_registratoremanuale: the recorder for the working element (a new one, or a media
    // file recorded over), its take going to the current list at the insert position.
    virtual void crea_form_registratoremanuale(playout_element& work) = 0;
};

}  // namespace vorna
