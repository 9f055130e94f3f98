// The configuration in the running program: one folder list over the program's folder tables, the
// device combos shared with the recorder window, the list look of the program's list views, and the
// configuration window (menu entry 101), built on first use from the program's tables; the studio's
// configuration block loaded from the package, and the start-up's folder clean-up, list look and
// device report.
//
// The device combos list the audio engine's devices and change its cards when the installed audio
// entry is the audio engine; until it is, they list no device and a PendingCardEngine keeps the card
// table consistent.
//
// Threading contract: the members run on the user-interface thread (the Configuration contract).
#pragma once

#include <memory>
#include <string>

#include "remote/main/subsystems.h"
#include "remote/settings/configuration_window.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/folder_list.h"
#include "remote/settings/list_look_window.h"

namespace vorna {

class ProgramConfiguration final : public Configuration {
public:
    ProgramConfiguration();
    ~ProgramConfiguration() override;

    void attach(RemoteProgram& program) override;

    void build_config_window() override;
    bool holds_back_shortcut(QWidget* form, int key) override;
    void load_studio_settings() override;
    void apply_list_look() override;
    void log_output_devices() override;
    void log_input_devices() override;
    void free_list_look() override;
    void pin_thread_to_processor() override;
    void percorsi_carica(const std::string& path) override;
    void aggiorna_percorsi(const std::string& folder) override;
    void percorsi_salva() override;
    void cmdpercorsi_Click(int index) override;
    std::string find_in_folder_list(const std::string& file_name) override;

    FolderList& folders() { return *folders_; }
    DeviceCombos& combos() { return *combos_; }
    ListLook& look() { return *look_; }
    // nullptr until menu entry 101 first opened it.
    ConfigurationWindow* window() const { return window_.get(); }

private:
    ConfigurationContext context();

    RemoteProgram* program_ = nullptr;
    std::unique_ptr<FolderList> folders_;
    std::unique_ptr<ListLook> look_;
    FixedDeviceList no_devices_;
    std::unique_ptr<PendingCardEngine> pending_engine_;
    std::unique_ptr<DeviceCombos> combos_;
    std::unique_ptr<ConfigurationWindow> window_;
};

void install_configuration(Subsystems& subsystems);

}  // namespace vorna
