// Port: the multi-voice file createmultioutro joins a run of voice elements into (provided by the
// podcast renderer, which writes the file while it renders).
//
// Threading contract: user-interface thread.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class MultiVoiceFile {
public:
    // multi_voice_file: adds a voice element to the file; the last part finishes the file and points
    // the element at it. False when the part cannot be added.
    virtual bool multi_voice_file(playout_element& part, bool last) = 0;

protected:
    ~MultiVoiceFile() = default;
};

}  // namespace vorna
