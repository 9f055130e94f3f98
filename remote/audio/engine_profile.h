// What the programs that run the audio engine do differently, as data: which cards they bring up at
// start-up and how, the card that marks a video's audio, and the recorder's encoder options. The main program
// keeps the defaults; the spot program gives its own (spot/audio/spot_cards.h).
//
// Threading contract: set once on the user-interface thread before the engine starts; read there.
#pragma once

#include "remote/audio/encoder_options.h"

namespace vorna {

struct EngineProfile {
    // The pre-listen output's device is checked at start-up even when its code is 0, and the device
    // check takes no-sound and webcast codes (below 1) for unavailable: such a card moves to the
    // default device of its direction (and stays on the no-sound device when there is none).
    bool move_no_sound_to_default = false;
    // At start-up the recording input (card 8) takes the default input device when its code is below 1.
    bool default_recorder_input = false;
    // The pre-listen output (card 11) and the master card (card 10) on the no-sound device (code 0: a
    // machine without an output device) get a mixer playing there and are ready, instead of being left
    // without a mixer. mixerattach plays card 11 into its own mixer there, and brings card 10 up when
    // another card on the no-sound device needs it.
    bool no_sound_mixers = false;
    // A device that was enabled or disabled is shown to the operator (title text 848, the device's
    // name, then text 167 or 546) instead of only being logged; default-device changes and failures
    // are then left alone.
    bool device_notices_shown = false;
    // The option texts of the MP3 and AAC encoders the recorder starts.
    EncoderOptionTable encoder_options = kStudioEncoderOptions;
};

}  // namespace vorna
