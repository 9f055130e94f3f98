// VornaStudioRemote: starts the program on its data folder with its wired subsystems, or hands one
// message to the copy that runs on it (--post N WPARAM) and exits.
#include <QApplication>

#include <string>

#include "remote/app/remote_wiring.h"
#include "remote/main/remote_program_window.h"
#include "remote/process/program_process.h"

namespace {

constexpr const char* kUsage =
    "usage: VornaStudioRemote [--app-dir DIR] [--demo-connect [--demo-port N]]\n"
    "       VornaStudioRemote [--app-dir DIR] --post N WPARAM\n";

}  // namespace

int main(int argc, char** argv) {
    // The arguments and the data folder are checked before Qt starts.
    const vorna::ProgramStart start =
        vorna::check_program_start(argc, argv, vorna::studio_remote_identity(), kUsage);
    if (start.exit_code) return *start.exit_code;
    // (No shared OpenGL contexts at start: the web-view host library makes them for its first web view.)
    QApplication app(argc, argv);
    QApplication::setOrganizationName("VORNARADIO");
    QApplication::setApplicationName("VornaStudioRemote");
    vorna::ProgramOptions options;
    options.app_folder = start.app_folder;
    options.demo_connect = start.line.demo_connect;
    options.demo_port = start.line.demo_port;
    return vorna::make_remote_program(std::move(options))->run();
}
