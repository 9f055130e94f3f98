// The item pickers' part of the spot program: the picker windows on the program's slices, provided as
// SpotItemPickers for the schedule's insert pop-up, the stream table reloaded from the studio's file
// before the URL chooser opens; the random-song window's buttons 160 and 161, the main program's
// video-site window for button 13, and the folder picker provided as SpotFolderFiles. One of the pages
// spot/app gives the spot program.
//
// Threading contract: user-interface thread only.
#pragma once

#include <memory>

#include "spot/main/spot_subsystems.h"

namespace vorna {

class SpotPickerWindows;
class VideoSiteWindows;

class PickersPart final : public SpotSubsystem {
public:
    PickersPart();
    ~PickersPart() override;

    // The picker windows with their ports (SpotItemPickers, RemoteFolderChoice, SpotFolderFiles).
    void attach(SpotProgram& program) override;
    // The studio-folders window of the random-song window's folder button (the shell's), taken at the
    // first start-up step, once every part is wired.
    void startup(StartupStep step) override;
    void require(PortNeeds& needs) const override;

    // From attach on (nullptr before): the picker windows, and the video-site window of insert
    // pop-up button 13.
    SpotPickerWindows* windows() const;
    VideoSiteWindows* video_site() const;

private:
    class Impl;
    SpotProgram* program_ = nullptr;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorna
