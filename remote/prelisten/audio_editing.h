// Port: an element's file in the outside audio editor (provided by the pre-listen part's launcher;
// the changed file is queued for the studio).
//
// Threading contract: user-interface thread.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class AudioEditing {
public:
    virtual ~AudioEditing() = default;
    // edit_in_audio_editor: the element's file (its folder text and file name) in the configured
    // editor.
    virtual void edit_in_audio_editor(const playout_element& element) = 0;
};

}  // namespace vorna
