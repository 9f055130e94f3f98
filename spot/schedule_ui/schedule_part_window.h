// The schedule's part of the spot program: its break schedule on the program's slices and its two
// pages, joined to the program's menu (215, the purge), the studio link (the purge offered once a
// month after the data files arrived, the uploads of placed files), the audio engine (the length of a
// placed file) and the question dialogs. One of the pages spot/app gives the spot program.
//
// Threading contract: user-interface thread only.
#pragma once

#include <memory>

#include "spot/main/spot_subsystems.h"

namespace vorna {

class ScheduleTab;

class SchedulePart final : public SpotSubsystem {
public:
    SchedulePart();
    ~SchedulePart() override;

    // The schedule tab on the main window, with its ports (PrintPeriods, ScheduleTabRefresh,
    // SpotItemPopups).
    void attach(SpotProgram& program) override;
    // The windows of the other parts its commands open.
    void require(PortNeeds& needs) const override;
    // Menu 215.
    void wire(SpotProgram& program) override;
    // The tab joins those windows at the first start-up step, when every part is wired.
    void startup(StartupStep step) override;

    // From attach on (nullptr before).
    ScheduleTab* tab() const;

private:
    class Pages;
    std::unique_ptr<Pages> pages_;
};

}  // namespace vorna
