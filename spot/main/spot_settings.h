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

#include <cstdint>
#include <memory>
#include <string>

#include "platform/text/text_cipher.h"
#include "remote/settings/folder_list.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/settings_files.h"
#include "spot/main/settings_saving.h"
#include "spot/main/spot_state.h"

namespace vorna {

// VornaSpotRemoteCsv.cfg: the widths, then the CSV column choice, no word between, version not checked.
inline constexpr ColumnStateFile kSpotColumnsFile{"VornaSpotRemoteCsv.cfg", false, false};

// The grid lines of every list view of every window (settings +19348).
class ListGridLines {
public:
    virtual void apply_grid_lines(bool grid_lines) = 0;

protected:
    ~ListGridLines() = default;
};

// The studio block's level-meter colours (+1504 background, +1508 bar) onto the meters.
class LevelMeterColours {
public:
    virtual void apply_meter_colours(std::int32_t background, std::int32_t bar) = 0;

protected:
    ~LevelMeterColours() = default;
};

// The windows the settings files reach. Each may be null (a program without that window): then its
// step is left out.
struct SpotSettingsPorts {
    SoundDevices* devices = nullptr;        // the cards whose device moved to another index
    FontCheck* fonts = nullptr;             // the font check and the missing-font message
    ListGridLines* grid_lines = nullptr;    // applied after the record was read and after the tables
    OperatorProgress* progress = nullptr;   // the start-up progress label while the folder list is checked
    ListColumnWidths* columns = nullptr;    // the five lists' widths from and into the width table
    LevelMeterColours* meters = nullptr;    // the colours of a studio block that was read
};

class SpotSettings final : public SettingsSaving {
public:
    // caption: the program's name, a blank and its version (the missing-font message's title).
    // messages: the message of a studio configuration file of another version.
    SpotSettings(SpotState& state, SpotSettingsPorts ports, OperatorMessages& messages, CipherKey key,
                 std::string caption);

    void caricaconfigurazione();
    void salvaconfigurazione() override;
    // true when the block was read (the version is 8.81).
    bool caricaconfigstudio();
    // The folder joins the folder list (or is marked used today); the caller's text becomes the form
    // the list holds (cut at its first zero, trimmed, a trailing pair of separators made one).
    void aggiorna_percorsi(std::string& path, bool quiet);
    // The start-up progress window, once it is there (null: the folder check shows no label).
    void set_progress(OperatorProgress* progress) { ports_.progress = progress; }

    FolderList& folders() { return *folders_; }
    SettingsFiles& files() { return *files_; }

private:
    void check_folder_list();

    void collect_column_widths();
    void restore_column_widths();

    SpotState& state_;
    SpotSettingsPorts ports_;
    OperatorMessages& messages_;
    std::unique_ptr<FolderList> folders_;
    std::unique_ptr<FolderListDirectory> folder_directory_;
    std::unique_ptr<SettingsFiles> files_;
};

// The settings tables of the spot program's state as the shared settings files see them: its five
// fonts and its CSV column choice.
SettingsTables spot_settings_tables(SpotState& state);

}  // namespace vorna
