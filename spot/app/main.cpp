// VornaSpotRemote: starts the spot program on its data folder, or hands one message to the copy that
// runs on it (--post N WPARAM) and exits.
#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

#include "platform/core/app_folder.h"
#include "remote/process/command_line.h"
#include "remote/process/program_process.h"
#include "spot/main/spot_program_window.h"

namespace {

constexpr const char* kUsage =
    "usage: VornaSpotRemote [--app-dir DIR]\n"
    "       VornaSpotRemote [--app-dir DIR] --post N WPARAM\n";

}  // namespace

int main(int argc, char** argv) {
    const vorna::ProgramIdentity identity = vorna::spot_remote_identity();
    if (vorna::wants_post(argc, argv)) {
        QCoreApplication app(argc, argv);
        return *vorna::run_post_command(argc, argv, identity, kUsage);
    }
    QApplication app(argc, argv);  // takes Qt's own options out of argv
    const vorna::CommandLine line = vorna::parse_command_line(argc, argv);
    if (!line.error.empty() || line.demo_connect) {
        std::fprintf(stderr, "VornaSpotRemote: %s\n%s",
                     line.error.empty() ? "--demo-connect is not available" : line.error.c_str(), kUsage);
        return 2;
    }
    QApplication::setOrganizationName("VORNARADIO");
    QApplication::setApplicationName("VornaSpotRemote");
    vorna::SpotProgramOptions options;
    options.app_folder = vorna::resolve_app_folder(argc, argv, identity.name);
    vorna::SpotProgram program(std::move(options));
    return program.run();
}
