// Components, outside programs, diagnostics and the about window in the running program: the start-up
// component checks (steps 21-24), the diagnostic report of step 33, the video download tool's update
// (step 42), the menu's update check, debug-log tool, support tools and about window, and the
// unpacking of the studio's packages for the message hub.
//
// Threading contract: the members run on the user-interface thread (the Components contract). The
// support tool and the update check run on workers of the thread table, which reach the windows only
// through the hub and run_on_ui_thread.
#pragma once

#include <memory>

#include "remote/main/subsystems.h"
#include "remote/settings/components.h"
#include "remote/settings/diagnostics.h"

namespace vorna {

class AboutWindow;

class ProgramComponents final : public Components {
public:
    // settings: the service address, checksums and search path (the program version and search path
    // are taken from the program when they are left empty).
    explicit ProgramComponents(ComponentSettings settings = {});
    ~ProgramComponents() override;

    void attach(RemoteProgram& program) override;

    void build_about_window() override;
    void init_debug() override;
    void checkupdates() override;
    void eseguiunoscritto(const std::string& path, const std::string& parameters, int show_mode) override;
    void start_support_tool(int id) override;
    void check_outside_programs() override;
    void update_ytdlp() override;
    bool unzip_package(const std::string& zip_path, const std::string& folder) override;

    AboutWindow* about_window() const { return about_.get(); }
    const ComponentSettings& settings() const { return settings_; }

private:
    ComponentContext context() const;
    Diagnostics& diagnostics();

    RemoteProgram* program_ = nullptr;
    ComponentSettings settings_;
    SystemProbe probe_;
    std::unique_ptr<Diagnostics> diagnostics_;
    std::unique_ptr<AboutWindow> about_;
};

void install_components(Subsystems& subsystems, ComponentSettings settings = {});

}  // namespace vorna
