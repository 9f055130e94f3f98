// The placement's part of the spot program: its placement on the program's slices, its windows, and
// the SpotPlacementWindows port through which the customer card and the schedule tab open them.
// One of the pages spot/app gives the spot program.
//
// Threading contract: user-interface thread only.
#pragma once

#include <memory>

#include "spot/main/spot_subsystems.h"

namespace vorna {

class PlacementPart final : public SpotSubsystem {
public:
    PlacementPart();
    ~PlacementPart() override;

    // The placement, its windows and the SpotPlacementWindows port.
    void attach(SpotProgram& program) override;
    // The customer card it reads rows of and holds while a placement window is shown.
    void wire(SpotProgram& program) override;
    void require(PortNeeds& needs) const override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorna
