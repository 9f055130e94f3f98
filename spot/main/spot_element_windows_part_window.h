// The element windows' part of the spot program: the element properties, break properties, band copy
// and tails windows (SpotElementWindowSet, the SpotElementWindows port) with the program's questions,
// the studio link (what they send and offer, the tails the studio reports) and the pre-listen window;
// the schedule tab's refreshes when the program has its schedule page.
//
// Threading contract: user-interface thread only (the Subsystem contract).
#pragma once

#include <memory>

#include "remote/settings/message_window.h"
#include "spot/main/spot_subsystems.h"

namespace vorna {

class SpotElementWindowSet;
class SpotQuestions;

class SpotElementWindowsPart final : public SpotSubsystem {
public:
    SpotElementWindowsPart();
    ~SpotElementWindowsPart() override;

    void attach(SpotProgram& program) override;
    void wire(SpotProgram& program) override;
    void require(PortNeeds& needs) const override;

    // From attach on.
    SpotElementWindowSet* windows() const { return windows_.get(); }

private:
    SpotProgram* program_ = nullptr;
    ShownMessages messages_;                   // the message window, for the windows' warnings
    std::unique_ptr<SpotQuestions> questions_;  // the windows' questions, over the main window
    std::unique_ptr<SpotElementWindowSet> windows_;
};

}  // namespace vorna
