// Port: what the audio engine asks of the video player (provided by the element video): a player's
// property for the stream descriptions, and the video of an element whose audio joined its mixer.
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class VideoWithAudio {
public:
    // A property of a player as text (mpv_get_property_text); "" when there is none.
    virtual std::string property_text(std::int32_t player, const std::string& name) const = 0;
    // The video of an element whose audio has just joined its mixer: SyncStessaPosizione, then
    // MPVComandoPlay.
    virtual void play_with_audio(const playout_element& element) = 0;

protected:
    ~VideoWithAudio() = default;
};

}  // namespace vorna
