// The news page's part of the spot program: the news tab on the program's slices, joined to the
// studio link (the rename command, the list request, the arrived list), the audio engine (a news
// item's length), the break schedule (room in the break, its calendar, the duplicate and maximum
// duration questions), the recorder and the outside audio editor (buttons 31 and 36) and the question
// dialogs. One of the pages spot/app gives the spot program.
//
// Threading contract: user-interface thread only.
#pragma once

#include <memory>

#include "remote/settings/message_window.h"
#include "spot/main/spot_subsystems.h"

namespace vorna {

class NewsTab;

class NewsPart final : public SpotSubsystem {
public:
    NewsPart();
    ~NewsPart() override;

    void attach(SpotProgram& program) override;
    // The news tab on the main window, and the news files the studio link receives.
    void wire(SpotProgram& program) override;
    void require(PortNeeds& needs) const override;

    // From wire on (nullptr before).
    NewsTab* tab() const;

private:
    class Impl;
    ShownMessages messages_;  // the message window, for the tab
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorna
