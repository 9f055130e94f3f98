// VornaStudioRemote: starts the program on its data folder with its wired subsystems, or hands one
// message to the copy that runs on it (--post N WPARAM) and exits.
#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <string>

#include "platform/core/app_folder.h"
#include "remote/app/remote_wiring.h"
#include "remote/main/remote_program_window.h"
#include "remote/process/command_line.h"
#include "remote/process/program_process.h"

namespace {

constexpr const char* kUsage =
    "usage: VornaStudioRemote [--app-dir DIR] [--demo-connect [--demo-port N]]\n"
    "       VornaStudioRemote [--app-dir DIR] --post N WPARAM\n";

}  // namespace

int main(int argc, char** argv) {
    if (vorna::wants_post(argc, argv)) {
        QCoreApplication app(argc, argv);
        return *vorna::run_post_command(argc, argv, vorna::studio_remote_identity(), kUsage);
    }
    QApplication app(argc, argv);  // takes Qt's own options out of argv
    const vorna::CommandLine line = vorna::parse_command_line(argc, argv);
    if (!line.error.empty()) {
        std::fprintf(stderr, "VornaStudioRemote: %s\n%s", line.error.c_str(), kUsage);
        return 2;
    }
    QApplication::setOrganizationName("VORNARADIO");
    QApplication::setApplicationName("VornaStudioRemote");
    vorna::ProgramOptions options;
    options.app_folder = vorna::resolve_app_folder(argc, argv, "VornaStudioRemote");
    options.demo_connect = line.demo_connect;
    options.demo_port = line.demo_port;
    return vorna::make_remote_program(std::move(options))->run();
}
