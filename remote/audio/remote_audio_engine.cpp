// The audio engine's kit, encoder host and core as one object.
#include "remote/audio/remote_audio_engine.h"

namespace vorna {

RemoteAudioEngine::RemoteAudioEngine(AudioEngineTables tables, AudioEngineOptions options,
                                     AudioServices services)
    : kit_(std::make_unique<audio::AudioKit>(options.kit)),
      devices_(kit_device_list(*kit_)),
      encoders_(std::make_unique<KitEncoderHost>(*kit_)),
      core_(std::make_unique<RemoteAudio>(tables, *kit_, std::move(services), options.program_key,
                                          options.container_constant)) {
    core_->set_profile(options.profile);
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
