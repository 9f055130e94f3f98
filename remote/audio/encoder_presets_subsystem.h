// The audio engine's encoder-preset entry: init_defaults fills rows 0..67 of the preset table from the
// encoder presets of this folder.
//
// The audio engine (RemoteAudioEngine, install_audio_subsystem) fills the presets itself; until the
// program wires it in, install_encoder_presets puts this object in on its own (every other member
// keeps its "not built yet" default).
//
// Threading contract: as AudioEngine (user-interface thread; init_defaults runs during start-up).
#pragma once

#include <memory>

#include "remote/audio/encoder_presets.h"
#include "remote/main/subsystems.h"

namespace vorna {

class EncoderPresetAudio : public AudioEngine {
public:
    void fill_encoder_preset(encoder_preset& row, int number) override {
        vorna::fill_encoder_preset(row, number);
    }
};

inline void install_encoder_presets(Subsystems& subsystems) {
    subsystems.audio = std::make_unique<EncoderPresetAudio>();
}

}  // namespace vorna
