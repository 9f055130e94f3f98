// Port: the program's settings written at once (salvaconfigurazione), for a window whose change
// must not wait for the program's end (provided by the spot program's settings).
//
// Threading contract: user-interface thread only.
#pragma once

namespace vorna {

class SettingsSaving {
public:
    virtual ~SettingsSaving() = default;
    virtual void salvaconfigurazione() = 0;
};

}  // namespace vorna
