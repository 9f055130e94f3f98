// The item pickers in the running spot program, opened from the schedule's insert pop-up: each places
// its element into the current break, where it reads as the element description says; a customer as
// the target is refused before any slot is opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "spot/elements/spot_element_description.h"
#include "spot/main/spot_program_window.h"
#include "spot/pickers/spot_picker_windows_window.h"
#include "spot/pickers/spot_pickers_part_window.h"
#include "spot/schedule_ui/schedule_part_window.h"
#include "spot/schedule_ui/schedule_tab_window.h"
#include "support/test_support.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

class SpotPickersProgramTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        SpotProgramOptions o;
        o.app_folder = app();
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        o.parts.push_back([this](SpotProgram& p) {
            auto part = make_schedule_part(p);
            tab = schedule_tab_of(part.get());
            return part;
        });
        o.parts.push_back([this](SpotProgram& p) {
            auto part = make_pickers_part(p);
            pickers = picker_windows_of(part.get());
            return part;
        });
        program = std::make_unique<SpotProgram>(std::move(o));
        ASSERT_TRUE(program->start());
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(pickers, nullptr);
        BreakTables& b = program->state().breaks;
        b.sequence_table.resize(2);
        b.sequence_table[1].time_of_day = 8 * 3600;
        b.sequence_table[1].slots[0].validity_rule = {0xFFFFFF, 0x7F, 0xFFF, 0, 0};
        b.customer_table.resize(2);
        target(1, 1);
    }
    void TearDown() override {
        if (program) program->finish();
        program.reset();
        AppFolderFixture::TearDown();
    }
    void target(std::int32_t brk, std::int32_t slot) {
        SpotDataTables& s = program->state().spot;
        s.current_customer = brk < 0 ? 1 : -1;
        s.current_break = brk;
        s.current_slot = slot;
        s.replace_mode = 0;
    }
    const playout_element& slot(int k) const { return program->state().breaks.sequence_table[1].slots[k]; }
    std::string described(int k) const { return program->describer()->describe(slot(k), 0).line_text; }
    void confirm(int index) { program->main_window()->cmdmain_MouseDown(index, 1, 0, 0, 0); }

    std::unique_ptr<SpotProgram> program;
    ScheduleTab* tab = nullptr;
    SpotPickerWindows* pickers = nullptr;
};

TEST_F(SpotPickersProgramTest, EachPickerOfTheInsertPopupPlacesItsElementAsTheDescriptionReadsIt) {
    // 14: the event window stays open for the operator; a live stream with its text.
    tab->cmdinserimento_MouseDown(14, 1);
    Form* events = pickers->dimmievento();
    ASSERT_NE(events, nullptr);
    ASSERT_TRUE(events->isVisible());
    auto* kinds = find_control<QComboBox>(events, "scrivievento");
    kinds->setCurrentIndex(kinds->findData(12));
    pickers->scrivievento_Click();
    EXPECT_TRUE(find_control<QLineEdit>(events, "tbeventovornalive")->isVisibleTo(events));
    EXPECT_FALSE(find_control<QComboBox>(events, "cbeventoagenda")->isVisibleTo(events));
    find_control<QLineEdit>(events, "tbeventovornalive")->setText("studio two");
    ASSERT_TRUE(grab_to_png(events, std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_event_picker.png"));
    confirm(190);
    EXPECT_FALSE(events->isVisible());
    EXPECT_EQ(slot(1).kind, element_kind::event);
    EXPECT_EQ(slot(1).sub_type, 12);
    EXPECT_EQ(read_field(slot(1).second_text), "studio two");
    EXPECT_EQ(slot(1).validity_rule.hour_mask, 0x7FFFFFFF);
    EXPECT_NE(described(1).find("VORNA LIVE STREAM"), std::string::npos) << described(1);

    // 11: the hourly announcement is placed at once, without a further choice.
    target(1, 2);
    tab->cmdinserimento_MouseDown(11, 1);
    EXPECT_EQ(slot(2).kind, element_kind::event);
    EXPECT_EQ(slot(2).sub_type, 16);
    EXPECT_EQ(slot(2).duration, 0.0f);
    EXPECT_FALSE(events->isVisible());
    EXPECT_FALSE(described(2).empty());

    // 7: the stream of the URL table, chosen by its name.
    write_field(program->state().media.url_table[7].name, "Radio Two");
    write_field(program->state().media.url_table[7].address, "http://radio.example/two");
    target(1, 3);
    tab->cmdinserimento_MouseDown(7, 1);
    Form* urls = pickers->sceltaurl();
    ASSERT_NE(urls, nullptr);
    auto* names = find_control<QComboBox>(urls, "cbnomeurl");
    ASSERT_EQ(names->count(), 1);
    EXPECT_EQ(names->currentIndex(), -1);
    confirm(191);  // nothing chosen: nothing happens
    EXPECT_EQ(slot(3).kind, 0);
    tab->cmdinserimento_MouseDown(7, 1);
    names->setCurrentIndex(0);
    confirm(191);
    EXPECT_EQ(slot(3).kind, element_kind::stream);
    EXPECT_EQ(slot(3).table_index, 7);
    EXPECT_EQ(read_field(slot(3).file_name), "http://radio.example/two");
    EXPECT_NE(described(3).find("Radio Two"), std::string::npos) << described(3);

    // 5: a random file from a folder of the studio.
    target(1, 4);
    tab->cmdinserimento_MouseDown(5, 1);
    Form* random = pickers->sceltacasuali();
    ASSERT_NE(random, nullptr);
    find_control<QTabWidget>(random, "tbsceltacasuali")->setCurrentIndex(1);
    find_control<QLineEdit>(random, "tbcasualedacartella")->setText("  D:\\Jingles\\  ");
    confirm(165);
    EXPECT_EQ(slot(4).kind, element_kind::random_file);
    EXPECT_EQ(slot(4).sub_type, 13);
    EXPECT_EQ(read_field(slot(4).second_text), "D:\\Jingles\\");
    EXPECT_FALSE(described(4).empty());
    EXPECT_EQ(program->state().spot.sequences_modified, kModified);
}

TEST_F(SpotPickersProgramTest, ACustomerTargetOrAnEmptyFolderLeaveEveryListAsItWas) {
    target(-1, 1);
    program->state().breaks.customer_table[1].slots[1].kind = element_kind::media_file;
    tab->cmdinserimento_MouseDown(14, 1);
    ASSERT_NE(pickers->dimmievento(), nullptr);
    confirm(190);
    EXPECT_EQ(program->state().breaks.customer_table[1].slots[2].kind, 0);
    EXPECT_EQ(program->state().breaks.customer_table[1].slots[1].kind, element_kind::media_file);
    EXPECT_EQ(program->state().spot.customers_modified, 0);

    target(1, 1);
    tab->cmdinserimento_MouseDown(5, 1);
    find_control<QTabWidget>(pickers->sceltacasuali(), "tbsceltacasuali")->setCurrentIndex(1);
    confirm(165);
    EXPECT_EQ(slot(1).kind, 0);
    EXPECT_EQ(program->state().spot.current_break, 1) << "the editors stay on the break";
}

TEST_F(SpotPickersProgramTest, AReplacedEventFillsTheEventWindowWithItsKindTextAndTime) {
    playout_element& old = program->state().breaks.sequence_table[1].slots[1];
    old.kind = element_kind::event;
    old.sub_type = event_code::wait_until_time;
    write_field(old.file_name, "WAIT");
    old.validity_rule.last_day = 3600 + 2 * 60 + 5;
    program->state().spot.replace_mode = 17;
    pickers->open_picker(14);
    Form* events = pickers->dimmievento();
    ASSERT_NE(events, nullptr);
    auto* kinds = find_control<QComboBox>(events, "scrivievento");
    EXPECT_EQ(kinds->currentData().toInt(), event_code::wait_until_time);
    std::vector<std::string> hms;
    for (int i = 0; i < 3; ++i)
        hms.push_back(find_control<QComboBox>(events, "cbdurataevento", i)->currentText().toStdString());
    EXPECT_EQ(hms, (std::vector<std::string>{"01", "02", "05"}));
    EXPECT_TRUE(find_control<QWidget>(events, "frdimmieventodurata")->isVisibleTo(events));
    EXPECT_FALSE(find_control<QLineEdit>(events, "tbeventovornalive")->isVisibleTo(events));
    // Confirmed, the replacement keeps its time of day.
    confirm(190);
    EXPECT_EQ(slot(1).sub_type, event_code::wait_until_time);
    EXPECT_EQ(slot(1).validity_rule.last_day, 3725);
}

}  // namespace
}  // namespace vorna
