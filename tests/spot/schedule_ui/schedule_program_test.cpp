// The schedule tab in the running spot program against the studio simulator: the breaks of the
// studio's package fill the break list; menu 215 purges exactly the expired customer spots, and the
// purged breaks are saved and reach the studio with the next save-and-send.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/forms/grab.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "platform/zip/zip_archive.h"
#include "remote/records/command_codes.h"
#include "remote/songs/csv_export_window.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_reports_window.h"
#include "spot/schedule_ui/print_periods.h"
#include "spot/schedule_ui/schedule_part_window.h"
#include "spot/schedule_ui/schedule_tab_window.h"
#include "support/qt_test_support.h"
#include "support/spot_demo_program.h"
#include "support/test_support.h"
#include "tools/studiosim/spot_package.h"
#include "tools/studiosim/studio_sim.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

QMessageBox* question() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->isVisible() && box->button(QMessageBox::Yes))
            return box;
    return nullptr;
}

// The breaks of the package with two expired customer spots (one 100 days ago, one a customer spot of
// another kind) and one that expired yesterday, in the first break.
std::string sequences_with_expired_spots(std::string file, std::int32_t today) {
    sequence_record s;
    std::memcpy(&s, file.data() + 4, sizeof s);
    auto spot = [&](int slot, const char* title, std::int32_t last_day, std::uint8_t chrono) {
        playout_element& e = s.slots[slot];
        e = playout_element{};
        e.kind = element_kind::media_file;
        write_field(e.title, title);
        write_field(e.file_name, std::string(title) + ".mp3");
        e.duration = 30;
        e.element_properties.timer_mode = chrono;
        e.validity_rule = {0xFFFFFF, 0x7F, 0xFFF, last_day > 0 ? last_day - 30 : 0, last_day};
    };
    spot(4, "old spot", today - 100, 1);
    spot(5, "yesterday spot", today - 1, 1);
    spot(6, "old news", today - 100, 2);
    spot(7, "second old spot", today - 200, 1);
    std::memcpy(file.data() + 4, &s, sizeof s);
    return file;
}

class ScheduleProgramTest : public test::AppFolderFixture {
protected:
    void TearDown() override {
        sim.reset();
        test::AppFolderFixture::TearDown();
    }
    std::unique_ptr<studiosim::StudioSim> sim;
};

TEST_F(ScheduleProgramTest, PurgeRemovesTheExpiredSpotsAndTheSavedBreaksReachTheStudio) {
    const std::int32_t today = today_day_number();
    auto package = studiosim::spot_package_files(3, 4);
    package["Sequences/Sequences.dat"] =
        sequences_with_expired_spots(package["Sequences/Sequences.dat"], today);
    studiosim::SimOptions so;
    so.package_extras = std::move(package);
    sim = test::start_demo_studio(so);
    SpotProgramOptions o = test::demo_program_options(app(), sim->port());
    SpotSubsystems pages;
    pages.add(std::make_unique<SchedulePart>());
    auto program = std::make_unique<SpotProgram>(std::move(o), std::move(pages));
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(test::pump_until([] { return test::log_mentions("Spot data loaded: 3 customers, 4 breaks"); },
                                 10000));
    SpotMainWindow& w = *program->main_window();
    w.maintab()->setCurrentIndex(0);
    w.maintab_Change();
    ASSERT_EQ(w.list(0)->rows().row_count(), 4);
    EXPECT_EQ(w.list(0)->rows().text(0, 0), "06:00:00");
    EXPECT_EQ(w.list(0)->rows().text(0, 7).toStdString().substr(0, 2), " 7");
    w.form()->resize(1400, 800);
    QApplication::processEvents();
    ASSERT_TRUE(grab_to_png(w.form(), std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_schedule_tab_program.png"));
    w.maintab()->setCurrentIndex(1);
    w.maintab_Change();
    QApplication::processEvents();
    ASSERT_TRUE(grab_to_png(w.form(), std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_contents_tab_program.png"));

    // Menu 215: the month is recorded at once, the question answered Yes.
    program->state().config.settings->spot_purge_month = 0;
    program->state().config.settings->spot_purge_months = 1;
    program->menu()->Win_1_MenuEvent(215);
    EXPECT_EQ(program->state().config.settings->spot_purge_month, civil_from_ole(today).month);
    QMessageBox* box = question();
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
    QApplication::processEvents();
    const sequence_record& s = program->state().breaks.sequence_table[0];
    std::vector<std::string> titles;
    for (int k = 1; k <= 39; ++k)
        if (s.slots[k].kind) titles.push_back(read_field(s.slots[k].title));
    ASSERT_EQ(titles.size(), 5u);
    EXPECT_EQ(titles[3], "yesterday spot");
    EXPECT_EQ(titles[4], "old news");
    EXPECT_TRUE(test::log_mentions("old spot.mp3 - "));  // the item's description names its file
    EXPECT_EQ(program->state().spot.sequences_modified, kModified);

    // Save and send: the breaks file of the zip holds the purged breaks.
    program->save_and_send();
    std::optional<studiosim::ReceivedFrame> offer;
    ASSERT_TRUE(test::pump_until(
        [&] {
            return (offer = sim->wait_for_code(CMD_FILE_OFFER, std::chrono::milliseconds(1))).has_value();
        },
        10000));
    const std::string name = offer->parameters.substr(0, offer->parameters.find(';'));
    std::optional<std::string> zip;
    ASSERT_TRUE(test::pump_until([&] { return (zip = sim->upload(name)).has_value(); }, 10000));
    const std::string zip_path = app() + "received.zip";
    test::write_text(zip_path, *zip);
    ZipReader reader;
    ASSERT_TRUE(reader.open(zip_path));
    ASSERT_TRUE(reader.unpack(app() + "received/").ok);
    std::string found;
    for (const auto& f : std::filesystem::recursive_directory_iterator(app() + "received/"))
        if (f.path().filename() == "Sequences.dat") found = f.path().string();
    ASSERT_FALSE(found.empty());
    const std::string breaks = test::read_text(found);
    ASSERT_GE(breaks.size(), 4 + sizeof(sequence_record));
    sequence_record sent;
    std::memcpy(&sent, breaks.data() + 4, sizeof sent);
    EXPECT_EQ(read_field(sent.slots[4].title), "yesterday spot");
    EXPECT_EQ(sent.slots[6].kind, 0);
    program->finish();
}

// The customer card's report period, the break list's CSV button and its break properties button reach
// their windows in the running program.
TEST_F(ScheduleProgramTest, TheReportPeriodTheCsvButtonAndTheBreakWindowAreReachedFromTheTab) {
    studiosim::SimOptions so;
    so.package_extras = studiosim::spot_package_files(3, 4);
    sim = test::start_demo_studio(so);
    SpotProgramOptions o = test::demo_program_options(app(), sim->port());
    SpotSubsystems pages;
    SchedulePart& schedule = pages.add(std::make_unique<SchedulePart>());
    auto program = std::make_unique<SpotProgram>(std::move(o), std::move(pages));
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(test::pump_until([] { return test::log_mentions("Spot data loaded: 3 customers, 4 breaks"); },
                                 10000));

    PrintPeriods* periods = program->ports().find<PrintPeriods>();
    ASSERT_NE(periods, nullptr);
    std::optional<std::pair<std::int32_t, std::int32_t>> got;
    periods->ask_print_period(45000, 45100, [&](auto days) { got = days; });
    QPushButton* ok = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = w->isVisible() ? w->findChild<QPushButton*>("cmdokstampa") : nullptr) ok = b;
    ASSERT_NE(ok, nullptr);
    ok->click();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->first, 45000);
    EXPECT_EQ(got->second, 45100);

    // Button 8 of the schedule bar opens the column chooser for the break list (list 0).
    SpotMainWindow& w = *program->main_window();
    w.maintab()->setCurrentIndex(0);
    w.maintab_Change();
    ASSERT_GT(w.list(0)->rows().row_count(), 0);
    ScheduleTab* tab = schedule.tab();
    ASSERT_NE(tab, nullptr);
    tab->schedule_command_bar(8);
    ASSERT_NE(program->reports(), nullptr);
    EXPECT_EQ(program->reports()->csv().list(), 0);
    ASSERT_NE(program->reports()->csv().focsvcolonne(), nullptr);
    EXPECT_TRUE(program->reports()->csv().focsvcolonne()->isVisible());

    // Button 6 on a selected break opens the break properties window on it.
    w.list(0)->select_only(0);
    tab->schedule_command_bar(6);
    const auto shown = [](const char* name) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible()) return true;
        return false;
    };
    EXPECT_TRUE(shown("frlistasequenze"));
    EXPECT_GE(program->state().spot.current_break, 0);
    program->finish();
}

}  // namespace
}  // namespace vorna
