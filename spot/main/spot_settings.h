// The spot program's settings files, on the settings files and the folder list both programs share:
// caricaconfigurazione at start-up, salvaconfigurazione at the configuration window's confirm and at
// the end, caricaconfigstudio when the studio sent its configuration block, and aggiorna_percorsi.
//
// Files in <App> (all but the folder list start with the f32 version 1.81, which is skipped unread):
// VornaRemote.cfg (the settings record, 19,936 bytes), VornaRemoteFolders.dat (the folder list, text),
// VornaRemoteDevices.cfg (47 cards), VornaSpotRemoteCsv.cfg (the 3,131 column widths, then the 320
// bytes of the CSV column choice), VornaRemoteKeyboard.cfg (351 shortcuts, read only), and
// Download/VornaStudiocfg.tmp (exactly 8.81; its first 50,012 bytes). A file that exists but cannot be
// read keeps its defaults in memory and is never overwritten by a save.
//
// Unlike the original program, a studio configuration file of another version does not end the
// program: the operator is told and the program goes on without the studio's settings. A folder of
// the list on a network path that is not reachable is kept without the original's one-second wait.
//
// Threading contract: user-interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/text/text_cipher.h"
#include "remote/settings/folder_list.h"
#include "remote/settings/settings_files.h"
#include "spot/main/settings_saving.h"
#include "spot/main/spot_state.h"

namespace vorna {

// VornaSpotRemoteCsv.cfg: the widths, then the CSV column choice, no word between, version not checked.
inline constexpr ColumnStateFile kSpotColumnsFile{"VornaSpotRemoteCsv.cfg", false, false};

// What the settings files ask of the windows; every member may be empty.
struct SpotSettingsServices {
    // The connection panel, the device names, the font test and the missing-font message.
    SettingsServices files;
    // The grid lines of every list view (settings +19348).
    std::function<void(bool grid_lines)> apply_grid_lines;
    // The start-up progress window's label while the folder list is checked, and its end.
    std::function<void(const std::string& text)> progress_label;
    std::function<void()> hide_progress;
    // The column widths of the five lists into the width table (save) and from it (load).
    std::function<void()> collect_column_widths;
    std::function<void()> restore_column_widths;
    // The studio block's level-meter colours (+1504 background, +1508 bar) onto the meters.
    std::function<void(std::int32_t background, std::int32_t bar)> apply_meter_colours;
    // The modal message box of a studio configuration file of another version (title, text).
    std::function<void(const std::string& title, const std::string& text)> message_box;
};

class SpotSettings final : public SettingsSaving {
public:
    // caption: the program's name, a blank and its version (the missing-font message's title).
    SpotSettings(SpotState& state, SpotSettingsServices services, CipherKey key, std::string caption);

    void caricaconfigurazione();
    void salvaconfigurazione() override;
    // true when the block was read (the version is 8.81).
    bool caricaconfigstudio();
    // The folder joins the folder list (or is marked used today); the caller's text becomes the form
    // the list holds (cut at its first zero, trimmed, a trailing pair of separators made one).
    void aggiorna_percorsi(std::string& path, bool quiet);

    FolderList& folders() { return *folders_; }
    SettingsFiles& files() { return *files_; }

private:
    void check_folder_list();

    SpotState& state_;
    SpotSettingsServices services_;
    std::unique_ptr<FolderList> folders_;
    std::unique_ptr<SettingsFiles> files_;
};

// The settings tables of the spot program's state as the shared settings files see them: its five
// fonts and its CSV column choice.
SettingsTables spot_settings_tables(SpotState& state);

}  // namespace vorna
