// The spot program's progress windows (the main program's, on the spot program's link_slots): the
// transfer window's height follows the highest busy slot among 1..10 (a ready slot does not count),
// mostra_progresso through the hub's message, and closing with no open slot hides without a question.
#include <gtest/gtest.h>

#include <QLabel>

#include "platform/forms/form.h"
#include "platform/hub/message_hub.h"
#include "remote/records/window_messages.h"
#include "remote/settings/progress_windows_window.h"
#include "spot/main/spot_program_window.h"
#include "tests/support/test_support.h"

namespace vorna {
namespace {

class SpotProgressWindows : public test::AppFolderFixture {};

TEST_F(SpotProgressWindows, TransferWindowAndProgressMessages) {
    SpotProgramOptions o;
    o.app_folder = app();
    o.fatal_message = [](const std::string&, const std::string&) {};
    o.font_message = [](const std::string&, const std::string&) {};
    SpotProgram program(std::move(o));
    ASSERT_TRUE(program.start());
    ProgressWindows* p = program.progress();
    ASSERT_NE(p, nullptr);
    auto& link_slots = program.state().link.connection_slots;
    const auto busy = [&](int slot, std::int32_t flags) {
        link_slots[static_cast<std::size_t>(slot)].socket = 1000 + slot;  // never used: only looked at
        link_slots[static_cast<std::size_t>(slot)].state_flags = flags;
    };
    busy(3, 0x80);
    p->place_download_progress_window();
    EXPECT_EQ(p->progressodownload()->height(), download_window_height(3));
    EXPECT_EQ(download_window_height(3), 206);
    busy(7, 0x80);
    busy(9, 0x90);  // ready, not busy
    p->place_download_progress_window();
    EXPECT_EQ(p->progressodownload()->height(), 446);

    program.Win_1_MessageProc(WM_APP_PROGRESS_TEXT, 0, 0, text_pair("Reading", "Sequences.dat"));
    EXPECT_EQ(p->progresso()->windowTitle().toStdString(), "Reading");
    EXPECT_EQ(p->label()->text().toStdString(), "Sequences.dat");
    program.Win_1_MessageProc(WM_APP_PROGRESS_END, 0, 0, "");
    EXPECT_FALSE(p->progresso()->isVisible());

    for (auto& s : link_slots.all()) s.socket = -1;
    p->progressodownload()->show();
    bool cancel = false;
    p->progressodownload_Close(cancel);
    EXPECT_TRUE(cancel);  // never destroyed
    EXPECT_FALSE(p->progressodownload()->isVisible());
    program.fine_programma();
}

}  // namespace
}  // namespace vorna
