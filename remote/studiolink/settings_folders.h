// The transfers' folders as the settings hold them: the folder list of the configuration, and an
// offered file sent from its own folder when it is there. Each program's link part uses it; the main
// program's asks its audio engine first where a media file opens.
//
// Threading contract: user-interface thread (the folder list changes only there).
#pragma once

#include <string>

#include "remote/settings/settings_state.h"
#include "remote/studiolink/transfer_folders.h"

namespace vorna {

class SettingsFolders : public TransferFolders {
public:
    explicit SettingsFolders(const SettingsState& config) : config_(config) {}
    // Entry i of the folder list (0..513), "" outside it.
    std::string folder_list(int entry) const override;
    // The path's own folder when the file is there, else "".
    std::string media_folder(const std::string& stored_path, int mode) const override;

private:
    const SettingsState& config_;
};

}  // namespace vorna
