// Every window of the spot program, logged in to the demo studio on a 1366 x 768 screen, in the default
// fonts and in the largest the fonts window offers: each text fits its control (or is elided with its
// whole text as tooltip where the control keeps its size), nothing covers a text, and every window lies
// within the screen. Screenshots of the main window's pages go to the test's output folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/messages.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "remote/records/window_messages.h"
#include "spot/banners/banners_part_window.h"
#include "spot/customers/customer_card_window.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_globals.h"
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
#include "windows/window_audit.h"

namespace vorna {
namespace {

// The spot program's font table as the fonts window leaves it when the operator gives its list font
// the largest size the font dialog offers (the display font keeps each label's own size).
void write_largest_fonts(const std::string& app) {
    std::array<font_record, kSpotFonts> fonts{};
    spot_default_fonts(fonts);
    const QList<int> sizes = QFontDatabase::standardSizes();
    fonts[1].size = static_cast<float>(*std::max_element(sizes.begin(), sizes.end()));
    test::write_bytes(
        app + "VornaFonts.dat",
        std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(fonts.data()),
                                  reinterpret_cast<const std::uint8_t*>(fonts.data()) + sizeof(fonts)));
}

class SpotWindows : public test::AppFolderFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(SpotWindows, EveryTextFitsAndEveryWindowIsOnTheScreen) {
    const bool largest_fonts = GetParam();
    if (largest_fonts) write_largest_fonts(app());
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
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string shots = test::output_dir() + (largest_fonts ? "largest-" : "default-");
    std::vector<test::Misfit> misfits;
    auto audit = [&](QWidget* window) { test::audit_window(window, screen, misfits); };
    for (int page = 0; page < 5; ++page) {
        w.maintab()->setCurrentIndex(page);
        w.maintab_Change();
        test::pump();
        grab_to_png(w.form(), shots + "main-page" + std::to_string(page + 1) + ".png");
    }
    audit(w.form());
    std::set<QWidget*> audited{w.form()};
    auto audit_shown = [&] {
        std::vector<QPointer<QWidget>> shown;
        for (QWidget* window : test::visible_windows()) shown.emplace_back(window);
        for (const QPointer<QWidget>& window : shown) {
            if (!window || !audited.insert(window).second || !test::audited_window(window)) continue;
            std::cerr << "window " << window->objectName().toStdString() << "\n";
            audit(window);
        }
    };
    // The menu, but for the clean-up, the end and the support tools.
    for (int id : {101, 103, 214, 215, 216, 217, 304, 802, 806}) {
        program->menu()->Win_1_MenuEvent(id);
        test::pump();
    }
    audit_shown();
    // Every command button, on the first item of the first break.
    for (int index = 0; index < 380; ++index) {
        spot.current_customer = 0;
        spot.current_break = 0;
        spot.current_slot = 1;
        w.cmdmain_MouseDown(index, 1, 0, 0, 0);
        w.cmdmain_MouseUp(index, 1, 0, 0, 0);
        test::pump();
    }
    audit_shown();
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
        audit_shown();
    }
    // The customer card: its pages, its commands and the pop-ups on its list.
    CustomerCardWindow* card = program->customers()->built_card_window();
    ASSERT_NE(card, nullptr);
    card->build_customer_card_window();
    card->set_customer(1);
    card->show_customer_card();
    test::pump();
    audit_shown();
    for (int code = 40; code <= 59; ++code) {
        spot.current_break = -1;
        spot.current_customer = 1;
        spot.current_slot = 1;
        card->customer_card_command(code);
        test::pump();
        audit_shown();
    }
    // The windows built on the way but not shown now, as they show when next opened.
    test::audit_hidden_forms(audited, screen, misfits);
    program->finish();
    EXPECT_TRUE(misfits.empty()) << misfits.size() << " misfits:\n" << test::lines_of(misfits);
}

INSTANTIATE_TEST_SUITE_P(Fonts, SpotWindows, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Largest" : "Default"; });

}  // namespace
}  // namespace vorna
