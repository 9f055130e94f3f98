// The configuration in the running program: one folder list over the program's folder tables, the
// device combos shared with the recorder window, the list look of the program's list views, and the
// configuration window (menu entry 101), built on first use from the program's tables; the studio's
// configuration block loaded from the package, and the start-up's folder clean-up, list look and
// device report.
//
// The device combos list the audio engine's devices and change its cards through the engine's ports
// (DeviceListProvider, CardEngine); a program without the engine lists no device and a
// DevicelessCardEngine keeps the card table consistent.
//
// Provides FolderDirectory, StudioSettingsFile, ShortcutFilter, DeviceLog and CardLabels; requires
// SongListColumns (the song list takes its columns again after a studio block); registers
// menu command 101.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract).
#pragma once

#include <memory>
#include <string>

#include "remote/main/subsystems.h"
#include "remote/settings/card_labels.h"
#include "remote/settings/configuration_window.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/device_log.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/folder_list.h"
#include "remote/settings/list_look_window.h"
#include "remote/settings/shortcut_filter.h"
#include "remote/settings/studio_settings_file.h"

namespace vorna {

class SongListColumns;

class ProgramConfiguration final : public Subsystem,
                                   public StudioSettingsFile,
                                   public ShortcutFilter,
                                   public DeviceLog,
                                   public CardLabels {
public:
    ProgramConfiguration();
    ~ProgramConfiguration() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void require(PortNeeds& needs) const override;
    void startup(StartupStep step) override;

    void build_config_window();
    void apply_list_look();
    void cmdpercorsi_Click(int index);

    // StudioSettingsFile.
    void load_studio_settings() override;
    // ShortcutFilter.
    bool holds_back_shortcut(QWidget* form, int key) override;
    // DeviceLog.
    void log_output_devices() override;
    void log_input_devices() override;
    // CardLabels.
    void set_card_label(int card, const std::string& caption) override;

    FolderList& folders() { return *folders_; }
    DeviceCombos& combos() { return *combos_; }
    ListLook& look() { return *look_; }
    // nullptr until menu entry 101 first opened it.
    ConfigurationWindow* window() const { return window_.get(); }

private:
    ConfigurationContext context();

    RemoteProgram* program_ = nullptr;
    SongListColumns* song_columns_ = nullptr;  // found in wire; required
    std::unique_ptr<FolderList> folders_;
    std::unique_ptr<FolderListDirectory> folder_directory_;
    std::unique_ptr<ListLook> look_;
    // The studio's settings gave the song lists their style: a song list built later gets it too.
    bool song_list_styled_ = false;
    FixedDeviceList no_devices_;
    std::unique_ptr<DevicelessCardEngine> deviceless_engine_;
    void make_device_combos();
    std::unique_ptr<DeviceCombos> combos_;
    std::unique_ptr<ConfigurationWindow> window_;
};

}  // namespace vorna
