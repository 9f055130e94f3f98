// The banners page's part of the spot program: the banners tab on the program's slices, joined to the
// element description, the holiday calendar of the validity filter, the audio engine (a video
// banner's length), the studio link's upload list, the file dialogs, the question and message
// windows, and the calendar, properties and CSV export windows of the other pages. One of the pages
// spot/app gives the spot program.
//
// Threading contract: user-interface thread only.
#pragma once

#include <memory>

#include "spot/banners/banners_tab_hooks.h"
#include "spot/main/spot_subsystems.h"

namespace vorna {

class BannersTab;
class ChooserDialogs;
class SpotHolidayCalendar;

class BannersPart final : public SpotSubsystem {
public:
    // looks: the tab's own looks at a chosen file (none: the defaults).
    explicit BannersPart(BannersTabHooks looks = {});
    ~BannersPart() override;

    void attach(SpotProgram& program) override;
    // The banners tab on the main window, once the ports it uses are provided.
    void wire(SpotProgram& program) override;
    void require(PortNeeds& needs) const override;

    // From wire on (nullptr before).
    BannersTab* tab() const { return tab_.get(); }

private:
    BannersTabHooks looks_;
    std::unique_ptr<SpotHolidayCalendar> calendar_;
    std::unique_ptr<ChooserDialogs> dialogs_;  // the tab's file dialog
    std::unique_ptr<BannersTab> tab_;
};

}  // namespace vorna
