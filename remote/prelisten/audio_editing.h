// Port: an element's file opened in the outside audio editor (provided by the program's audio-editor
// launcher, remote/prelisten/audio_editor_launch.h); a file the editor changed goes up to the studio.
//
// Threading contract: user-interface thread; nothing waits for the editor.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class AudioEditing {
public:
    virtual ~AudioEditing() = default;
    // edit_in_audio_editor: the element's file (its folder text followed by its file name); false when
    // the editor was not started (none configured or found, or no such file).
    virtual bool edit_in_audio_editor(const playout_element& element) = 0;
};

}  // namespace vorna
