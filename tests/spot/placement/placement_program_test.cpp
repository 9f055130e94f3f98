// The placement in the running spot program: the schedule tab's calendar button on a break opens the
// validity calendar on its band, and OK with "also every matching item" gives the rule to the band of
// the same name in another break; with two breaks selected, Yes gives the rule to both bands.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include "platform/forms/controls.h"
#include "platform/text/fixed_field.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/placement/placement_part_window.h"
#include "spot/schedule_ui/schedule_part_window.h"
#include "spot/schedule_ui/schedule_tab_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

class PlacementProgramTest : public test::AppFolderFixture {};

TEST_F(PlacementProgramTest, TheBreakListsCalendarButtonEditsTheBandAndItsNamesakes) {
    SpotProgramOptions o;
    o.app_folder = app();
    o.fatal_message = [](const std::string&, const std::string&) {};
    o.font_message = [](const std::string&, const std::string&) {};
    SpotSubsystems pages;
    SchedulePart& schedule = pages.add(std::make_unique<SchedulePart>());
    pages.add(std::make_unique<PlacementPart>());
    auto program = std::make_unique<SpotProgram>(std::move(o), std::move(pages));
    ASSERT_TRUE(program->start());
    ScheduleTab* tab = schedule.tab();
    ASSERT_NE(tab, nullptr);
    BreakTables& breaks = program->state().breaks;
    breaks.sequence_table.assign(3, sequence_record{});
    for (int b = 0; b < 3; ++b) {
        sequence_record& s = breaks.sequence_table[static_cast<std::size_t>(b)];
        s.time_of_day = 8 * 3600 + b * 3600;
        s.slots[0].kind = element_kind::media_file;
        write_field(s.slots[0].title, b == 2 ? "Other" : (b == 0 ? "Morning" : "MORNING"));
        write_field(s.slots[0].element_properties.log_title, "Day");
        s.slots[0].validity_rule = {0xFFFFFF, 0x7F, 0xFFF, 0, 0};
    }
    SpotMainWindow& w = *program->main_window();
    w.maintab()->setCurrentIndex(0);
    tab->refresh_sequence_list();
    ASSERT_EQ(w.list(0)->rows().row_count(), 3);
    w.list(0)->set_selected(0, true);
    tab->schedule_command_bar(5);

    Form* calendar = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<Form*>(top); f && f->name() == "wincalendario" && f->isVisible())
            calendar = f;
    ASSERT_NE(calendar, nullptr);
    auto* month = calendar->control<QCheckBox>("frfascecheckmese", 0);
    ASSERT_NE(month, nullptr);
    month->setChecked(false);  // not in January
    // "This item only": the band alone.
    calendar->control<QCheckBox>("optapplicacalendario", 1)->setChecked(true);
    EXPECT_FALSE(calendar->control<QCheckBox>("optapplicacalendario", 0)->isChecked());
    calendar->control<QPushButton>("calendariook")->click();
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(breaks.sequence_table[0].slots[0].validity_rule.month_mask, 0xFFE);
    EXPECT_EQ(breaks.sequence_table[1].slots[0].validity_rule.month_mask, 0xFFF);
    EXPECT_EQ(program->state().spot.sequences_modified, kModified);
    EXPECT_TRUE(test::log_mentions("Set calendar at 0 "));

    // "Also every matching item", answered Yes: the band of the same name in another letter case too.
    tab->schedule_command_bar(5);
    calendar->control<QCheckBox>("frfascecheckmese", 1)->setChecked(false);  // nor in February
    calendar->control<QCheckBox>("optapplicacalendario", 0)->setChecked(true);
    calendar->control<QPushButton>("calendariook")->click();
    QMessageBox* box = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(top); b && b->isVisible() && b->button(QMessageBox::Yes))
            box = b;
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
    QApplication::processEvents();
    EXPECT_EQ(breaks.sequence_table[0].slots[0].validity_rule.month_mask, 0xFFC);
    EXPECT_EQ(breaks.sequence_table[1].slots[0].validity_rule.month_mask, 0xFFC);
    EXPECT_EQ(breaks.sequence_table[2].slots[0].validity_rule.month_mask, 0xFFF);
    EXPECT_TRUE(test::log_mentions("Set calendar at all 09:00:00 - 0 - Morning"));

    // Two breaks selected: the question, Yes, and both bands take the rule, each with its line.
    w.list(0)->set_selected(2, true);
    ASSERT_EQ(w.list(0)->selected_rows().size(), 2u);
    tab->schedule_command_bar(5);
    ASSERT_TRUE(calendar->isVisible());
    calendar->control<QCheckBox>("frfascecheckmese", 2)->setChecked(false);  // nor in March
    calendar->control<QPushButton>("calendariook")->click();
    box = nullptr;
    test::pump_until([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(top); b && b->isVisible() && b->button(QMessageBox::Yes))
                box = b;
        return box != nullptr;
    });
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->text().indexOf(" 2 "), -1);
    box->button(QMessageBox::Yes)->click();
    QApplication::processEvents();
    EXPECT_EQ(breaks.sequence_table[0].slots[0].validity_rule.month_mask, 0xFF8);
    EXPECT_EQ(breaks.sequence_table[2].slots[0].validity_rule.month_mask, 0xFF8);
    EXPECT_EQ(breaks.sequence_table[1].slots[0].validity_rule.month_mask, 0xFFC) << "not selected";
    EXPECT_TRUE(test::log_mentions("Set calendar at 0 Other - "));
}

}  // namespace
}  // namespace vorna
