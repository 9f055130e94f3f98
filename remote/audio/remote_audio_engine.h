// The audio engine of a program as one object: the audio kit, its device list, the encoder host and
// the engine core (RemoteAudio) on the program's slices. The program's wiring makes it when the state
// exists, provides the core's ports (ElementMedia, CardEngine) and the device list, and starts and
// stops it in the start-up and end steps.
//
//     vorna::RemoteAudioEngine engine(vorna::AudioEngineTables::of(state), {});
//     engine.start(user_agent);
//
// Threading contract: made, started, stopped and destroyed on the user-interface thread; the kit's own
// threads reach the core only through its sync procedures (audio_engine.h).
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_kit.h"
#include "platform/audio/test_input.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/kit_encoder_host.h"
#include "remote/settings/device_choices.h"

namespace vorna {

struct AudioEngineOptions {
    audio::KitOptions kit;  // default: PortAudio, device 0 on the real-time clock
    // The installation settings' test input (Audio/TestInput, parse_test_signal's text): an input
    // device the kit lists after the sound system's; empty: none.
    std::string test_input;
    // The program's text-cipher key and the stored constant from which, with it, the key of
    // ".vornas" containers is made.
    CipherKey program_key = kDefaultTextCipherKey;
    CipherKey container_constant = kVornasKeyConstant;
    EngineProfile profile;  // the main program's by default
};

class RemoteAudioEngine {
public:
    RemoteAudioEngine(AudioEngineTables tables, AudioEngineOptions options, AudioEnginePorts ports = {});
    ~RemoteAudioEngine();
    RemoteAudioEngine(const RemoteAudioEngine&) = delete;
    RemoteAudioEngine& operator=(const RemoteAudioEngine&) = delete;

    audio::AudioKit& kit() { return *kit_; }
    RemoteAudio& core() { return *core_; }
    KitEncoderHost& encoder_host() { return *encoders_; }
    DeviceListProvider& devices() { return devices_; }

    // The start-up steps of the audio library (RemoteAudio::start, after the test input's log line)
    // and the end's (RemoteAudio::stop).
    void start(const std::string& user_agent);
    void stop() { core_->stop(); }
    // The test input of the options; nullptr when there is none.
    audio::TestInputBackend* test_input() const { return test_input_.get(); }

private:
    std::string test_input_note_;                          // what start() logs of the test input
    std::unique_ptr<audio::TestInputBackend> test_input_;  // outlives the kit
    std::unique_ptr<audio::AudioKit> kit_;
    KitDeviceList devices_;
    std::unique_ptr<KitEncoderHost> encoders_;
    std::unique_ptr<RemoteAudio> core_;
};

}  // namespace vorna
