// The schedule tab as the operator meets it, offscreen: the break list with its filters and header
// sort, a spot dragged onto a full break, items inserted, replaced and removed through the pop-ups
// and the command bar with the records and the contents list in step, the print period, and the
// screenshots of both pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <array>

#include "platform/forms/controls.h"
#include "platform/forms/grab.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/operator_messages.h"
#include "spot/main/settings_saving.h"
#include "spot/main/spot_main_window.h"
#include "spot/schedule_ui/schedule_tab_window.h"
#include "spot/settings/remote_search_hits.h"
#include "spot/settings/spot_upload_timers.h"
// A record field is named like the Qt keyword macro.
#undef slots

#include "tests/spot/schedule_ui/schedule_fixture.h"

namespace vorna {
namespace {

// The file dialog answers with the paths given.
class FakeDialogs final : public ChooserDialogs {
public:
    void open(const ChooserRequest& r, std::function<void(const ChooserAnswer&)> done) override {
        requests.push_back(r);
        ChooserAnswer a;
        a.chosen = !paths.empty();
        a.paths = paths;
        done(a);
    }
    std::vector<std::string> paths;
    std::vector<ChooserRequest> requests;
};

// The tab's messages, settings, transfers, audio editor and remote search hits are the test's own.
class ScheduleTabTest : public test::ScheduleFixture,
                        public OperatorMessages,
                        public SettingsSaving,
                        public SpotTransferStart,
                        public AudioEditing,
                        public RemoteSearchHits {
protected:
    ScheduleTabTest()
        : window(
              "Spot", [](bool& cancel) { cancel = true; }, [] {}) {
        texts.set(730, "Breaks");
        texts.set(548, "Contents");
        texts.set(512, "T512");
        window.crea_finestra_principale(texts);
        window.show_connected_state();
        window.form()->resize(1400, 800);
    }

    ScheduleTab& tab() {
        if (!tab_) {
            editor.buttons = [this](const std::string& q, const std::string&, std::function<void(int)> then) {
                asked.push_back(q);
                then(answer);
            };
            editor.upload = [this](const std::string& folder, const std::string& file, int kind) {
                uploads.push_back(folder + file + ":" + std::to_string(kind));
            };
            tab_ =
                std::make_unique<ScheduleTab>(window, breaks, spot, settings, texts, schedule(),
                                              ScheduleEditorParts{editor, *this}, app(), nullptr, &dialogs);
            ScheduleTabParts parts;
            parts.settings = this;
            parts.transfers = this;
            parts.audio_editor = this;
            parts.search_hits = this;
            parts.uploads = &editor;
            tab_->join(parts);
        }
        return *tab_;
    }

    void show_message(const std::string&, const std::string& text, int) override { messages.push_back(text); }
    void report_wrong_file_version(const std::string&, float) override {}
    void salvaconfigurazione() override { ++settings_saved; }
    void start_transfer(SpotTransferTimer timer, const std::string& tag) override {
        transfers.push_back((timer == SpotTransferTimer::trasferiscicliente ? "customer " : "breaks ") + tag);
    }
    bool transfer_running(SpotTransferTimer) const override { return false; }
    bool edit_in_audio_editor(const playout_element& e) override {
        edited.push_back(read_field(e.title));
        return true;
    }
    ListView* remote_search_hit_list() const override { return nullptr; }
    void insert_remote_search_hits() override {
        hits_dropped.push_back({spot.current_customer, spot.current_break, spot.current_slot});
    }

    void show_page(int page) {
        tab();
        window.maintab()->setCurrentIndex(page);
        window.maintab_Change();
        QApplication::processEvents();
    }

    // The first row of list 1 that shows break b's slot (0 its header).
    int content_row(std::int32_t b, int slot, ScheduleRow::Kind kind = ScheduleRow::Kind::item) {
        const auto& rows = tab().content_rows();
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].break_index == b && rows[r].kind == kind &&
                (kind != ScheduleRow::Kind::item || rows[r].slot == slot))
                return static_cast<int>(r);
        return -1;
    }

    void mouse(QWidget* viewport, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, viewport->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }

    // Drags the selected rows of list 1 from one row onto another with the mouse.
    void drag_rows(int from_row, int to_row) {
        ListView* list = tab().content_list();
        const QRect from = list->visualRect(list->rows().index(from_row, 1));
        const QRect to = list->visualRect(list->rows().index(to_row, 1));
        QWidget* vp = list->viewport();
        mouse(vp, QEvent::MouseButtonPress, from.center(), Qt::LeftButton);
        mouse(vp, QEvent::MouseMove, from.center() + QPoint(0, 30), Qt::LeftButton);
        mouse(vp, QEvent::MouseMove, to.center(), Qt::LeftButton);
        mouse(vp, QEvent::MouseButtonRelease, to.center(), Qt::NoButton);
        QApplication::processEvents();
    }

    void click_popup_button(QWidget* popup, int index) {
        auto* b = find_control<QToolButton>(popup, "cmdinserimento", index);
        ASSERT_NE(b, nullptr) << index;
        b->click();
        QApplication::processEvents();
    }

    std::string screenshot(const std::string& name) {
        return std::string(VORNA_TEST_OUTPUT_DIR) + "/" + name + ".png";
    }

    SpotMainWindow window;
    settings_record settings{};
    FakeDialogs dialogs;
    test::EditorFakes editor;  // the edits' questions and upload list; the messages are the test's own
    std::vector<std::string> asked, uploads, messages, transfers, edited;
    std::vector<std::array<std::int32_t, 3>> hits_dropped;  // customer, break, slot at the insert
    int answer = 11;
    int settings_saved = 0;
    std::unique_ptr<ScheduleTab> tab_;
};

TEST_F(ScheduleTabTest, BreakListShowsFiltersAndSortsTheBreaks) {
    fill(0, {"a", "b", "c", "d", "e"});
    brk(0).slots[4].validity_rule.last_day = today - 1;
    brk(0).slots[5].validity_rule.day_flags = 0;
    brk(1).disabled = 1;
    show_page(0);
    ListView* list = tab().break_list();
    ASSERT_EQ(list, window.list(0));
    ASSERT_EQ(list->rows().row_count(), 3);
    EXPECT_EQ(list->rows().text(0, 0), "08:00:00");
    EXPECT_EQ(list->rows().text(0, 7), " 5   (3)");
    EXPECT_EQ(list->rows().icon(1), kDisabledBreakIcon);
    EXPECT_EQ(window.maintab()->tabText(0), "Breaks (3)");
    EXPECT_EQ(window.form()->windowTitle().toStdString().substr(0, 12), " - T155 08:0");
    ASSERT_TRUE(grab_to_png(window.form(), screenshot("spot_schedule_tab")));

    // Choosing a band restricts both time combos and the rows; the view-all button lights up.
    auto* bands = find_control<QComboBox>(window.filters(0), "cbvisualizza", 0);
    auto* times1 = find_control<QComboBox>(window.filters(1), "cblistaorari", 1);
    ASSERT_NE(bands, nullptr);
    bands->setCurrentIndex(bands->findText("Noon"));
    tab().cbvisualizza_Click(0);
    EXPECT_EQ(list->rows().row_count(), 1);
    EXPECT_EQ(times1->count(), 2);  // "all" and 12:00:00
    EXPECT_EQ(tag(window.command_button(9)->caption()), "1");
    // The breaks the filter hides get their expected durations on the next turn of the event loop.
    fill(1, {"x", "y"});
    brk(1).expected_duration = -1;
    tab().refresh_sequence_list();
    EXPECT_FLOAT_EQ(brk(1).expected_duration, -1);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(brk(1).expected_duration, 60);
    tab().schedule_command_bar(9);  // view all
    EXPECT_EQ(list->rows().row_count(), 3);

    // Validity filter 1 hides the disabled break, 2 shows only it.
    auto* states = find_control<QComboBox>(window.filters(0), "cbelencooggetti", 0);
    states->setCurrentIndex(1);
    tab().cbelencooggetti_Click(0);
    EXPECT_EQ(list->rows().row_count(), 2);
    states->setCurrentIndex(2);
    tab().cbelencooggetti_Click(0);
    ASSERT_EQ(list->rows().row_count(), 1);
    EXPECT_EQ(list->rows().text(0, 0), "10:00:00");
    states->setCurrentIndex(0);
    tab().cbelencooggetti_Click(0);

    // The show-grid setting reaches the lists.
    settings.remote_list_grid_lines = 1;
    tab().apply_grid_lines();
    EXPECT_TRUE(static_cast<ListDelegate*>(list->itemDelegate())->grid());
    EXPECT_TRUE(static_cast<ListDelegate*>(window.list(2)->itemDelegate())->grid());

    // Two clicks on a header reverse the order.
    tab().playlistview_ColumnClick(0, 1);
    EXPECT_EQ(list->rows().text(0, 0), "08:00:00");
    tab().playlistview_ColumnClick(0, 1);
    EXPECT_EQ(list->rows().text(0, 0), "12:00:00");

    // A double click over the time column opens the contents of that break time.
    list->select_only(0);
    tab().playlistview_DblClick(0, list->column_left_px(0) + 5);
    EXPECT_EQ(window.maintab()->currentIndex(), 1);
    EXPECT_EQ(times1->currentText(), list->rows().text(0, 0));
    window.maintab()->setCurrentIndex(0);

    // A refresh keeps the single selected break selected.
    list->select_only(1);
    const std::string kept = list->rows().text(1, 0).toStdString();
    tab().refresh_sequence_list();
    EXPECT_EQ(list->rows().text(list->selected_row(), 0).toStdString(), kept);
}

// A window that writes a break through the schedule while the break list is shown: the row of that
// break shows the new items and duration at once, as a refresh of the list would make it.
TEST_F(ScheduleTabTest, AWriteThroughTheScheduleIsInTheShownRowsAtOnce) {
    fill(0, {"a", "b"});
    show_page(0);
    ListView* list = tab().break_list();
    ASSERT_EQ(list->rows().row_count(), 3);
    EXPECT_EQ(list->rows().text(0, 7), " 2   (2)");
    const QString before = list->rows().text(0, 6);

    ASSERT_TRUE(schedule().put_break_item(0, 3, item("c", 45)));
    EXPECT_EQ(spot.sequences_modified, kModified);
    EXPECT_FLOAT_EQ(brk(0).expected_duration, 105);
    EXPECT_EQ(list->rows().text(0, 7), " 3   (3)");
    const QString after = list->rows().text(0, 6);
    EXPECT_NE(after, before);
    QApplication::processEvents();  // the one repaint of the views
    tab().refresh_sequence_list();
    EXPECT_EQ(list->rows().text(0, 6), after);
    EXPECT_FALSE(schedule().put_break_item(0, 40, item("d", 1))) << "no slot 40";
    EXPECT_FALSE(schedule().put_break_item(9, 1, item("d", 1))) << "no break 9";
}

TEST_F(ScheduleTabTest, NewAndDeleteBreaksFromTheCommandBar) {
    texts.set(109, "New band");
    show_page(0);
    ListView* list = tab().break_list();
    // New with the band filter on "all": the band of language text 109, a row without a time.
    std::vector<std::int32_t> opened;
    tab().schedule_command_bar(0);
    EXPECT_EQ(read_field(brk(3).slots[0].element_properties.log_title), "New band");
    EXPECT_EQ(spot.current_break, 3);
    ASSERT_EQ(list->rows().row_count(), 4);
    EXPECT_EQ(list->rows().text(list->selected_row(), 0), "");
    EXPECT_EQ(list->rows().text(list->selected_row(), 1), "New band");
    // The table grows by 20 free records when none is free; a band chosen names the new break.
    auto* bands = find_control<QComboBox>(window.filters(0), "cbvisualizza", 0);
    bands->setCurrentIndex(bands->findText("Noon"));
    brk(3).time_of_day = 14 * 3600;
    tab().schedule_command_bar(0);
    EXPECT_EQ(breaks.sequence_table.size(), 24u);
    EXPECT_EQ(read_field(brk(4).slots[0].element_properties.log_title), "Noon");
    brk(4).time_of_day = 0;
    tab().schedule_command_bar(9);
    ASSERT_EQ(list->rows().row_count(), 4);

    // Delete three breaks: yes to all at the first question asks once.
    list->clear_selected();
    for (int r = 0; r < 3; ++r) list->set_selected(r, true);
    answer = 12;
    tab().schedule_command_bar(2);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(list->rows().row_count(), 1);
    EXPECT_EQ(brk(0).time_of_day, 0);
    EXPECT_EQ(bands->findText("Morning"), -1) << "a band whose last break went leaves the combos";
    // No row selected: the message and nothing else.
    list->clear_selected();
    tab().schedule_command_bar(2);
    EXPECT_EQ(messages.back(), "T512!");
}

TEST_F(ScheduleTabTest, SpotDraggedOntoAFullBreakLeavesBothBreaks) {
    fill(0, {"a", "b", "c"});
    std::vector<std::string> full;
    for (int k = 1; k <= 39; ++k) full.push_back("f" + std::to_string(k));
    fill(1, full);
    show_page(1);
    const auto before0 = titles(0), before1 = titles(1);
    ListView* list = tab().content_list();
    const int from = content_row(0, 2), to = content_row(1, 3);
    ASSERT_GE(from, 0);
    list->select_only(from);
    drag_rows(from, to);
    EXPECT_EQ(tab().drag_source_list(), -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the drag pointer is gone";
    EXPECT_EQ(titles(0), before0);
    EXPECT_EQ(titles(1), before1);
    EXPECT_EQ(informations, std::vector<std::string>{"T626"});

    // Onto a break with room: the spot goes in front of the target row and leaves its source packed.
    brk(1).slots[39] = spot.element_template[0];
    informations.clear();
    tab().refresh_sequence_content_list();
    const int from2 = content_row(0, 2), to2 = content_row(1, 3);
    list->select_only(from2);
    drag_rows(from2, to2);
    EXPECT_EQ(titles(0), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(titles(1)[2], "b");
    EXPECT_EQ(titles(1)[3], "f3");
    EXPECT_EQ(titles(1).size(), 39u);
    EXPECT_EQ(list->rows().text(content_row(1, 3), 1).toStdString(), std::string(12, ' ') + "b");
}

TEST_F(ScheduleTabTest, InsertReplaceAndRemoveKeepRecordsAndListInStep) {
    fill(0, {"a", "b"});
    show_page(1);
    ListView* list = tab().content_list();
    // Add on the add-here row: the insert pop-up, button 0, two files from the dialog.
    list->select_only(content_row(0, 0, ScheduleRow::Kind::add_here));
    tab().sequence_content_command_bar(10);
    ASSERT_NE(tab().insert_popup(), nullptr);
    EXPECT_TRUE(tab().insert_popup()->isVisible());
    ASSERT_TRUE(grab_to_png(tab().insert_popup(), screenshot("spot_schedule_insert_popup")));
    dialogs.paths = {"/media/one.mp3", "/media/two.mp3"};
    click_popup_button(tab().insert_popup(), 0);
    EXPECT_FALSE(tab().insert_popup()->isVisible());
    EXPECT_EQ(read_field(brk(0).slots[3].file_name), "one.mp3");
    EXPECT_EQ(read_field(brk(0).slots[4].file_name), "two.mp3");
    EXPECT_EQ(uploads, (std::vector<std::string>{"/media/one.mp3:4", "/media/two.mp3:4"}));
    EXPECT_EQ(spot.sequences_modified, kModified);
    EXPECT_EQ(list->rows().text(content_row(0, 4), 1).toStdString(), std::string(12, ' ') + "two.mp3");
    EXPECT_EQ(content_row(0, 0, ScheduleRow::Kind::add_here), content_row(0, 4) + 1);

    // Replace through the edit pop-up: the item of slot 1 becomes the chosen file, with its calendar.
    brk(0).slots[1].validity_rule.first_day = today - 40;
    tab().refresh_sequence_content_list();
    list->select_only(content_row(0, 1));
    tab().open_item_popup(1);
    ASSERT_NE(tab().edit_popup(), nullptr);
    EXPECT_TRUE(tab().edit_popup()->isVisible());
    ASSERT_TRUE(grab_to_png(tab().edit_popup(), screenshot("spot_schedule_edit_popup")));
    dialogs.paths = {"/media/new.mp3"};
    click_popup_button(tab().edit_popup(), 17);
    EXPECT_EQ(read_field(brk(0).slots[1].file_name), "new.mp3");
    EXPECT_EQ(brk(0).slots[1].validity_rule.first_day, today - 40);
    EXPECT_EQ(read_field(brk(0).slots[2].title), "b");
    EXPECT_EQ(spot.replace_mode, 0);
    EXPECT_EQ(list->rows().text(content_row(0, 1), 1).toStdString(), std::string(12, ' ') + "new.mp3");

    // Remove two rows with the bar's remove (asks; yes to all at the first question).
    list->clear_selected();
    list->set_selected(content_row(0, 1), true);
    list->set_selected(content_row(0, 3), true);
    answer = 12;
    tab().sequence_content_command_bar(12);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(titles(0), (std::vector<std::string>{"b", ""}));
    EXPECT_EQ(read_field(brk(0).slots[2].file_name), "two.mp3");
    EXPECT_EQ(content_row(0, 3), -1);
    EXPECT_EQ(content_row(0, 0, ScheduleRow::Kind::add_here), content_row(0, 2) + 1);
    // The clipboard holds the removed items in list order: paste them back at slot 1.
    list->select_only(content_row(0, 1));
    tab().cmdinserimento_MouseDown(20, 1);
    EXPECT_EQ(read_field(brk(0).slots[1].file_name), "new.mp3");
    EXPECT_EQ(read_field(brk(0).slots[2].file_name), "one.mp3");
    EXPECT_EQ(read_field(brk(0).slots[3].title), "b");
    ASSERT_TRUE(grab_to_png(window.form(), screenshot("spot_schedule_contents")));
}

// The edit pop-up's audio editor and transfer buttons act on the item the pop-up was opened for: the
// break contents' rows, or the customer card's when a customer and no break is current.
TEST_F(ScheduleTabTest, EditPopupRunsTheAudioEditorAndTheTransfersOfItsList) {
    fill(0, {"a", "b"});
    show_page(1);
    ListView* list = tab().content_list();
    list->select_only(content_row(0, 2));
    tab().open_item_popup(1);
    ASSERT_NE(tab().edit_popup(), nullptr);
    click_popup_button(tab().edit_popup(), 23);
    EXPECT_FALSE(tab().edit_popup()->isVisible());
    tab().open_item_popup(1);
    click_popup_button(tab().edit_popup(), 25);
    tab().open_item_popup(1);
    click_popup_button(tab().edit_popup(), 26);
    EXPECT_EQ(edited, std::vector<std::string>{"b"});
    EXPECT_EQ(transfers, (std::vector<std::string>{"breaks 25", "breaks 26"}));

    breaks.customer_table.resize(2);
    breaks.customer_table[1].slots[1] = item("customer spot");
    spot.current_customer = 1;
    spot.current_break = -1;
    spot.current_slot = 1;
    tab().cmdinserimento_MouseDown(26, 1);
    tab().cmdinserimento_MouseDown(23, 1);
    EXPECT_EQ(transfers.back(), "customer 26");
    EXPECT_EQ(edited.back(), "customer spot");
    // A free slot has no file to edit.
    spot.current_slot = 2;
    tab().cmdinserimento_MouseDown(23, 1);
    EXPECT_EQ(edited.size(), 2u);
}

// Hits dragged out of the remote search window's list are inserted in front of the contents row they
// are dropped on: on the release over the list, or on the next press there while the drag is pending.
TEST_F(ScheduleTabTest, RemoteSearchHitsDropInFrontOfTheTargetRow) {
    fill(0, {"a", "b", "c"});
    fill(1, {"d"});
    window.form()->show();
    show_page(1);
    ListView results;
    results.set_columns({{"File", 2000}});
    results.rows().append_rows({ListRow{{"hit.mp3"}}});
    results.resize(300, 200);
    results.show();
    tab().adopt_search_list(&results);
    ListView* list = tab().content_list();

    // No hit selected: the drop does nothing.
    emit results.begin_drag();
    EXPECT_EQ(tab().drag_source_list(), 6);
    const QPoint on_c = list->visualRect(list->rows().index(content_row(0, 3), 1)).center();
    tab().playlistview_MouseDown(1, 1, on_c.x(), on_c.y());
    EXPECT_TRUE(hits_dropped.empty());
    EXPECT_EQ(tab().drag_source_list(), -1);

    // The release over break 0's third item.
    results.select_all_rows();
    emit results.begin_drag();
    const QPoint global = list->viewport()->mapToGlobal(on_c);
    const QPoint in_results = results.viewport()->mapFromGlobal(global);
    emit results.mouse_up(1, 0, in_results.x(), in_results.y());
    ASSERT_EQ(hits_dropped.size(), 1u);
    EXPECT_EQ(hits_dropped[0], (std::array<std::int32_t, 3>{0, 0, 3}));
    EXPECT_EQ(tab().drag_source_list(), -1);

    // A release outside the contents list keeps the drag; the press on break 1's header row drops
    // the hits at that break's first slot.
    emit results.begin_drag();
    emit results.mouse_up(1, 0, 5, 5);
    EXPECT_EQ(tab().drag_source_list(), 6);
    const QPoint on_header =
        list->visualRect(list->rows().index(content_row(1, 0, ScheduleRow::Kind::header), 1)).center();
    mouse(list->viewport(), QEvent::MouseButtonPress, on_header, Qt::LeftButton);
    mouse(list->viewport(), QEvent::MouseButtonRelease, on_header, Qt::NoButton);
    ASSERT_EQ(hits_dropped.size(), 2u);
    EXPECT_EQ(hits_dropped[1], (std::array<std::int32_t, 3>{0, 1, 1}));
    EXPECT_EQ(tab().drag_source_list(), -1);
}

TEST_F(ScheduleTabTest, SearchIgnoresLetterCase) {
    fill(0, {"Acme Cars", "Bakery"});
    show_page(1);
    auto* search = find_control<QLineEdit>(window.filters(1), "tbricercaoggetto");
    ASSERT_NE(search, nullptr);
    search->setText("acme");
    tab().tbricercaoggetto_KeyPress(13);
    ASSERT_EQ(tab().content_list()->rows().row_count(), 3);  // header, the item, add-here
    EXPECT_EQ(tab().content_rows()[1].slot, 1);
    EXPECT_EQ(tag(window.command_button(17)->caption()), "1") << "the view-all button shows a filter is set";
    search->clear();
    tab().tbricercaoggetto_KeyPress(13);  // an empty search clears the filters
    EXPECT_EQ(tab().content_list()->rows().row_count(), 8);
}

TEST_F(ScheduleTabTest, TheBreakTimeStepperWrapsAndNeverChoosesAll) {
    show_page(1);
    auto* times = find_control<QComboBox>(window.filters(1), "cblistaorari", 1);
    ASSERT_EQ(times->count(), 4);  // "all" and three times
    times->setCurrentIndex(1);
    tab().scorrioggetti_Click(4, true);  // down from the first time wraps to the last
    EXPECT_EQ(times->currentIndex(), 3);
    EXPECT_EQ(tab().content_rows().front().break_index, 2);
    tab().scorrioggetti_Click(4, false);  // up past the last wraps to the first
    EXPECT_EQ(times->currentIndex(), 1);
    ASSERT_EQ(tab().content_list()->rows().row_count(), 2);  // one break: its header and add-here row
    EXPECT_EQ(tab().content_rows().front().break_index, 0);
}

TEST_F(ScheduleTabTest, PrintPeriodHandsBackTwoDaysOrNone) {
    tab();
    std::optional<PrintPeriod> got;
    bool called = false;
    tab().periododistampa(45000, 45100, [&](std::optional<PrintPeriod> p) {
        called = true;
        got = p;
    });
    ASSERT_NE(tab().print_period_window(), nullptr);
    EXPECT_TRUE(tab().print_period_window()->isVisible());
    ASSERT_TRUE(grab_to_png(tab().print_period_window(), screenshot("spot_print_period")));
    tab().cmdokstampa_Click();
    ASSERT_TRUE(called);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->first_day, 45000);
    EXPECT_EQ(got->last_day, 45100);
    // Closed with the close box: none.
    called = false;
    tab().periododistampa(45000, 70000, [&](std::optional<PrintPeriod> p) {
        called = true;
        got = p;
    });
    tab().print_period_window()->close();
    EXPECT_TRUE(called);
    EXPECT_FALSE(got.has_value());
    EXPECT_TRUE(tab().print_period_window()->isHidden());

    // The date picker on an every-year date writes it back in the every-year form.
    std::int32_t chosen = 0;
    tab().show_date_picker(ole_day_from_civil(2000, 3, 5), [&](std::int32_t d) { chosen = d; });
    ASSERT_TRUE(grab_to_png(tab().date_picker(), screenshot("spot_date_picker")));
    tab().okvisualizzadata_Click();
    EXPECT_EQ(chosen, ole_day_from_civil(2000, 3, 5));
}

TEST_F(ScheduleTabTest, PurgeRecordsTheMonthAndAsks) {
    fill(0, {"old", "keep"});
    brk(0).slots[1].element_properties.timer_mode = 1;
    brk(0).slots[1].validity_rule.last_day = today - 90;
    tab();
    EXPECT_FALSE(tab().purge_due()) << "no month recorded yet counts as this month";
    settings.spot_purge_month = 5;
    EXPECT_TRUE(tab().purge_due());
    tab().purge_expired_spots();  // the default question answers yes
    EXPECT_EQ(settings.spot_purge_month, 6);
    EXPECT_EQ(settings_saved, 1);
    EXPECT_FALSE(tab().purge_due());
    EXPECT_EQ(titles(0), std::vector<std::string>{"keep"});
    EXPECT_EQ(messages, std::vector<std::string>{"1 T1233"});
}

}  // namespace
}  // namespace vorna
