// Port: the audio device lists written to the main log for the diagnostic report (provided by the
// configuration's device combos).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class DeviceLog {
public:
    virtual ~DeviceLog() = default;
    virtual void log_output_devices() = 0;
    virtual void log_input_devices() = 0;
};

}  // namespace vorna
