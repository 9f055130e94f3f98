// The pages VornaSpotRemote runs on.
#include "spot/app/spot_wiring.h"

#include "remote/studiolink/demo_studio.h"
#include "spot/banners/banners_part_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/news/news_part_window.h"
#include "spot/pickers/spot_pickers_part_window.h"
#include "spot/placement/placement_part_window.h"
#include "spot/schedule_ui/schedule_part_window.h"

namespace vorna {

SpotSubsystems spot_pages() {
    SpotSubsystems pages;
    pages.add(std::make_unique<SchedulePart>());
    pages.add(std::make_unique<PlacementPart>());
    pages.add(std::make_unique<PickersPart>());
    pages.add(std::make_unique<NewsPart>());
    pages.add(std::make_unique<BannersPart>());
    return pages;
}

int run_spot_remote(const ProgramStart& start) {
    SpotProgramOptions options;
    options.app_folder = start.app_folder;
    options.demo_connect = start.line.demo_connect;
    options.demo_port = start.line.demo_port != 0 ? start.line.demo_port : kDemoStudioPort;
    SpotProgram program(std::move(options), spot_pages());
    return program.run();
}

}  // namespace vorna
