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

// Builds the program's set of pages and runs the program on it. The returned set owns the pages,
// and a caller that passes made only gets plain pointers to them. The run asks for no pointers,
// turns the checked start into options and hands back the program's exit code.
SpotSubsystems spot_pages(SpotPages* made) {
    SpotSubsystems pages;
    SpotPages p;
    p.schedule = &pages.add(std::make_unique<SchedulePart>());
    p.placement = &pages.add(std::make_unique<PlacementPart>());
    p.pickers = &pages.add(std::make_unique<PickersPart>());
    p.news = &pages.add(std::make_unique<NewsPart>());
    p.banners = &pages.add(std::make_unique<BannersPart>());
    if (made) *made = p;
    return pages;
}

int run_spot_remote(const ProgramStart& start) {
    SpotProgramOptions options;
    options.app_folder = start.app_folder;
    options.demo_connect = start.line.demo_connect;
    // Port 0 counts as not given and falls back to the demo studio's default.
    options.demo_port = start.line.demo_port != 0 ? start.line.demo_port : kDemoStudioPort;
    SpotProgram program(std::move(options), spot_pages());
    return program.run();
}

}  // namespace vorna
