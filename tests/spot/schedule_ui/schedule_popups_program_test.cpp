// The schedule's pop-ups in the running spot program, driven as the operator drives them: the edit
// pop-up of a break item starts the break contents' transfer run and opens the item in the outside
// audio editor (a changed file goes to the upload list); the customer card's replace command runs the
// pop-up's replace on the card's object, and an airing of the card is shown on its row of the break
// contents.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>

#include <filesystem>

#include "platform/core/clock.h"
#include "platform/core/messages.h"
#include "platform/forms/controls.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/playlists/playlist_files.h"
#include "remote/records/window_messages.h"
#include "remote/settings/file_choosers.h"
#include "spot/customers/customer_card_window.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/schedule_ui/schedule_part_window.h"
#include "spot/schedule_ui/schedule_tab_window.h"
#include "spot/settings/spot_upload_timers.h"
#include "spot/studiolink/spot_studio_link.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

namespace fs = std::filesystem;

// The file dialog answers with the paths given.
class FakeDialogs final : public ChooserDialogs {
public:
    explicit FakeDialogs(std::vector<std::string>* paths) : paths_(paths) {}
    void open(const ChooserRequest&, std::function<void(const ChooserAnswer&)> done) override {
        ChooserAnswer a;
        a.chosen = !paths_->empty();
        a.paths = *paths_;
        done(a);
    }

private:
    std::vector<std::string>* paths_;
};

class SchedulePopupsProgramTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        test::AppFolderFixture::SetUp();
        SpotProgramOptions o;
        o.app_folder = app();
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        o.chooser_dialogs = [this](QWidget*) { return std::make_unique<FakeDialogs>(&chosen); };
        SpotSubsystems pages;
        pages.add(std::make_unique<SchedulePart>());
        program = std::make_unique<SpotProgram>(std::move(o), std::move(pages));
        ASSERT_TRUE(program->start());
        SpotState& state = program->state();
        const std::int32_t today = today_day_number();
        state.breaks.customer_table.resize(2);
        customer_record& c = state.breaks.customer_table[1];
        write_field(c.name, "Alpha");
        c.slots[1].kind = element_kind::media_file;
        c.slots[1].object_id = 11;
        write_field(c.slots[1].title, "Alpha");
        write_field(c.slots[1].file_name, "alpha.mp3");
        write_field(c.slots[1].second_text, "\\Download\\Spot\\");
        c.slots[1].validity_rule = {0x7FFFFFFF, 0x7F, 0x0FFF, today - 10, today + 10};
        state.breaks.sequence_table.resize(3);
        for (int b = 1; b <= 2; ++b) {
            sequence_record& s = state.breaks.sequence_table[static_cast<std::size_t>(b)];
            s.time_of_day = 3600 * b;
            s.slots[0].validity_rule = {0x7FFFFFFF, 0x7F, 0x0FFF, 0, 0};
            write_field(s.slots[0].element_properties.log_title, b == 1 ? "Morning" : "Noon");
        }
        // Break 2 holds a jingle and then the customer's spot.
        sequence_record& s = state.breaks.sequence_table[2];
        s.slots[1] = c.slots[1];
        write_field(s.slots[1].file_name, "jingle.mp3");
        write_field(s.slots[1].title, "jingle");
        write_field(s.slots[1].second_text, "\\Download\\AudioFiles\\");
        s.slots[1].object_id = 0;
        s.slots[2] = c.slots[1];
        s.slots[2].customer_index = 1;
        test::write_text(app() + "Download/AudioFiles/jingle.mp3", "audio bytes");
        main = program->main_window();
        main->maintab()->setEnabled(true);
        main->form()->resize(1400, 800);
        tab = schedule_tab();
        ASSERT_NE(tab, nullptr);
    }
    void TearDown() override {
        program->finish();
        program.reset();
        fs::remove_all(outside);
        test::AppFolderFixture::TearDown();
    }
    ScheduleTab* schedule_tab() {
        auto* items = program->ports().find<SpotItemPopups>();
        return dynamic_cast<ScheduleTab*>(items);
    }
    void show_contents() {
        main->maintab()->setCurrentIndex(1);
        main->maintab_Change();
    }
    int content_row(std::int32_t b, int slot) {
        const auto& rows = tab->content_rows();
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].break_index == b && rows[r].kind == ScheduleRow::Kind::item && rows[r].slot == slot)
                return static_cast<int>(r);
        return -1;
    }
    void click_edit_button(int index) {
        auto* b = find_control<QToolButton>(tab->edit_popup(), "cmdinserimento", index);
        ASSERT_NE(b, nullptr) << index;
        b->click();
    }
    std::unique_ptr<SpotProgram> program;
    SpotMainWindow* main = nullptr;
    ScheduleTab* tab = nullptr;
    std::vector<std::string> chosen;
    // The editor and the chosen files lie in a folder whose path fits the records' 128-byte fields.
    std::string outside = test::make_short_folder("vsp");
};

TEST_F(SchedulePopupsProgramTest, TheEditPopupStartsTheTransferRunAndTheAudioEditor) {
    // The configured editor writes down what it was given and leaves the file changed.
    const std::string editor = outside + "editor.sh";
    test::write_text(editor, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + app() +
                                 "editor-args.txt\"\ntouch -d '+1 minute' \"$1\"\n");
    fs::permissions(editor, fs::perms::owner_all);
    write_field(program->state().config.settings->audio_editor_path, editor);

    show_contents();
    ListView* list = main->list(1);
    list->select_only(content_row(2, 1));
    tab->open_item_popup(1);
    ASSERT_NE(tab->edit_popup(), nullptr);
    click_edit_button(23);
    const std::string jingle = app() + "Download/AudioFiles/jingle.mp3";
    ASSERT_TRUE(
        test::pump_until([&] { return test::log_mentions("jingle.mp3 was changed, upload kind 4"); }, 10000));
    EXPECT_EQ(test::read_text(app() + "editor-args.txt"), jingle + "\n");

    // 26 sends the selected rows of the break contents: the run starts at once.
    list->select_only(content_row(2, 1));
    tab->open_item_popup(1);
    click_edit_button(26);
    SpotTransferStart* starts = program->ports().find<SpotTransferStart>();
    ASSERT_NE(starts, nullptr);
    // The first tick ran at once: the one selected row was handed on, and the list is free again.
    EXPECT_TRUE(list->selected_rows().empty());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FALSE(starts->transfer_running(SpotTransferTimer::trasferiscicliente));
}

// A minilist chosen for a break counts the length its header gives (the second number), not 0.
TEST_F(SchedulePopupsProgramTest, AMinilistPlacedFromTheInsertPopupTakesTheLengthOfItsHeader) {
    playout_element song{};
    song.kind = element_kind::media_file;
    const std::vector<playout_element> places = {song};
    test::write_bytes(outside + "mix.mpl", playlist_file_bytes("Mix", "", 0, 185, places));
    show_contents();
    ListView* list = main->list(1);
    const auto& rows = tab->content_rows();
    int add_here = -1;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].break_index == 1 && rows[r].kind == ScheduleRow::Kind::add_here)
            add_here = static_cast<int>(r);
    ASSERT_GE(add_here, 0);
    list->select_only(add_here);
    tab->sequence_content_command_bar(10);
    ASSERT_NE(tab->insert_popup(), nullptr);
    chosen = {outside + "mix.mpl"};
    auto* b = find_control<QToolButton>(tab->insert_popup(), "cmdinserimento", kInsertMinilist);
    ASSERT_NE(b, nullptr);
    b->click();
    const playout_element& placed = program->state().breaks.sequence_table[1].slots[1];
    EXPECT_EQ(placed.kind, element_kind::minilist);
    EXPECT_EQ(read_field(placed.file_name), "mix.mpl");
    EXPECT_FLOAT_EQ(placed.duration, 185.0f);
}

TEST_F(SchedulePopupsProgramTest, TheCardsReplaceAndAiringRunOnTheSchedule) {
    SpotState& state = program->state();
    SpotCustomers& customers = *program->customers();
    customers.page().show_customer(1);
    CustomerCardWindow& card = customers.card_window();
    card.tabcartellacliente()->setCurrentIndex(1);
    ListView& objects = *card.listaoggetticliente();
    ASSERT_GE(objects.rows().row_count(), 1);
    objects.select_only(0);
    // 41: the object is replaced by the chosen file, copied into the spot folder, keeping its calendar.
    test::write_text(outside + "new spot.mp3", "new audio");
    chosen = {outside + "new spot.mp3"};
    card.customer_card_command(41);
    const playout_element& e = state.breaks.customer_table[1].slots[1];
    EXPECT_EQ(read_field(e.file_name), "new spot.mp3");
    EXPECT_EQ(read_field(e.second_text), "\\Download\\Spot\\");
    EXPECT_TRUE(fs::exists(app() + "Download/Spot/new spot.mp3"));
    EXPECT_EQ(e.validity_rule.first_day, today_day_number() - 10);
    EXPECT_EQ(read_field(e.title), "Alpha");
    EXPECT_EQ(state.spot.replace_mode, 0);
    EXPECT_EQ(state.spot.customers_modified, kModified);

    // Mode 0 of an airing: the break contents filtered to the airing's band and time, its row selected.
    state.breaks.sequence_table[2].slots[2] = e;
    state.breaks.sequence_table[2].slots[2].customer_index = 1;
    card.tabcartellacliente()->setCurrentIndex(2);
    ListView& airings = *card.listaoraricliente();
    ASSERT_EQ(airings.rows().row_count(), 1);
    airings.select_only(0);
    tab->cbvisualizza_aggiorna();  // as after the data files arrive
    post_message(WM_APP_CUSTOMER_ITEMS_COMMAND, 0, 0);
    ASSERT_TRUE(test::pump_until([&] { return main->current_page() == 1; }));
    ListView* list = main->list(1);
    ASSERT_EQ(list->selected_rows().size(), 1u);
    const ScheduleRow& row = tab->content_rows()[static_cast<std::size_t>(list->selected_row())];
    EXPECT_EQ(row.break_index, 2);
    EXPECT_EQ(row.slot, 2);
    auto* band = find_control<QComboBox>(main->filters(1), "cbvisualizza", 1);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->currentText(), "Noon");
    // Only the airing's break is listed.
    for (const ScheduleRow& r : tab->content_rows()) EXPECT_EQ(r.break_index, 2);
    QApplication::processEvents();
    EXPECT_TRUE(
        grab_to_png(main->form(), std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_airing_in_contents.png"));
}

}  // namespace
}  // namespace vorna
