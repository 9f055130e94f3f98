// The shell's part of the spot program: the remote search, about and configuration windows and the
// update check (SpotShell) on the studio link and the audio engine, their menu commands (101, 103,
// 802), the remote search's command buttons and RemoteSearchWindows, the choosers' answers
// (WM_APP_CONTROL_ACTION), the transfer timers of the break contents, the customer card and the news
// (SpotTransferStart), and the main program's video-site windows (VideoSiteImport, menu 214) unless
// a page gave the program its own.
//
// Threading contract: user-interface thread only (the Subsystem contract); the update check and the
// video download run on workers that post through the message hub.
#pragma once

#include <array>
#include <memory>

#include "platform/forms/named_timer.h"
#include "remote/settings/message_window.h"
#include "remote/settings/outside_programs.h"
#include "spot/main/spot_subsystems.h"
#include "spot/settings/spot_upload_timers.h"

namespace vorna {

class SpotShell;
class VideoDownloadTool;
class VideoSiteWindows;

class SpotShellPart final : public SpotSubsystem {
public:
    SpotShellPart();
    ~SpotShellPart() override;

    void attach(SpotProgram& program) override;
    // The shell stands on the studio link and the audio engine: it is made here, once every part is
    // attached.
    void wire(SpotProgram& program) override;
    void require(PortNeeds& needs) const override;
    void startup(StartupStep step) override;
    void end(EndStep step) override;

    // From wire on.
    SpotShell* shell() const { return shell_.get(); }
    // The transfer timer trasferisciplaylist, trasferiscicliente or trasferiscinotizie, from the
    // start-up's timer step on (nullptr before).
    NamedTimer* transfer_timer(SpotTransferTimer timer) const;

private:
    void make_shell();
    void make_video_windows();
    void create_timers();

    SpotProgram* program_ = nullptr;
    std::unique_ptr<SpotShell> shell_;
    // The outside programs (the video download tool) and the video-site windows, when no page gave them.
    OutsidePrograms outside_programs_;
    ShownMessages messages_;
    std::unique_ptr<VideoDownloadTool> downloads_;
    std::unique_ptr<VideoSiteWindows> video_windows_;
    std::array<std::unique_ptr<NamedTimer>, 3> transfer_timers_;
};

}  // namespace vorna
