// The audio engine as the main program's AudioEngine entry (and the CardEngine of the configuration
// window): owns the audio kit, the engine core (made at start-up, when the program's state exists)
// and the encoder host.
//
//     vorna::Subsystems subsystems;
//     subsystems.audio = vorna::make_remote_audio_engine({});
//
// The window side (install_audio_subsystem, audio_install_window.h) fills in the services that need
// the running program: meters, timers, the configuration window.
//
// Threading contract: every member runs on the user-interface thread (the AudioEngine and
// CardEngine contracts); the kit's own threads reach the core only through its sync procedures.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/audio_kit.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/kit_encoder_host.h"
#include "remote/main/subsystems.h"
#include "remote/settings/device_choices.h"

namespace vorna {

struct AudioEngineOptions {
    audio::KitOptions kit;  // default: PortAudio, device 0 on the real-time clock
    // The program's text-cipher key (ProgramOptions::password_key) and the stored constant from
    // which, with it, the key of ".vornas" containers is made.
    CipherKey program_key = kDefaultTextCipherKey;
    CipherKey container_constant = kVornasKeyConstant;
    // When set, the program's key in place of program_key, asked when attach makes the core.
    std::function<CipherKey(RemoteProgram& program)> key_of;
    // The program's state as attach finds it (the window side sets it): the core is made there, so
    // media can be opened before the start-up reaches the audio steps. Without it the core is made
    // at start.
    std::function<RemoteState*(RemoteProgram& program)> state_of;
    // The services of the core, asked for once at start-up with the program's state.
    std::function<AudioServices(RemoteState& state)> services;
    // Runs after the start-up steps of the engine (the window side binds its meters here).
    std::function<void(RemoteAudio& core)> started;
};

class RemoteAudioEngine final : public AudioEngine, public CardEngine {
public:
    explicit RemoteAudioEngine(AudioEngineOptions options);
    ~RemoteAudioEngine() override;

    audio::AudioKit& kit() { return *kit_; }
    // nullptr until start().
    RemoteAudio* core() { return core_.get(); }
    KitEncoderHost& encoder_host() { return *encoders_; }
    DeviceListProvider& devices() { return devices_; }

    // AudioEngine.
    void attach(RemoteProgram& program) override;
    void fill_encoder_preset(encoder_preset& row, int number) override;
    void start(RemoteState& state, const std::string& user_agent) override;
    void stop(RemoteState& state) override;
    std::int32_t default_output_device() override;
    std::optional<std::string> device_name(int index) override;
    void aggiornameter_Timer() override;
    void Bass_AumentaX4_Timer() override;
    void syncproc(std::intptr_t channel, std::intptr_t sync_code) override;
    void myfadeinout(std::intptr_t channel, float from_volume, float to_volume, float seconds) override;
    void WASAPINOTIFYPROC(std::intptr_t notification, std::intptr_t device) override;
    void liberarisorseoggetto(playout_element& element) override;
    std::int32_t sound_header1(playout_element& element, std::uint32_t flags, bool no_search) override;
    std::string descrivistream(const playout_element& element) override;

    // CardEngine (cbaudioselect_Click of the configuration window).
    void restart_recorder_input() override;
    void free_wasapi_card(std::int32_t device_code, int card) override;
    std::int32_t init_card(int card) override;
    void verificacanali(int card) override;
    void cmdconfigcard_Click(int card) override;
    void hide_card_properties_window() override;
    void apri_preascolto(const playout_element& element, int mode) override;

private:
    void make_core(RemoteState& state, const CipherKey& key);

    AudioEngineOptions options_;
    std::unique_ptr<audio::AudioKit> kit_;
    KitDeviceList devices_;
    std::unique_ptr<KitEncoderHost> encoders_;
    std::unique_ptr<RemoteAudio> core_;
};

std::unique_ptr<RemoteAudioEngine> make_remote_audio_engine(AudioEngineOptions options);

// The engine behind a Subsystems entry, nullptr when the entry is not this engine (the defaults).
RemoteAudioEngine* remote_audio_engine(AudioEngine* engine);
// That engine's core once it is made; nullptr before, and when the entry is not this engine.
RemoteAudio* remote_audio_core(AudioEngine* engine);

}  // namespace vorna
