// Port: the speech of a synthetic-voice element (kind 11) made into an mp3, as the podcast renderer and
// the speech window ask for it (provided by the speech job).
//
// place > 0 (a place in the podcast render list): true once the request was started; the element
// then names the mp3 to come and WM_APP_SPEECH_DONE (tag, -1 written or 0 failed) follows. place 0 or
// -1: done runs later with the outcome; the caller applies it to its element (finish_speech_element).
//
// Threading contract: user-interface thread; done runs there too.
#pragma once

#include <functional>

#include "remote/records/element_record.h"

namespace vorna {

class SpeechGenerator {
public:
    virtual ~SpeechGenerator() = default;
    virtual bool generate_speech(playout_element& e, int place, std::function<void(bool written)> done) = 0;
};

}  // namespace vorna
