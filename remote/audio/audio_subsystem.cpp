// The audio engine's AudioEngine and CardEngine entries over the engine core and the audio kit.
#include "remote/audio/audio_subsystem.h"

#include "platform/core/errors.h"
#include "remote/audio/encoder_presets.h"
#include "remote/main/remote_state.h"

namespace vorna {

// Owns the audio kit and forwards the program's engine and card calls to a core that is made
// later, once the program's state exists. The kit comes first in the members, because the device
// list, the encoder host and the core are all built on it. Either attach or start makes the core,
// whichever gets there first with a state. Until then the forwarding calls do nothing or give 0 or
// an empty text, while device questions are answered from the kit's list alone.
RemoteAudioEngine::RemoteAudioEngine(AudioEngineOptions options)
    : options_(std::move(options)),
      kit_(std::make_unique<audio::AudioKit>(options_.kit)),
      devices_(kit_device_list(*kit_)),
      encoders_(std::make_unique<KitEncoderHost>(*kit_)) {}

RemoteAudioEngine::~RemoteAudioEngine() {
    // The kit's channels hold sync procedures of the core: free them all before the core goes.
    encoders_.reset();
    // The notification callback is cleared before the devices are freed, and the syncs are flushed
    // while core_ still exists, since their procedures belong to it.
    kit_->set_device_notify({});
    kit_->free_devices();
    kit_->flush_syncs();
    // The core is built on the kit, so it goes first and the kit last.
    core_.reset();
    kit_.reset();
}

void RemoteAudioEngine::fill_encoder_preset(encoder_preset& row, int number) {
    // The qualifier is needed: without it the name would find this member again and the call would
    // recurse without end.
    vorna::fill_encoder_preset(row, number);
}

void RemoteAudioEngine::make_core(RemoteState& state, const CipherKey& key) {
    // The first call wins. After attach has made the core, the call from start changes neither its
    // services nor its key.
    if (core_) return;
    AudioServices services = options_.services ? options_.services(state) : AudioServices{};
    core_ = std::make_unique<RemoteAudio>(AudioEngineTables::of(state), *kit_, std::move(services), key,
                                          options_.container_constant);
}

void RemoteAudioEngine::attach(RemoteProgram& program) {
    // Without a state getter the core is left to start; a getter that returns null has the same
    // effect.
    if (!options_.state_of) return;
    if (RemoteState* state = options_.state_of(program))
        make_core(*state, options_.key_of ? options_.key_of(program) : options_.program_key);
}

void RemoteAudioEngine::start(RemoteState& state, const std::string& user_agent) {
    // program_key counts only when attach made no core; otherwise the key chosen there stays in
    // use.
    make_core(state, options_.program_key);
    core_->start(user_agent);
    // Runs after the core's own start, so the callback receives a core that has been through its
    // start steps.
    if (options_.started) options_.started(*core_);
}

void RemoteAudioEngine::stop(RemoteState& /*state*/) {
    if (core_) core_->stop();
}

std::int32_t RemoteAudioEngine::default_output_device() {
    if (core_) return core_->trovaschedadefault(false);
    // Before the core exists the same search runs straight on the kit's device list, with an empty
    // set of language texts.
    const LanguageTexts no_texts;
    return vorna::trovaschedadefault(devices_, no_texts, false);
}

std::optional<std::string> RemoteAudioEngine::device_name(int index) {
    return vorna::device_name(devices_, index);
}

void RemoteAudioEngine::aggiornameter_Timer() {
    if (core_) core_->aggiornameter_Timer();
}
void RemoteAudioEngine::Bass_AumentaX4_Timer() {
    if (core_) core_->Bass_AumentaX4_Timer();
}
void RemoteAudioEngine::syncproc(std::intptr_t channel, std::intptr_t sync_code) {
    if (core_) core_->syncproc(static_cast<audio::Handle>(channel), static_cast<std::uint32_t>(sync_code));
}
void RemoteAudioEngine::myfadeinout(std::intptr_t channel, float from, float to, float seconds) {
    if (core_) core_->myfadeinout(static_cast<audio::Handle>(channel), from, to, seconds);
}
void RemoteAudioEngine::WASAPINOTIFYPROC(std::intptr_t notification, std::intptr_t device) {
    if (core_) core_->WASAPINOTIFYPROC(notification, device);
}
void RemoteAudioEngine::liberarisorseoggetto(playout_element& element) {
    if (core_) {
        core_->liberarisorseoggetto(element);
    } else {
        // Without a core no kit call is made; the element merely loses its two handles.
        element.stream = 0;
        element.mixer_channel = 0;
    }
}

std::int32_t RemoteAudioEngine::sound_header1(playout_element& element, std::uint32_t flags, bool no_search) {
    return core_ ? core_->sound_header1(element, flags, no_search) : 0;
}

std::string RemoteAudioEngine::descrivistream(const playout_element& element) {
    return core_ ? core_->descrivistream(element) : std::string();
}

void RemoteAudioEngine::restart_recorder_input() {
    if (core_) core_->restart_recorder_input();
}
void RemoteAudioEngine::free_wasapi_card(std::int32_t device_code, int card) {
    if (core_) core_->free_wasapi_card(device_code, card);
}
std::int32_t RemoteAudioEngine::init_card(int card) { return core_ ? core_->init_card(card) : 0; }
void RemoteAudioEngine::verificacanali(int card) {
    if (core_) core_->verificacanali(card);
}
void RemoteAudioEngine::cmdconfigcard_Click(int /*card*/) { not_built("Audio engine: cmdconfigcard_Click"); }
void RemoteAudioEngine::hide_card_properties_window() {
    // The service is optional, and calling an empty std::function would throw, so it is tested
    // first.
    if (core_ && core_->services().hide_card_properties_window)
        core_->services().hide_card_properties_window();
}
void RemoteAudioEngine::apri_preascolto(const playout_element& /*element*/, int /*mode*/) {
    not_built("Pre-listen: apri_preascolto");
}

std::unique_ptr<RemoteAudioEngine> make_remote_audio_engine(AudioEngineOptions options) {
    return std::make_unique<RemoteAudioEngine>(std::move(options));
}

RemoteAudioEngine* remote_audio_engine(AudioEngine* engine) {
    // The cast gives nullptr both for a null entry and for an engine of another class.
    return dynamic_cast<RemoteAudioEngine*>(engine);
}

RemoteAudio* remote_audio_core(AudioEngine* engine) {
    RemoteAudioEngine* remote = remote_audio_engine(engine);
    return remote ? remote->core() : nullptr;
}

}  // namespace vorna
