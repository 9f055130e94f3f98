// VornaSpotRemote: starts the spot program on its data folder, or hands one message to the copy that
// runs on it (--post N WPARAM) and exits.
#include <QApplication>

#include "remote/process/program_process.h"
#include "remote/studiolink/demo_studio.h"
#include "spot/banners/banners_part_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/news/news_part_window.h"
#include "spot/pickers/spot_pickers_part_window.h"
#include "spot/placement/placement_part_window.h"
#include "spot/schedule_ui/schedule_part_window.h"

namespace {

constexpr const char* kUsage =
    "usage: VornaSpotRemote [--app-dir DIR] [--demo-connect [--demo-port N]]\n"
    "       VornaSpotRemote [--app-dir DIR] --post N WPARAM\n";

}  // namespace

int main(int argc, char** argv) {
    // The arguments and the data folder are checked before Qt starts.
    const vorna::ProgramIdentity identity = vorna::spot_remote_identity();
    const vorna::ProgramStart start = vorna::check_program_start(argc, argv, identity, kUsage);
    if (start.exit_code) return *start.exit_code;
    QApplication app(argc, argv);
    QApplication::setOrganizationName("VORNARADIO");
    QApplication::setApplicationName("VornaSpotRemote");
    vorna::SpotProgramOptions options;
    options.app_folder = start.app_folder;
    options.demo_connect = start.line.demo_connect;
    options.demo_port = start.line.demo_port != 0 ? start.line.demo_port : vorna::kDemoStudioPort;
    options.parts.push_back(vorna::make_schedule_part);
    options.parts.push_back(vorna::make_placement_part);
    options.parts.push_back(vorna::make_pickers_part);
    options.parts.push_back(vorna::make_news_part);
    options.parts.push_back(vorna::make_banners_part);
    vorna::SpotProgram program(std::move(options));
    return program.run();
}
