// The spot program's progress windows (the main program's, on the spot program's link_slots): the
// transfer window's height follows the highest busy slot among 1..10 (a ready slot does not count),
// mostra_progresso through the hub's message, closing with no open slot hides without a question, and
// closing the progress window of a band copy ends the copy.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "platform/forms/form.h"
#include "platform/hub/message_hub.h"
#include "remote/records/window_messages.h"
#include "remote/settings/progress_windows_window.h"
#include "spot/elements/spot_element_windows_window.h"
#include "spot/main/spot_element_windows_part_window.h"
#include "spot/main/spot_program_window.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/test_support.h"

// The records have a member named like Qt's "slots" keyword.
#undef slots

namespace vorna {
namespace {

class SpotProgressWindows : public test::AppFolderFixture {
protected:
    SpotProgramOptions options() {
        SpotProgramOptions o;
        o.app_folder = app();
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        return o;
    }
};

TEST_F(SpotProgressWindows, TransferWindowAndProgressMessages) {
    SpotProgram program(options());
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

TEST_F(SpotProgressWindows, ClosingTheProgressWindowEndsABandCopy) {
    SpotProgram program(options());
    ASSERT_TRUE(program.start());
    auto& table = program.state().breaks.sequence_table;
    table.assign(4, sequence_record{});
    table[0].time_of_day = 6 * 3600;
    const auto used = [&table] {
        return std::count_if(table.begin(), table.end(), [](const sequence_record& s) { return s.time_of_day != 0; });
    };
    ASSERT_NE(program.element_windows_part(), nullptr);
    SpotElementWindowSet& windows = *program.element_windows_part()->windows();
    windows.open_band_copy(0);
    windows.chkincolla(1)->setChecked(true);
    windows.cbincolla(3)->setCurrentIndex(1);  // every hour round the day: 23 copies
    windows.okincolla()->click();
    ProgressWindows& progress = *program.progress();
    ASSERT_TRUE(progress.progresso()->isVisible());
    EXPECT_EQ(used(), 2);  // the first copy, then the window events go through

    bool cancel = false;
    progress.progresso_Close(cancel);
    // No further copy comes (the whole run would take a few turns of the loop).
    EXPECT_FALSE(test::pump_until([&] { return used() > 2; }, 500));
    EXPECT_EQ(used(), 2);
    EXPECT_FALSE(progress.progresso()->isVisible());

    // A copy left alone runs to its end.
    table.assign(4, sequence_record{});
    table[0].time_of_day = 6 * 3600;
    windows.open_band_copy(0);
    windows.okincolla()->click();
    EXPECT_TRUE(test::pump_until([&] { return used() == 24; }));
    EXPECT_TRUE(test::pump_until([&] { return !progress.progresso()->isVisible(); }));
    program.fine_programma();
}

}  // namespace
}  // namespace vorna
