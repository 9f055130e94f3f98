// The spot program's audio cards: which of the 47 it uses and for what, and what its engine does
// differently from the main program's (engine_profile.h). Every card not listed keeps the start-up's
// defaults and is never brought up.
#pragma once

#include <array>
#include <string_view>

#include "remote/audio/engine_profile.h"
#include "remote/records/card_record.h"
#include "spot/audio/spot_encoders.h"

namespace vorna {

struct SpotCardRole {
    int card;
    std::string_view role;
    bool brought_up_at_start;  // by the engine's start (the others on demand or never)
};

inline constexpr std::array<SpotCardRole, 6> kSpotCards = {{
    {card_index::recorder_input, "recording input of the manual recorder (default input when below 1)",
     false},
    {card_index::CARDMASTER, "master card on the no-sound device, brought up by mixerattach", false},
    {card_index::prelisten_output,
     "pre-listen output: pre-listen, voice intro and preview (the kit's null output where no sound card "
     "plays)",
     true},
    {card_index::podcast_render, "special card of mixerattach: device 0, its own mixer", false},
    {22, "video output card: marks an element that shows a video", false},
    {card_index::CARDWEBCAST, "webcast card: its mixer serves device code -1", false},
}};

// The spot program's engine: card 11 is always checked (a card on the no-sound device moves to the
// default output, the kit's null output on a machine without a sound card), card 8 takes the default
// input, the cards on the no-sound device play there, a device that comes or goes is shown to the
// operator, and the recorder's encoders take the spot program's option texts.
inline constexpr EngineProfile spot_engine_profile() {
    EngineProfile p;
    p.device_notices_shown = true;
    p.move_no_sound_to_default = true;
    p.default_recorder_input = true;
    p.no_sound_mixers = true;
    p.encoder_options = kSpotEncoderOptions;
    return p;
}

}  // namespace vorna
