// VornaStudioRemote: starts the program on its data folder with its wired subsystems, or hands one
// message to the copy that runs on it (--post N WPARAM) and exits.
#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <string>

#include "platform/core/app_folder.h"
#include "platform/core/messages.h"
#include "remote/app/remote_wiring.h"
#include "remote/main/command_line.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/single_instance.h"

namespace {

constexpr const char* kUsage =
    "usage: VornaStudioRemote [--app-dir DIR] [--demo-connect [--demo-port N]]\n"
    "       VornaStudioRemote [--app-dir DIR] --post N WPARAM\n";

// The other process of the message filters: WM_APP+N with WPARAM to the running copy.
int post_to_copy(const vorna::CommandLine& line, const std::string& app) {
    const std::uint32_t number = vorna::WM_APP + line.post_number;
    if (!vorna::local_message_allowed(number, static_cast<std::intptr_t>(line.post_wparam))) {
        std::fprintf(stderr, "VornaStudioRemote: WM_APP+%u is not a message other programs may send\n",
                     line.post_number);
        return 2;
    }
    switch (vorna::post_to_running_copy(app, number, static_cast<std::intptr_t>(line.post_wparam), 0)) {
        case vorna::PostResult::delivered:
            return 0;
        case vorna::PostResult::refused:
            std::fprintf(stderr, "VornaStudioRemote: the running copy refused WM_APP+%u\n", line.post_number);
            return 3;
        case vorna::PostResult::no_running_copy:
            break;
    }
    std::fprintf(stderr, "VornaStudioRemote: no copy is running on %s\n", app.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments and the data folder are checked before Qt starts: a wrong one is told on stderr
    // even where Qt could not start for want of a display.
    const vorna::CommandLine line = vorna::parse_command_line(argc, argv);
    if (!line.error.empty()) {
        std::fprintf(stderr, "VornaStudioRemote: %s\n%s", line.error.c_str(), kUsage);
        return 2;
    }
    const std::string folder = vorna::resolve_app_folder(argc, argv, "VornaStudioRemote");
    if (line.post) {
        QCoreApplication app(argc, argv);
        return post_to_copy(line, folder);
    }
    if (const std::string problem = vorna::prepare_app_folder(folder); !problem.empty()) {
        std::fprintf(stderr, "VornaStudioRemote: the data folder %s cannot be used: %s\n", folder.c_str(),
                     problem.c_str());
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName("VORNARADIO");
    QApplication::setApplicationName("VornaStudioRemote");
    vorna::ProgramOptions options;
    options.app_folder = folder;
    options.demo_connect = line.demo_connect;
    options.demo_port = line.demo_port;
    return vorna::make_remote_program(std::move(options))->run();
}
