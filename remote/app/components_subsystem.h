// Components, outside programs, diagnostics and the about window in the running program: the start-up
// component checks (steps 21-24), the diagnostic report of step 33, the video download tool's update
// (step 42), the menu's update check, log sender, support tools and about window, and the
// unpacking of the studio's packages for the message hub.
//
// Provides PackageUnzip; registers menu commands 103 (about), 802 (updates), 806 (the log sender: the
// logs packed into one archive for the operator), 807 and 808 (the support tools).
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract). The
// support tool and the update check run on workers of the thread table, which reach the windows only
// through the hub and run_on_ui_thread.
#pragma once

#include <memory>

#include "remote/main/subsystems.h"
#include "remote/settings/components.h"
#include "remote/settings/diagnostics.h"
#include "remote/settings/package_unzip.h"

namespace vorna {

class AboutWindow;
class DeviceLog;
class MessageWindowHiding;

class ProgramComponents final : public Subsystem, public PackageUnzip {
public:
    // settings: the service address, checksums and search path (the program version and search path
    // are taken from the program when they are left empty).
    explicit ProgramComponents(ComponentSettings settings = {});
    ~ProgramComponents() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void require(PortNeeds& needs) const override;
    void startup(StartupStep step) override;

    void build_about_window();
    void init_debug();
    void checkupdates();
    void start_support_tool(int id);
    // PackageUnzip.
    bool unzip_package(const std::string& zip_path, const std::string& folder) override;

    AboutWindow* about_window() const { return about_.get(); }
    const ComponentSettings& settings() const { return settings_; }

private:
    ComponentContext context() const;
    Diagnostics& diagnostics();

    RemoteProgram* program_ = nullptr;
    DeviceLog* device_log_ = nullptr;  // found in wire; required
    MessageWindowHiding* notices_ = nullptr;  // found in wire; required
    ComponentSettings settings_;
    SystemProbe probe_;
    std::unique_ptr<Diagnostics> diagnostics_;
    std::unique_ptr<AboutWindow> about_;
};

}  // namespace vorna
