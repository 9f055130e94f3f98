// The command bars: dispatch by button number, clicks on any part of a button, the press effect,
// toggle colours and the three inserts read from their windows.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "remote/main/command_bars.h"
#include "remote/main/remote_state.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "remote/playlists/break_lengths.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/property_inheritance.h"
#include "remote/rotation/random_draw.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

using namespace vorna;
using Part = CommandButton::Part;

namespace {

using test::pump;
using test::pump_until;

// Records which window procedure got which number.
class RecordingTargets : public CommandBarTargets {
public:
    // Pairs the name of the called method with its number, in call order, so one comparison shows
    // both who was reached and with what. Entries pile up until a test clears the vector.
    std::vector<std::pair<std::string, int>> calls;
    // Optional hook for tests that need the editor to act or fail. It runs after the call is
    // recorded, so even a hook that throws leaves its entry in calls.
    std::function<void(int)> on_editor;
    void group_command(int n) override { calls.emplace_back("group_command", n); }
    void pulsantiarchiviocanzoni(int n) override { calls.emplace_back("pulsantiarchiviocanzoni", n); }
    void playlist_editor_command(int n) override {
        calls.emplace_back("playlist_editor_command", n);
        if (on_editor) on_editor(n);
    }
    void url_window_buttons(int n) override { calls.emplace_back("url_window_buttons", n); }
    void pulsanticasuali(int n) override { calls.emplace_back("pulsanticasuali", n); }
    void recorder_command(int n) override { calls.emplace_back("recorder_command", n); }
    void random_song_buttons(int n) override { calls.emplace_back("random_song_buttons", n); }
    void speech_window_buttons(int n) override { calls.emplace_back("speech_window_buttons", n); }
    // Both arguments are packed into the one recorded number: the last digit is 9 when item is -1
    // and 0 otherwise. Number 370 with item -1 is recorded as 3709, with item 0 as 3700.
    void remote_search_command(int n, int item) override {
        calls.emplace_back("remote_search_command", n * 10 + (item == -1 ? 9 : 0));
    }
};

// One insert or replace as the port received it. The element is held by value, so a test can still
// read it when the caller's element is gone.
struct Inserted {
    std::string op;
    int list = 0, position = 0;
    playout_element element{};
};

// The element lists, the breaks and the rotation as the inserts see them: what went in, what was asked.
class RecordingInsertPorts final : public ElementListEdits,
                                   public PropertyInheritance,
                                   public BreakLengths,
                                   public RandomDraw {
public:
    std::vector<Inserted> inserted;
    std::string asked_request;
    // The start value is a pair that find_break below cannot lead to (it answers 3 or -1), so
    // finding -9 here means that sequence_duration was not asked.
    std::pair<std::int32_t, std::int32_t> asked_break{-9, -9};

    // The same object stands behind all four ports, so whichever of them an insert uses, its calls
    // end up in the fields above. The ports must not be used after this object is gone.
    ElementInsertPorts ports() { return ElementInsertPorts{*this, *this, *this, this}; }

    void oggetto_inserisci(int l, int p, const playout_element& e) override {
        inserted.push_back({"insert", l, p, e});
    }
    void oggetto_sostituisci(int l, int p, const playout_element& e) override {
        inserted.push_back({"replace", l, p, e});
    }
    void oggetto_cancella(int, int, int) override { ADD_FAILURE() << "an insert removes nothing"; }
    // The volume and the flags show which card's defaults an event took.
    void eredita_proprieta(const element_properties& source, element_properties& target) override {
        // The volume is overwritten but the flags are or-ed in, so flags the event already carried
        // survive the merge and an expected flag value tells both sources apart.
        target.volume = source.volume;
        target.flags |= source.flags;
    }
    // Knows a single break: time 7200 has index 3, any other time gives -1. The fixture for events
    // puts 7200 in row 1 of its table, so passing the row in place of the found index would show.
    std::int32_t find_break(std::int32_t t) const override { return t == 7200 ? 3 : -1; }
    float sequence_duration(std::int32_t index, std::int32_t day) override {
        asked_break = {index, day};
        return 245.0f;
    }
    // Notes the first request code as it stands at the moment of the call, which proves that the
    // codes are filled in before the length is asked. The fraction in 183.7 lets a test tell
    // cutting (183) from rounding (184).
    float genera_casuale(playout_element& e, int mode) override {
        asked_request = read_field(e.code_a1);
        EXPECT_EQ(mode, 2);
        return 183.7f;
    }
    void draw_random_file(const playout_element&, DrawDone) override { ADD_FAILURE() << "the insert does not draw"; }
};

// Puts real CommandBars between a RemoteState and recording ends. A test makes a window, adds
// numbered buttons to it, clicks by number and then reads targets_ for dispatched commands or
// ports_ for inserted elements.
class CommandBarsTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        bars_ = std::make_unique<CommandBars>(state_, targets_);
        // Connected without a chooser, which is the state the test of button 165 without one
        // relies on. RandomFileInsert connects a second time with a chooser.
        bars_->connect_inserts(ports_.ports(), nullptr);
        // Text 128 is the "all" entry that the request fields are compared with;
        // FromTheRequestFields types this same string.
        state_.config.texts.set(128, "(all)");
        // A value that can be recognised later: a new random-file element is expected to carry 3
        // as its play_mode.
        state_.config.settings->random_file_mode = 3;
        state_.lists.current_list = 1;
        state_.lists.insert_position = 4;
        // This is the element at the insert position 4 of list 1, so its date is what a new
        // element there takes over. The whole part 46400 is the day handed to the break length,
        // the fraction .25 must not reach it.
        state_.lists.edit_list[4].item_date = 46400.25;
    }
    void TearDown() override {
        // The windows with their buttons go first, while the bars that were given those buttons
        // still exist; the log folder of the base fixture goes last.
        windows_.clear();
        bars_.reset();
        AppFolderFixture::TearDown();
    }

    // The vector owns the form. The returned pointer stays good when more windows are added,
    // because growing the vector moves the unique_ptrs and not the forms; it ends with TearDown.
    Form* window(const char* name) {
        windows_.push_back(std::make_unique<Form>(name));
        windows_.back()->resize(500, 300);
        return windows_.back().get();
    }
    // Registers the button with the bars as well as creating it, since click() goes by number.
    // Buttons of one window all land on the same spot, which does not matter to calls made by
    // number.
    CommandButton* add(Form* w, int n, const char* caption = "Go") {
        auto* b = new CommandButton(n, w);
        b->set_caption_text(caption);
        place_command_button(b, 10, 10, 80);
        bars_->add_button(b);
        return b;
    }
    // Calls the press and release procedures directly instead of sending mouse events, so it also
    // works on a window that was not shown. Tests that care about real mouse input use QTest on
    // the parts instead.
    void click(int n) {
        bars_->cmdmain_MouseDown(n, 1, 0, 0, 0);
        bars_->cmdmain_MouseUp(n, 1, 0, 0, 0);
    }
    std::string log() const { return test::read_text(debug_log_path()); }

    RemoteState state_;
    RecordingTargets targets_;
    RecordingInsertPorts ports_;
    std::unique_ptr<CommandBars> bars_;
    std::vector<std::unique_ptr<Form>> windows_;
    // These three are short names for the fields in ports_, not copies: clearing inserted_ empties
    // the recorded list itself. They stand after ports_ because they are bound to it.
    std::vector<Inserted>& inserted_ = ports_.inserted;
    std::string& asked_request_ = ports_.asked_request;
    std::pair<std::int32_t, std::int32_t>& asked_break_ = ports_.asked_break;
};

}  // namespace

TEST_F(CommandBarsTest, NumbersGoToTheWindowsThatOwnThem) {
    struct Case {
        int number;
        const char* procedure;  // "" = nobody
    };
    Form* w = window("Win_1");
    // The table takes the first and last number of the ranges and the number just after them,
    // where a wrong bound would show: 45 still goes to group_command, 46 to nobody. The editor has
    // two ranges, 59 to 70 and 140 to 141, with 71 already belonging to the next window.
    for (const Case& c : {Case{42, "group_command"},
                          Case{45, "group_command"},
                          Case{46, ""},
                          Case{50, "pulsantiarchiviocanzoni"},
                          Case{58, "pulsantiarchiviocanzoni"},
                          Case{59, "playlist_editor_command"},
                          Case{70, "playlist_editor_command"},
                          Case{140, "playlist_editor_command"},
                          Case{141, "playlist_editor_command"},
                          Case{142, ""},
                          Case{71, "url_window_buttons"},
                          Case{78, "url_window_buttons"},
                          Case{79, ""},
                          Case{80, "pulsanticasuali"},
                          Case{89, "pulsanticasuali"},
                          Case{90, ""},
                          Case{150, "recorder_command"},
                          Case{157, "recorder_command"},
                          Case{158, ""},
                          Case{160, "random_song_buttons"},
                          Case{161, "random_song_buttons"},
                          Case{162, ""},
                          Case{180, "speech_window_buttons"},
                          Case{182, "speech_window_buttons"},
                          Case{183, ""},
                          Case{370, "remote_search_command"},
                          Case{379, "remote_search_command"},
                          Case{380, ""},
                          Case{0, ""},
                          Case{-5, ""}}) {
        // Emptied in each round, so the size check below counts this click alone.
        targets_.calls.clear();
        // A button is added also for numbers that nobody owns, so an empty call list comes from
        // the number and not from a missing button.
        add(w, c.number);
        click(c.number);
        if (*c.procedure == '\0') {
            EXPECT_TRUE(targets_.calls.empty()) << c.number;
        } else {
            ASSERT_EQ(targets_.calls.size(), 1u) << c.number;
            EXPECT_EQ(targets_.calls[0].first, c.procedure) << c.number;
            // For the remote search the recorder packed the item into the last digit: 370 must
            // come back as 3709, which proves that the bars pass -1 as the item.
            const int expected =
                std::string(c.procedure) == "remote_search_command" ? c.number * 10 + 9 : c.number;
            EXPECT_EQ(targets_.calls[0].second, expected);
        }
    }
    // The table holds none of the insert buttons 165, 190 and 290, so the element lists must be
    // untouched.
    EXPECT_TRUE(inserted_.empty());
}

TEST_F(CommandBarsTest, AClickOnAnyPartIsLoggedPressedAndDispatched) {
    Form* w = window("editascaletta");
    CommandButton* b = add(w, 61, "Save");
    // The caption's tag is part of the log line checked below: "Click 61: " is followed by the
    // caption text, a dash and this tag.
    set_tag(b->caption(), "x");
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // The icon's top edge at rest is the measure of the press effect: 2 pixels lower while
    // pressed, back to this value after the release.
    const int rest = b->part_geometry(Part::icon).top();

    QTest::mousePress(b->icon(), Qt::LeftButton);
    EXPECT_EQ(b->part_geometry(Part::icon).top(), rest + 2);  // pressed
    // The command is dispatched by the press already; the release that follows only lifts the
    // button again.
    ASSERT_EQ(targets_.calls.size(), 1u);
    EXPECT_EQ(targets_.calls[0], std::make_pair(std::string("playlist_editor_command"), 61));
    EXPECT_NE(log().find("Click 61: Save - x"), std::string::npos);
    QTest::mouseRelease(b->icon(), Qt::LeftButton);
    EXPECT_EQ(b->part_geometry(Part::icon).top(), rest);

    // The caption and the face act exactly like the icon.
    for (QWidget* part : {static_cast<QWidget*>(b->caption()), static_cast<QWidget*>(b->face())}) {
        // Compares with the count before the click, because the earlier calls stay in the list.
        // Both waits let the event loop turn, so the test does not depend on how soon the command
        // runs or the button rises.
        const std::size_t before = targets_.calls.size();
        QTest::mouseClick(part, Qt::LeftButton);
        ASSERT_TRUE(pump_until([&] { return targets_.calls.size() == before + 1; }));
        ASSERT_TRUE(pump_until([&] { return b->part_geometry(Part::icon).top() == rest; }));
    }

    // The right button on any part does nothing.
    targets_.calls.clear();
    for (QWidget* part : {static_cast<QWidget*>(b->caption()), static_cast<QWidget*>(b->face()),
                          static_cast<QWidget*>(b->icon()), static_cast<QWidget*>(b->shadow())})
        QTest::mouseClick(part, Qt::RightButton);
    // Gives a command that might arrive late the chance to do so, otherwise the empty list below
    // would prove little.
    pump();
    EXPECT_TRUE(targets_.calls.empty());
    EXPECT_EQ(b->part_geometry(Part::icon).top(), rest);
}

TEST_F(CommandBarsTest, ToggleButtonsShowTheirStateInRed) {
    Form* w = window("editascaletta");
    // Both 140 and 62 go to playlist_editor_command, so the different colouring tested here
    // depends on the button's number and not on its window procedure.
    CommandButton* filter = add(w, 140, "Filter");
    CommandButton* plain = add(w, 62, "New");
    EXPECT_EQ(back_colour(filter->face()), rgb(60, 50, 60));
    EXPECT_EQ(back_colour(filter->shadow()), colour_black);
    EXPECT_EQ(text_colour(filter->caption()), colour_white);
    // The editor toggles the caption tag of the button it serves.
    targets_.on_editor = [&](int n) {
        // Fetches the button by number and flips its state from inside the dispatch, so the first
        // click on 140 turns it on and the second turns it off.
        CommandButton* b = bars_->button(n);
        b->set_toggled(!b->toggled());
    };
    click(140);
    EXPECT_EQ(back_colour(filter->face()), rgb(255, 0, 0));
    EXPECT_EQ(back_colour(filter->icon()), rgb(255, 0, 0));
    EXPECT_EQ(back_colour(filter->caption()), rgb(255, 0, 0));
    click(140);
    EXPECT_EQ(back_colour(filter->face()), rgb(60, 50, 60));
    // Other buttons keep their colours whatever their tag says.
    click(62);
    // The state did change, which makes the unchanged colour on the next line meaningful.
    EXPECT_TRUE(plain->toggled());
    EXPECT_EQ(back_colour(plain->face()), rgb(60, 50, 60));
    // A failing command is logged with its number and the button keeps its look.
    targets_.on_editor = [](int) { throw std::runtime_error("editor failed"); };
    // The exception thrown by the hook must not leave the bars: click() returns normally, and the
    // number and the exception's text are found in the log.
    click(140);
    EXPECT_NE(log().find("Error on cmdmain_Click 140 - "), std::string::npos);
    EXPECT_NE(log().find("editor failed"), std::string::npos);
}

// ---- button 165: random-file chooser ------------------------------------------------------------------

// The chooser as the insert sees it: the values it hands over, and what it was told afterwards.
struct HandingChooser final : RandomFileChooser {
    RandomFileChooserValues values;
    // Keeps the values as handed back, with the hide flag beside them, because an insert may
    // change the values (clearing request fields) before it returns them.
    std::vector<std::pair<RandomFileChooserValues, bool>> confirmed;
    RandomFileChooserValues chooser_values() const override { return values; }
    void chooser_confirmed(const RandomFileChooserValues& v, bool hide) override {
        confirmed.emplace_back(v, hide);
    }
};

// The fixture for button 165 with a chooser behind it. Tests fill values(), click and then compare
// the inserted element and what the chooser was told.
class RandomFileInsert : public CommandBarsTest {
protected:
    void SetUp() override {
        CommandBarsTest::SetUp();
        // Takes the place of the connection made in the base SetUp, which had no chooser; it has
        // to happen before the first click.
        bars_->connect_inserts(ports_.ports(), &chooser_);
        w_ = window("sceltacasuali");
        add(w_, 165, "Insert");
        w_->show();
    }
    RandomFileChooserValues& values() { return chooser_.values; }

    // Belongs to the derived fixture and so is destroyed before the base's members. The bars that
    // point to it are gone by then, because TearDown resets them.
    HandingChooser chooser_;
    Form* w_ = nullptr;
};

TEST_F(RandomFileInsert, FromAFolder) {
    values().tab = 2;
    // The blanks at both ends must go while the closing backslash stays, as second_text below
    // shows.
    values().folder_text = "  C:\\Jingles\\Morning\\ ";
    values().recent_index = 2;
    click(165);
    ASSERT_EQ(inserted_.size(), 1u);
    const Inserted& in = inserted_[0];
    EXPECT_EQ(in.op, "insert");
    EXPECT_EQ(in.list, 1);
    EXPECT_EQ(in.position, 4);
    const playout_element& e = in.element;
    EXPECT_EQ(e.kind, element_kind::random_file);
    // 13 marks an element that draws from a folder; the request fields give 0 in the test further
    // down.
    EXPECT_EQ(e.sub_type, 13);
    EXPECT_EQ(read_field(e.second_text), "C:\\Jingles\\Morning\\");
    // The folder is stored in second_text alone. The file name stays empty, as no particular file
    // has been chosen yet.
    EXPECT_EQ(read_field(e.file_name), "");
    EXPECT_EQ(e.choice_mode, 2);
    EXPECT_EQ(e.table_index, 0);
    EXPECT_EQ(e.item_flags, item_flag::drawn);
    EXPECT_DOUBLE_EQ(e.item_date, 46400.25);  // the expected start of the place it goes to
    // Comes from random_file_mode, set to 3 in SetUp.
    EXPECT_EQ(e.element_properties.play_mode, 3);
    EXPECT_FLOAT_EQ(e.element_properties.volume, 1.0f);
    ASSERT_EQ(chooser_.confirmed.size(), 1u);
    EXPECT_TRUE(chooser_.confirmed[0].second) << "the chooser is told to hide";
}

TEST_F(RandomFileInsert, AnEmptyFolderInsertsNothing) {
    values().tab = 2;
    // Three blanks count as empty, because the text is trimmed before it is tested.
    values().folder_text = "   ";
    click(165);
    EXPECT_TRUE(inserted_.empty());
    // A refused insert still ends the operation: the insert position goes from 4 back to 0.
    EXPECT_EQ(state_.lists.insert_position, 0);
}

TEST_F(RandomFileInsert, FromTheRequestFields) {
    // Entries 2 to 4 become code_a1 to code_a3 and entries 5 to 7 become code_b1 to code_b3. The
    // first two entries are left empty and play no part in these codes.
    values().request_text = {"", "", "JINGLE", "MORNING", "SHORT", "B1", "B2", "B3"};
    values().request_16_index = 3;
    state_.lists.current_list = 0;
    click(165);
    ASSERT_EQ(inserted_.size(), 1u);
    const playout_element& e = inserted_[0].element;
    EXPECT_EQ(inserted_[0].list, 0);
    EXPECT_EQ(e.sub_type, 0);
    EXPECT_EQ(e.codes_moved, 3);
    EXPECT_EQ(read_field(e.code_a1), "JINGLE");
    EXPECT_EQ(read_field(e.code_a2), "MORNING");
    EXPECT_EQ(read_field(e.code_a3), "SHORT");
    EXPECT_EQ(read_field(e.code_b1), "B1");
    EXPECT_EQ(read_field(e.code_b2), "B2");
    EXPECT_EQ(read_field(e.code_b3), "B3");
    // The first code was already in the element when its length was asked for.
    EXPECT_EQ(asked_request_, "JINGLE");
    // The fake answers 183.7; the fraction is cut off, not rounded up to 184, and the same number
    // goes into the end, the original length and the duration.
    EXPECT_FLOAT_EQ(e.cue_points.end, 183);  // whole seconds
    EXPECT_FLOAT_EQ(e.cue_points.original_length, 183);
    EXPECT_FLOAT_EQ(e.duration, 183);
    EXPECT_DOUBLE_EQ(e.item_date, 0.0);  // only the edit list copies the expected start

    // "All" in the first request field clears the second and third, also in what the chooser gets back.
    inserted_.clear();
    // Equal to text 128 from SetUp. The second and third fields still hold MORNING and SHORT, so
    // their empty codes below come from the insert.
    values().request_text[2] = "(all)";
    click(165);
    ASSERT_EQ(inserted_.size(), 1u);
    EXPECT_EQ(read_field(inserted_[0].element.code_a2), "");
    EXPECT_EQ(read_field(inserted_[0].element.code_a3), "");
    ASSERT_EQ(chooser_.confirmed.size(), 2u);
    // Entry 0 belongs to the first click of this test, entry 1 to the click with "(all)". Fields 3
    // and 4 are cleared in it, while field 5, the first of the second group, is untouched.
    const RandomFileChooserValues& back = chooser_.confirmed[1].first;
    EXPECT_EQ(back.request_text[3], "");
    EXPECT_EQ(back.request_text[4], "");
    EXPECT_EQ(back.request_text[5], "B1");
}

TEST_F(RandomFileInsert, ReplaceModeStartsFromTheWorkingCopy) {
    state_.lists.replace_mode = 1;
    // For list 1 the working copy is entry 3. Its play mode 7 and volume 0.5 differ from what a
    // new element gets (3 and 1.0), so the result shows which start was used.
    playout_element& t = state_.lists.element_template[3];
    t.element_properties.play_mode = 7;
    t.element_properties.volume = 0.5f;
    write_field(t.title, "kept");
    values().tab = 2;
    values().folder_text = "D:\\Beds\\";
    click(165);
    ASSERT_EQ(inserted_.size(), 1u);
    EXPECT_EQ(inserted_[0].op, "replace");
    const playout_element& e = inserted_[0].element;
    // The chooser supplies no title, so this text can come only from the working copy.
    EXPECT_EQ(read_field(e.title), "kept");
    EXPECT_EQ(e.element_properties.play_mode, 7);
    EXPECT_FLOAT_EQ(e.element_properties.volume, 0.5f);
}

TEST_F(CommandBarsTest, WithoutAChooserButton165InsertsNothing) {
    Form* w = window("sceltacasuali");
    add(w, 165, "Insert");
    w->show();
    click(165);
    EXPECT_TRUE(inserted_.empty());
    // Without a chooser the click ends without effect, and the window stays open.
    EXPECT_FALSE(w->isHidden());
}

// ---- button 190: event dialog -------------------------------------------------------------------------

class EventInsert : public CommandBarsTest {
protected:
    void SetUp() override {
        CommandBarsTest::SetUp();
        w_ = window("dimmievento");
        events_ = make_control<QComboBox>(w_, "scrivievento");
        events_->setEditable(true);
        // The second argument is the entry's data and becomes the element's sub_type. It differs
        // from the row (row 1 carries 9), so a mix-up of row and data would fail.
        events_->addItem("Output 1", 1);
        events_->addItem("Commercial break", 9);
        events_->addItem("Wait until", 22);
        events_->addItem("Agenda", 15);
        events_->addItem("Picture", 21);
        live_ = make_control<QLineEdit>(w_, "tbeventovornalive");
        breaks_ = make_control<QComboBox>(w_, "sceglisequenza");
        // The data is a row of sequence_table, not a time. The captions differ from the times
        // stored there on purpose of the check: what counts is the table.
        breaks_->addItem("07:00", 0);
        breaks_->addItem("09:00", 1);
        agenda_ = make_control<QComboBox>(w_, "cbeventoagenda");
        agenda_->setEditable(true);
        agenda_->addItem("Meeting", 12);
        frame_ = make_control<QFrame>(w_, "frdimmieventodurata");
        for (int i = 0; i < 3; ++i) {
            // Three editable boxes without entries: 0 for hours, 1 for minutes, 2 for seconds.
            auto* c = make_control_at<QComboBox>(frame_, "cbdurataevento", i);
            c->setEditable(true);
        }
        add(w_, 190, "Insert");
        state_.breaks.sequence_table.resize(4);
        // Row 1 gets a time the fake knows as a break. Row 0 keeps time 0, which names none.
        state_.breaks.sequence_table[1].time_of_day = 7200;
        state_.audio.vornacard[1].default_properties.volume = 0.7f;
        state_.audio.vornacard[1].default_properties.flags = 0x40;
        w_->show();
    }
    // Types the texts into the boxes. They sit inside the frame, yet are found from the window,
    // since the search reaches nested controls.
    void duration(const char* h, const char* m, const char* s) {
        find_control<QComboBox>(w_, "cbdurataevento", 0)->setEditText(h);
        find_control<QComboBox>(w_, "cbdurataevento", 1)->setEditText(m);
        find_control<QComboBox>(w_, "cbdurataevento", 2)->setEditText(s);
    }
    // Needs at least one insert, because back() on an empty vector is undefined. The reference may
    // become invalid with the next insert, so tests call last() again after each click.
    const playout_element& last() const { return inserted_.back().element; }

    Form* w_ = nullptr;
    QComboBox* events_ = nullptr;
    QLineEdit* live_ = nullptr;
    QComboBox* breaks_ = nullptr;
    QComboBox* agenda_ = nullptr;
    QFrame* frame_ = nullptr;
};

TEST_F(EventInsert, AnEventWithoutListEntryIsUnknown) {
    events_->setCurrentIndex(-1);
    events_->setEditText("  my own event ");
    frame_->hide();
    click(190);
    ASSERT_EQ(inserted_.size(), 1u);
    const playout_element& e = last();
    EXPECT_EQ(e.kind, element_kind::event);
    // Typed text without a list entry gets 254 and the trimmed text in capitals as its name.
    EXPECT_EQ(e.sub_type, 254);
    EXPECT_EQ(read_field(e.file_name), "MY OWN EVENT");
    EXPECT_EQ(e.break_time, -1);
    // The duration frame is hidden, so no length is read and the end stays 0.
    EXPECT_FLOAT_EQ(e.cue_points.end, 0);
    EXPECT_FLOAT_EQ(e.element_properties.volume, 1.0f);
    EXPECT_DOUBLE_EQ(e.item_date, 46400.25);
    EXPECT_EQ(e.item_flags, 0u);
    EXPECT_TRUE(w_->isHidden());
}

TEST_F(EventInsert, OutputsMergeTheirCardAndTheDurationFrameGivesTheEnd) {
    events_->setCurrentIndex(0);
    frame_->show();
    duration("1", "2", "3");
    state_.lists.current_list = 0;
    click(190);
    const playout_element& e = last();
    EXPECT_EQ(e.sub_type, 1);
    // Event 1 takes the defaults of card 1: volume 0.7 replaces 1.0 and flag 0x40 is added.
    EXPECT_FLOAT_EQ(e.element_properties.volume, 0.7f);
    EXPECT_EQ(e.element_properties.flags, 0x40u);
    // Elements that go into list 0 are marked as menu_made; the same kind of insert into list 1
    // leaves the flags at 0.
    EXPECT_EQ(e.item_flags, item_flag::menu_made);
    // 1 hour, 2 minutes and 3 seconds are 3600 + 120 + 3 = 3723 seconds.
    EXPECT_FLOAT_EQ(e.cue_points.end, 3723);
    EXPECT_FLOAT_EQ(e.duration, 3723);
    EXPECT_FLOAT_EQ(e.cue_points.original_length, 3723);
}

TEST_F(EventInsert, ABreakTakesItsTimeAndLength) {
    events_->setCurrentIndex(1);
    breaks_->setCurrentIndex(1);
    frame_->hide();
    click(190);
    const playout_element& e = last();
    EXPECT_EQ(e.sub_type, 9);
    // The time is that of sequence_table[1], although the chosen entry is captioned 09:00.
    EXPECT_EQ(e.break_time, 7200);
    EXPECT_FLOAT_EQ(e.cue_points.end, 245);
    // 3 is what find_break returned for 7200, and 46400 is the whole part of the item date
    // 46400.25 that the break takes from its place in the list.
    EXPECT_EQ(asked_break_, std::make_pair(3, 46400));
    // A break at a time that names no break keeps End 0.
    breaks_->setCurrentIndex(0);
    // Set back to the start value so that the check below sees whether the second click asks for a
    // length. Time 0 gives index -1, and then it does not.
    asked_break_ = {-9, -9};
    click(190);
    EXPECT_EQ(last().break_time, 0);
    EXPECT_FLOAT_EQ(last().cue_points.end, 0);
    EXPECT_EQ(asked_break_.first, -9);
}

TEST_F(EventInsert, WaitUntilKeepsItsTimeAndHidesTheDurationFrame) {
    events_->setCurrentIndex(2);
    frame_->show();
    duration("6", "30", "0");
    click(190);
    const playout_element& e = last();
    EXPECT_EQ(e.sub_type, 22);
    // The three boxes are read as a time of day here: 6:30:00 is 23400 seconds, stored in
    // last_day. The end stays 0 although the frame was visible.
    EXPECT_EQ(e.validity_rule.last_day, 6 * 3600 + 30 * 60);
    EXPECT_FLOAT_EQ(e.cue_points.end, 0);
    EXPECT_TRUE(frame_->isHidden());
}

TEST_F(EventInsert, AgendaAndPictureEvents) {
    frame_->hide();
    events_->setCurrentIndex(3);
    agenda_->setCurrentIndex(0);
    click(190);
    EXPECT_EQ(last().table_index, 12);
    // The entry's data 12 goes into the element, and the editable box shows that number instead of
    // the caption afterwards.
    EXPECT_EQ(agenda_->currentText(), QString("12"));

    events_->setCurrentIndex(4);
    live_->setText("C:\\Pictures\\logo.png");
    click(190);
    // The path is split after its last backslash: the folder keeps the backslash, the rest is the
    // file name.
    EXPECT_EQ(read_field(last().second_text), "C:\\Pictures\\");
    EXPECT_EQ(read_field(last().file_name), "logo.png");
}

// Calls insert_event_element with plain values instead of through a window, which lets many event
// types be tried quickly.
TEST(EventInsertModel, SubTypesThatSetTheirOwnFields) {
    RemoteState state;
    state.lists.insert_position = 1;
    RecordingInsertPorts ports;
    // The volume of each of these cards is its own number, so the volume found in the element
    // names the card it was merged from. Event 5 gives 17 and therefore used card 17; a result of
    // 1 is an event that took none of them.
    for (int card : {2, 3, 4, 13, 17, 18})
        state.audio.vornacard[card].default_properties.volume = static_cast<float>(card);
    struct Case {
        int sub;
        float volume;  // after the merge
        // Whether live_text is expected in second_text; for the other events the field must stay
        // empty even though the text was given.
        bool live_in_second;
    };
    for (const Case& c : {Case{2, 2, false}, Case{4, 4, false}, Case{5, 17, false}, Case{18, 18, false},
                          Case{12, 13, true}, Case{19, 1, true}, Case{20, 1, true}, Case{23, 1, true},
                          Case{27, 1, true}, Case{28, 1, false}, Case{14, 1, false}}) {
        EventDialogValues v;
        v.event_name = "EVENT";
        v.event_item = c.sub;
        v.live_text = "rtmp://live";
        ports.inserted.clear();
        insert_event_element(state, v, ports.ports());
        ASSERT_EQ(ports.inserted.size(), 1u) << c.sub;
        EXPECT_EQ(ports.inserted[0].element.sub_type, c.sub);
        EXPECT_FLOAT_EQ(ports.inserted[0].element.element_properties.volume, c.volume) << c.sub;
        EXPECT_EQ(read_field(ports.inserted[0].element.second_text), c.live_in_second ? "rtmp://live" : "") << c.sub;
    }
    // A song announcement plays linked to the next element, unless it replaces one.
    EventDialogValues v;
    v.event_item = 11;
    ports.inserted.clear();
    insert_event_element(state, v, ports.ports());
    EXPECT_EQ(ports.inserted[0].element.element_properties.play_mode, 5);
    // Compared for equality, so no flag besides the link may be set.
    EXPECT_EQ(ports.inserted[0].element.element_properties.flags, property_flag::linked_to_next);
}

TEST(EventInsertModel, ANewEventIsValidEveryDayFromTodayAndNamesNoBreak) {
    RemoteState state;
    state.lists.insert_position = 1;
    RecordingInsertPorts ports;
    EventDialogValues v;
    v.event_name = "REFRAIN";
    v.event_item = 6;
    insert_event_element(state, v, ports.ports());
    ASSERT_EQ(ports.inserted.size(), 1u);
    const validity_rule& rule = ports.inserted[0].element.validity_rule;
    EXPECT_EQ(rule.hour_mask, 0x7FFFFFFF);
    // 127 has the low seven bits set and 4095 the low twelve, so no weekday and no month is left
    // out.
    EXPECT_EQ(rule.day_flags, 127);
    EXPECT_EQ(rule.month_mask, 4095);
    EXPECT_EQ(rule.first_day, today_day_number());
    EXPECT_EQ(ports.inserted[0].element.break_index, -1);
    EXPECT_EQ(ports.inserted[0].element.element_properties.stop_mode, cue_point::end);
}

// ---- button 290: video-site import --------------------------------------------------------------------

TEST_F(CommandBarsTest, VideoSiteImport) {
    Form* w = window("importaplaylistyoutube");
    auto* address = make_control<QLineEdit>(w, "tbimportaplaylistyoutube");
    // Two boxes of one control array, told apart by their index; both start unticked for the first
    // import.
    auto* first = make_control_at<QCheckBox>(w, "chkimportaplaylistyoutube", 0);
    auto* second = make_control_at<QCheckBox>(w, "chkimportaplaylistyoutube", 1);
    add(w, 290, "Import");
    w->show();

    address->setText("   ");
    click(290);
    EXPECT_TRUE(inserted_.empty());
    EXPECT_FALSE(w->isHidden());  // an empty address keeps the window

    address->setText(" https://video.example/watch?v=1 ");
    state_.lists.current_list = 0;
    click(290);
    ASSERT_EQ(inserted_.size(), 1u);
    const playout_element& item = inserted_[0].element;
    EXPECT_EQ(item.kind, element_kind::video_site);
    EXPECT_EQ(read_field(item.file_name), "https://video.example/watch?v=1");
    // With both boxes unticked the address is stored as a video_site element with url_audio 0.
    EXPECT_EQ(item.url_audio, 0);
    EXPECT_EQ(item.item_flags, item_flag::menu_made);
    EXPECT_TRUE(w->isHidden());

    // The first import hid the window, so it is opened again for the second.
    w->show();
    // With both boxes ticked the same address becomes a stream element and url_audio changes from
    // 0 to 255.
    first->setChecked(true);
    second->setChecked(true);
    state_.lists.current_list = 1;
    state_.lists.replace_mode = 1;
    // Values left in the working copy to show what replacing keeps: own_icon stays, while prepared
    // is removed and table index 77 is set to 0.
    state_.lists.element_template[3].item_flags = item_flag::prepared | item_flag::own_icon;
    state_.lists.element_template[3].table_index = 77;
    click(290);
    ASSERT_EQ(inserted_.size(), 2u);
    const playout_element& stream = inserted_[1].element;
    EXPECT_EQ(inserted_[1].op, "replace");
    EXPECT_EQ(stream.kind, element_kind::stream);
    EXPECT_EQ(stream.table_index, 0);
    EXPECT_EQ(stream.url_audio, 255);
    EXPECT_EQ(stream.item_flags, item_flag::own_icon);  // 0x4000 cleared
}

TEST_F(CommandBarsTest, PlacementAndEnablingByNumber) {
    Form* w = window("frmricercaremota");
    CommandButton* b = add(w, 372);
    // Left, top and width are given; the height of 42 is not an argument but comes from the
    // placement itself.
    bars_->place_command_button(372, 200, 40, 90);
    EXPECT_EQ(b->part_geometry(Part::face), QRect(200, 40, 90, 42));
    EXPECT_EQ(tag(b->icon()), "42");
    bars_->enable_command_button(372, 0);
    EXPECT_FALSE(b->icon()->isEnabled());
    bars_->place_command_button(999, 1, 1, 1);  // no such button: nothing
    // button() returns null for an unknown number, so callers have to test the result before using
    // it.
    EXPECT_EQ(bars_->button(999), nullptr);
}
