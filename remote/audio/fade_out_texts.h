// Port: the fade-out cue in words as the media opening logs it (provided by the main program's audio
// part with the pre-listen window's wording; the engine's own is the song list's plain one).
//
// Threading contract: any thread that opens media; the texts it reads are not written while the
// program runs.
#pragma once

#include <string>

namespace vorna {

class FadeOutTexts {
public:
    virtual std::string fade_out_text(float seconds) = 0;

protected:
    ~FadeOutTexts() = default;
};

}  // namespace vorna
