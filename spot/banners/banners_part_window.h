// The banners page's part of the spot program: the banners tab on the program's slices, joined to the
// studio link (the uploads), the audio engine (the probe and a video banner's length), the element
// description and the validity check, the question dialogs, and the calendar, properties and CSV
// export windows it requires. One of the pages spot/app gives the spot
// program.
//
// Threading contract: user-interface thread only.
#pragma once

#include <memory>

#include "spot/main/spot_subsystems.h"

namespace vorna {

class BannersTab;

class BannersPart final : public SpotSubsystem {
public:
    BannersPart();
    ~BannersPart() override;

    // The banners tab on the main window.
    void attach(SpotProgram& program) override;
    // The windows it opens, once every part is attached.
    void wire(SpotProgram& program) override;
    void require(PortNeeds& needs) const override;

    // From attach on (nullptr before).
    BannersTab* tab() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorna
