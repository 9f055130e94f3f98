// VornaSpotRemote: starts the spot program on its data folder, or hands one message to the copy that
// runs on it (--post N WPARAM) and exits.
#include <QApplication>

#include <cstdio>

#include "remote/process/program_process.h"
#include "spot/main/spot_program_window.h"

namespace {

constexpr const char* kUsage =
    "usage: VornaSpotRemote [--app-dir DIR]\n"
    "       VornaSpotRemote [--app-dir DIR] --post N WPARAM\n";

}  // namespace

int main(int argc, char** argv) {
    // The arguments and the data folder are checked before Qt starts.
    const vorna::ProgramIdentity identity = vorna::spot_remote_identity();
    const vorna::ProgramStart start = vorna::check_program_start(argc, argv, identity, kUsage);
    if (start.exit_code) return *start.exit_code;
    if (start.line.demo_connect) {
        std::fprintf(stderr, "VornaSpotRemote: --demo-connect is not available\n%s", kUsage);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName("VORNARADIO");
    QApplication::setApplicationName("VornaSpotRemote");
    vorna::SpotProgramOptions options;
    options.app_folder = start.app_folder;
    vorna::SpotProgram program(std::move(options));
    return program.run();
}
