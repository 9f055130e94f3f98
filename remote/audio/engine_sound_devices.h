// The audio engine's device list as the settings files' SoundDevices port (both programs): the default
// output as trovaschedadefault finds it, the names by index.
//
// Threading contract: user-interface thread only, like the device list behind it.
#pragma once

#include "remote/audio/audio_engine.h"
#include "remote/settings/device_choices.h"
#include "platform/text/language_texts.h"
#include "remote/settings/sound_devices.h"

namespace vorna {

class EngineSoundDevices final : public SoundDevices {
public:
    EngineSoundDevices(DeviceListProvider& devices, const LanguageTexts& texts) : devices_(devices), texts_(texts) {}
    std::optional<std::int32_t> default_output_device() override {
        return trovaschedadefault(devices_, texts_, false);
    }
    std::optional<std::string> device_name(int index) override { return vorna::device_name(devices_, index); }

private:
    DeviceListProvider& devices_;
    const LanguageTexts& texts_;
};

}  // namespace vorna
