// Port: the sound system's output devices as the settings files see them: the default output and the
// names by index (provided over the audio engine's device list).
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorna {

class SoundDevices {
public:
    // The system's default output device code (trovaschedadefault with 0); nullopt when there is no
    // device list to take it from.
    virtual std::optional<std::int32_t> default_output_device() = 0;
    // The name of the output device at index 0..499, nullopt when there is no device at that index.
    virtual std::optional<std::string> device_name(int index) = 0;

protected:
    ~SoundDevices() = default;
};

}  // namespace vorna
