// Every command of the running spot program, with all its parts and logged in at the studio simulator,
// reaches a part that is built: each menu command, command button, list pop-up, insert and edit pop-up
// button and customer card command is run once, and the log then names no part "not built yet".
#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <vector>

#include "platform/core/messages.h"
#include "platform/text/fixed_field.h"
#include "remote/records/window_messages.h"
#include "spot/banners/banners_part_window.h"
#include "spot/customers/customer_card_window.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/news/news_part_window.h"
#include "spot/pickers/spot_pickers_part_window.h"
#include "spot/placement/placement_part_window.h"
#include "spot/schedule_ui/schedule_part_window.h"
#include "spot/schedule_ui/schedule_tab_window.h"
#include "spot/support/spot_program_with_pages.h"
#include "support/qt_test_support.h"
#include "support/spot_demo_program.h"
#include "support/test_support.h"
#include "tools/studiosim/spot_package.h"

namespace vorna {
namespace {

// The parts other work builds; their commands may still say so.
class SpotWiringAudit : public test::AppFolderFixture {};

TEST_F(SpotWiringAudit, EveryCommandReachesABuiltPart) {
    studiosim::SimOptions so;
    so.package_extras = studiosim::spot_package_files(3, 4);
    auto sim = test::start_demo_studio(so);
    SpotProgramOptions o = test::demo_program_options(app(), sim->port());
    test::SpotProgramWithPages made = test::make_spot_program_with_pages(std::move(o));
    std::unique_ptr<SpotProgram>& program = made.program;
    SchedulePart& schedule = *made.pages.schedule;
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(test::pump_until([] { return test::log_mentions("Spot data loaded:"); }, 10000));
    SpotMainWindow& w = *program->main_window();
    SpotDataTables& spot = program->state().spot;
    for (int page = 0; page < 5; ++page) {
        w.maintab()->setCurrentIndex(page);
        w.maintab_Change();
        test::pump();
    }
    // The menu, but for the clean-up, the end and the support tools.
    for (int id : {101, 103, 214, 215, 216, 217, 304, 802, 806}) {
        program->menu()->Win_1_MenuEvent(id);
        test::pump();
    }
    // Every command button, on the first item of the first break.
    for (int index = 0; index < 380; ++index) {
        spot.current_customer = 0;
        spot.current_break = 0;
        spot.current_slot = 1;
        w.cmdmain_MouseDown(index, 1, 0, 0, 0);
        w.cmdmain_MouseUp(index, 1, 0, 0, 0);
        test::pump();
    }
    // The lists whose right click asks for a pop-up.
    for (int list : {1, 3, 25}) {
        post_message(WM_APP_LIST_COMMAND, list, 0);
        test::pump();
    }
    ScheduleTab* tab = schedule.tab();
    ASSERT_NE(tab, nullptr);
    const std::vector<int> popup_buttons = {4,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17,
                                            18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29};
    for (int index : popup_buttons) {
        spot.current_customer = 0;
        spot.current_break = 0;
        spot.current_slot = 1;
        tab->cmdinserimento_MouseDown(index, 1);
        test::pump();
    }
    // The customer card: its pages, its commands and the pop-ups on its list.
    CustomerCardWindow* card = program->customers()->built_card_window();
    ASSERT_NE(card, nullptr);
    card->build_customer_card_window();
    card->set_customer(1);
    card->show_customer_card();
    for (int page = 0; page < 3; ++page) {
        card->tabcartellacliente()->setCurrentIndex(page);
        card->tabcartellacliente_Change();
        test::pump();
    }
    for (int code = 40; code <= 59; ++code) {
        spot.current_break = -1;
        spot.current_customer = 1;
        spot.current_slot = 1;
        card->customer_card_command(code);
        test::pump();
    }
    for (int index : popup_buttons) {
        spot.current_break = -1;
        spot.current_customer = 1;
        spot.current_slot = 1;
        tab->run_customer_command(index);
        test::pump();
    }

    std::vector<std::string> unbuilt;
    for (const std::string& line : test::main_log_texts()) {
        if (line.find("is not built yet") != std::string::npos) unbuilt.push_back(line);
    }
    EXPECT_TRUE(unbuilt.empty()) << testing::PrintToString(unbuilt);
    program->finish();
}

}  // namespace
}  // namespace vorna
