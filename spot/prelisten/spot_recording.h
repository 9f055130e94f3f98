// Port: the spot program's manual recorder as the break contents' insert pop-up opens it on an item
// (provided by SpotRecorder).
//
// Threading contract: user-interface thread.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class SpotRecording {
public:
    // crea_form_registratoremanuale: a blank item (kind 0) records a new take, a file item (kind 4) is
    // recorded again; any other kind does nothing (false).
    virtual bool crea_form_registratoremanuale(const playout_element& element) = 0;

protected:
    ~SpotRecording() = default;
};

}  // namespace vorna
