// Port: the cue points the pre-listen window saved, written back into the list element it was opened
// from (provided by the element lists).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class ElementCueEdits {
public:
    virtual ~ElementCueEdits() = default;
    // Element `position` (1..512) of list 1 (edited for the studio) or 2 (the live list) takes the cue
    // points when it still holds that file (file names compared trimmed); false when it does not, or
    // for another list or position.
    virtual bool copy_cues_to_element(int list, int position, const std::string& file_name,
                                      const cue_points& cues) = 0;
};

}  // namespace vorna
