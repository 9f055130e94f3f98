// Port: the studio's configuration block read again after a configuration package (provided by the
// configuration).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class StudioSettingsFile {
public:
    virtual ~StudioSettingsFile() = default;
    virtual void load_studio_settings() = 0;  // Download/VornaStudiocfg.tmp
};

}  // namespace vorna
