// The spot program as VornaSpotRemote makes it, with every page (spot_pages), for tests that start it
// against the studio simulator and then look inside a page.
#pragma once

#include <memory>
#include <utility>

#include "spot/app/spot_wiring.h"
#include "spot/main/spot_program_window.h"

namespace vorna::test {

struct SpotProgramWithPages {
    std::unique_ptr<SpotProgram> program;
    SpotPages pages;  // owned by program
};

// The program, not yet started.
inline SpotProgramWithPages make_spot_program_with_pages(SpotProgramOptions options) {
    SpotProgramWithPages made;
    SpotSubsystems pages = spot_pages(&made.pages);
    made.program = std::make_unique<SpotProgram>(std::move(options), std::move(pages));
    return made;
}

}  // namespace vorna::test
