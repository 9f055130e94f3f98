// The audio engine's kit, encoder host and core as one object.
#include "remote/audio/remote_audio_engine.h"

#include "platform/core/log.h"

namespace vorna {

namespace {

// The test input the text names, in front of the kit's sound system (which stays: its devices come
// first); nullptr, with the reason in the note, when the text is empty or does not read.
std::unique_ptr<audio::TestInputBackend> make_test_input(const std::string& text, audio::KitOptions& kit,
                                                         std::string& note) {
    if (text.empty()) return nullptr;
    std::string why;
    std::optional<audio::TestInputOptions> signal = audio::parse_test_signal(text, &why);
    if (!signal) {
        note = "Installation settings: Audio/TestInput \"" + text + "\" cannot be used (" + why +
               "): no test input";
        return nullptr;
    }
    auto input = kit.backend
                     ? std::make_unique<audio::TestInputBackend>(kit.backend, *signal)
                     : std::make_unique<audio::TestInputBackend>(audio::make_portaudio_backend(), *signal);
    kit.backend = input.get();
    note = "Audio: the test input plays \"" + text + "\"";
    return input;
}

}  // namespace

RemoteAudioEngine::RemoteAudioEngine(AudioEngineTables tables, AudioEngineOptions options,
                                     AudioEnginePorts ports)
    : test_input_(make_test_input(options.test_input, options.kit, test_input_note_)),
      kit_(std::make_unique<audio::AudioKit>(options.kit)),
      devices_(kit_device_list(*kit_)),
      encoders_(std::make_unique<KitEncoderHost>(*kit_)),
      core_(std::make_unique<RemoteAudio>(tables, *kit_, ports, options.program_key,
                                          options.container_constant)) {
    core_->set_profile(options.profile);
}

void RemoteAudioEngine::start(const std::string& user_agent) {
    if (!test_input_note_.empty()) write_debug_log(test_input_note_);
    core_->start(user_agent);
}

RemoteAudioEngine::~RemoteAudioEngine() {
    // The kit's channels hold sync procedures of the core: free them all before the core goes.
    encoders_.reset();
    kit_->set_device_notify({});
    kit_->free_devices();
    kit_->flush_syncs();
    core_.reset();
    kit_.reset();
}

}  // namespace vorna
