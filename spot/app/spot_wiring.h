// The pages VornaSpotRemote runs on beside its own parts, in the order they start and end: the
// schedule, the placement, the item pickers, the news and the banners; and the process's run of the
// program.
//
// Threading contract: user-interface thread (the program is made there).
#pragma once

#include "remote/process/program_process.h"
#include "spot/main/spot_subsystems.h"

namespace vorna {

class BannersPart;
class NewsPart;
class PickersPart;
class PlacementPart;
class SchedulePart;

// The pages spot_pages made, for tests that look inside one; they live as long as the program that
// took them.
struct SpotPages {
    SchedulePart* schedule = nullptr;
    PlacementPart* placement = nullptr;
    PickersPart* pickers = nullptr;
    NewsPart* news = nullptr;
    BannersPart* banners = nullptr;
};

// made, when given, gets the pages.
SpotSubsystems spot_pages(SpotPages* made = nullptr);

// VornaSpotRemote on its checked start (program_main) with every page: made, started, its main loop,
// its end. The exit code.
int run_spot_remote(const ProgramStart& start);

}  // namespace vorna
