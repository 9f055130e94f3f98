// The spot program's main window, menu, command bars, pickers, questions and local data clean-up as
// the operator meets them: five pages, the menu's connected-only commands enabled only once the studio
// link shows the connected state, a press on a command button reaching its page's procedure, a
// question answered by a button, and placed elements in the break they were picked for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <array>
#include <filesystem>
#include <fstream>

#include "platform/core/clock.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/menu_syntax.h"
#include "remote/settings/allerta_window.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/question_dialog_window.h"
#include "spot/main/spot_commands.h"
#include "spot/main/spot_local_data.h"
#include "spot/main/spot_menu.h"
#include "spot/main/spot_program_window.h"
#include "spot/schedule/break_schedule.h"
#include "spot/main/spot_question_window.h"
#include "spot/studiolink/spot_studio_link.h"
#include "support/test_support.h"
#include "tests/spot/main/spot_program_fixture.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

namespace fs = std::filesystem;

// The cases sit at the edges of the index ranges, where a wrong limit would show: 9 and 10 change
// owner, 17 is the last of its range and 18 belongs to nobody, and 379 is followed by an unowned
// 380.
TEST(SpotCommandTable, EveryRangeReachesItsOwnerAndThePitchNeverFallsBelowSixty) {
    const struct {
        int index;
        SpotCommandOwner owner;
    } cases[] = {{0, SpotCommandOwner::schedule},
                 {9, SpotCommandOwner::schedule},
                 {10, SpotCommandOwner::sequence_content},
                 {17, SpotCommandOwner::sequence_content},
                 {18, SpotCommandOwner::none},
                 {27, SpotCommandOwner::customers},
                 {35, SpotCommandOwner::news},
                 {59, SpotCommandOwner::customer_card},
                 {69, SpotCommandOwner::banners},
                 {151, SpotCommandOwner::recorder},
                 {161, SpotCommandOwner::random_song},
                 {165, SpotCommandOwner::random_file_confirm},
                 {182, SpotCommandOwner::speech},
                 {190, SpotCommandOwner::event_confirm},
                 {191, SpotCommandOwner::url_confirm},
                 {290, SpotCommandOwner::video_site_confirm},
                 {379, SpotCommandOwner::remote_search},
                 {380, SpotCommandOwner::none}};
    for (const auto& c : cases) EXPECT_EQ(spot_command_owner(c.index), c.owner) << c.index;
    // The pitch grows with the width of the strip: 2000 gives 160, while 800 and 100 both end at
    // the lower limit of 60.
    EXPECT_EQ(spot_button_pitch(0, 800), 60);
    EXPECT_EQ(spot_button_pitch(0, 2000), 160);
    EXPECT_EQ(spot_button_pitch(2, 100), 60) << "a very narrow tab strip";
    // The customers page has no buttons 22, 23 and 26.
    for (const SpotPageButton& b : spot_page_buttons(2))
        EXPECT_TRUE(b.index != 22 && b.index != 23 && b.index != 26);
}

// Runs the pickers on plain tables, without a window. Break 3 holds "spot1" to "spot6" in slots 1
// to 6, so slot 7 is its first free place; slot 0 is not an item but carries the break's band.
class SpotPickersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Five entries, so break 3 is a valid index and has a neighbour on each side.
        breaks.sequence_table.resize(5);
        for (int s = 1; s <= 6; ++s) {
            breaks.sequence_table[3].slots[s].kind = element_kind::media_file;
            write_field(breaks.sequence_table[3].slots[s].file_name, "spot" + std::to_string(s));
        }
        write_field(media.url_table[7].address, "http://radio.example/stream");
        media.url_table[7].bitrate = 128;
    }
    // Builds a new object for each call. What must last between two confirmations is in the
    // tables, and the callback counts how often the lists were asked to refresh.
    SpotPickers pickers() {
        return SpotPickers(spot, breaks, media, texts, shown, schedule, [this] { ++refreshes; });
    }
    // The order of these members matters: they are initialised from top to bottom, and the
    // schedule is built from the tables, the holidays, the categories and the texts, which must
    // exist by then.
    SpotDataTables spot;
    BreakTables breaks;
    MediaTables media;
    LanguageTexts texts;
    std::array<std::int32_t, kHolidayEntries> holidays{};
    std::vector<random_category_record> categories = std::vector<random_category_record>(2);
    BreakSchedule schedule{ScheduleView{breaks, spot, categories, HolidayTable(holidays), texts}};
    // The refusals, as "text/kind".
    struct Messages final : OperatorMessages {
        // Writes into the fixture's own list through a reference, so that list has to be declared
        // before this object is made.
        explicit Messages(std::vector<std::string>& lines) : lines_(lines) {}
        void show_message(const std::string&, const std::string& text, int kind) override {
            lines_.push_back(text + "/" + std::to_string(kind));
        }
        void report_wrong_file_version(const std::string&, float) override {}
        std::vector<std::string>& lines_;
    };
    std::vector<std::string> messages;
    Messages shown{messages};
    int refreshes = 0;
};

// A picked element takes the weekdays and months of its break's band.
TEST_F(SpotPickersTest, APickedElementTakesTheCalendarOfItsBreaksBand) {
    // The template allows everything, so whatever is missing from the placed element can only have
    // been taken away by the band.
    spot.element_template[0].validity_rule.day_flags = 0x7F;  // every weekday, every month
    spot.element_template[0].validity_rule.month_mask = 0xFFF;
    validity_rule& band = breaks.sequence_table[3].slots[0].validity_rule;
    band.day_flags = 0x41;     // two weekdays only
    band.month_mask = 0x00F;  // four months only
    spot.current_break = 3;
    spot.current_slot = 7;
    EXPECT_TRUE(pickers().confirm_url(SpotUrlValues{7}));
    const playout_element& placed = breaks.sequence_table[3].slots[7];
    EXPECT_EQ(placed.kind, element_kind::stream);
    // 0x7F limited by 0x41 leaves 0x41, and the months 0xFFF limited by 0x00F leave 0x00F. Only
    // the low seven day bits and the low twelve month bits are compared.
    EXPECT_EQ(placed.validity_rule.day_flags & 0x7F, 0x41);
    EXPECT_EQ(placed.validity_rule.month_mask & 0xFFF, 0x00F);
    // The hours are not narrowed with the days and months: the element gets its low 31 hour bits
    // set.
    EXPECT_EQ(placed.validity_rule.hour_mask, 0x7FFFFFFF);
}

// The insertion opens a gap at the current slot: "spot5" goes from 5 to 6 and "spot6" from 6 to 7,
// while the stream takes 5.
TEST_F(SpotPickersTest, AStreamInsertedAtSlotFiveMovesTheBreaksItemsDownAndIsValidFromToday) {
    spot.current_break = 3;
    spot.current_slot = 5;
    EXPECT_TRUE(pickers().confirm_url(SpotUrlValues{7}));
    const sequence_record& b = breaks.sequence_table[3];
    EXPECT_EQ(b.slots[5].kind, element_kind::stream);
    EXPECT_EQ(read_field(b.slots[5].file_name), "http://radio.example/stream");
    // The element keeps the index of its row in the URL table besides the copied address and
    // bitrate.
    EXPECT_EQ(b.slots[5].table_index, 7);
    EXPECT_EQ(b.slots[5].bitrate, 128);
    EXPECT_EQ(b.slots[5].validity_rule.first_day, today_day_number());
    EXPECT_EQ(b.slots[5].validity_rule.hour_mask, 0x7FFFFFFF);
    EXPECT_EQ(read_field(b.slots[6].file_name), "spot5");
    EXPECT_EQ(read_field(b.slots[7].file_name), "spot6");
    // A successful placement marks the breaks as modified and refreshes once, after the items have
    // moved.
    EXPECT_EQ(spot.sequences_modified, kModified);
    EXPECT_EQ(refreshes, 1);
}

// An element may not leave a gap behind the items, so the target slot is corrected from 9 to 7 and
// the corrected value is written back for the caller to see. Without a chosen event the sub type
// becomes 254.
TEST_F(SpotPickersTest, AnEventWithNothingChosenIsStoredAsUnknownUnderItsName) {
    spot.current_break = 3;
    spot.current_slot = 9;  // moves back over the empty slots to the first after the items
    SpotEventValues v;
    v.event_name = "JINGLE";
    EXPECT_TRUE(pickers().confirm_event(v));
    EXPECT_EQ(spot.current_slot, 7);
    EXPECT_EQ(breaks.sequence_table[3].slots[7].sub_type, 254);
    EXPECT_EQ(read_field(breaks.sequence_table[3].slots[7].file_name), "JINGLE");
}

// In replace mode the element in the clipboard supplies the properties and the calendar, the
// picker supplies the rest, and the slot is overwritten without shifting its neighbours.
TEST_F(SpotPickersTest, AReplacementKeepsThePropertiesAndCalendarOfTheReplacedElement) {
    breaks.sequence_table[3].time_of_day = 1800;
    spot.current_break = 3;
    spot.current_slot = 2;
    spot.replace_mode = 1;
    spot.object_clipboard[0] = breaks.sequence_table[3].slots[2];
    // The first day and the volume are changed in the clipboard copy only. Finding them in the
    // slot afterwards proves that they came from the clipboard and not from the element that was
    // there.
    spot.object_clipboard[0].validity_rule.first_day = 40000;
    spot.object_clipboard[0].element_properties.volume = 0.5f;
    SpotEventValues v;
    v.event_name = "WAIT";
    v.event_item = event_code::wait_until_time;
    // One hour, zero minutes and zero seconds: the time waited for is 3600, or 01:00:00.
    v.duration_texts = {"1", "0", "0"};
    v.duration_frame_visible = true;
    EXPECT_TRUE(pickers().confirm_event(v));
    const playout_element& e = breaks.sequence_table[3].slots[2];
    EXPECT_EQ(e.validity_rule.first_day, 40000);
    EXPECT_FLOAT_EQ(e.element_properties.volume, 0.5f);
    // A wait event keeps its time in the last day of the validity rule. Copying the old calendar
    // over it in full would lose that time, so this field must end up with the new value.
    EXPECT_EQ(e.validity_rule.last_day, 3600) << "the wait time survives the replacement";
    // Its length is the schedule's: from the break's time (00:30:00) to the time it waits for, not the
    // duration boxes.
    EXPECT_FLOAT_EQ(e.cue_points.end, 1800.0f);
    // An insertion would have pushed "spot3" to slot 4.
    EXPECT_EQ(read_field(breaks.sequence_table[3].slots[3].file_name), "spot3") << "nothing moved";
}

// Each refusal has to come before the first change to a list. Otherwise a failed confirmation
// would leave an empty slot or shifted items behind.
TEST_F(SpotPickersTest, NoTargetNoFolderOrAFullBreakLeaveEveryListAsItWas) {
    // A customer as target: the error, and no empty slot opened in the customer.
    spot.current_break = -1;
    // With no current break, customer 2 is the target; the table is resized to three entries so
    // that this index exists.
    spot.current_customer = 2;
    spot.current_slot = 1;
    breaks.customer_table.resize(3);
    EXPECT_FALSE(pickers().confirm_video_site({"https://video.example/x", false, false}));
    // The language table is empty here, so the message text is empty too and only the separator
    // and kind 0 remain.
    EXPECT_EQ(messages, std::vector<std::string>{"/0"});
    EXPECT_EQ(spot.customers_modified, 0);
    // A random file from a folder without a folder: nothing opened, the target stays.
    spot.current_break = 3;
    spot.current_slot = 2;
    RandomFileChooserValues r;
    r.tab = 2;
    EXPECT_FALSE(pickers().confirm_random_file(r, 1));
    EXPECT_EQ(spot.current_break, 3);
    EXPECT_EQ(read_field(breaks.sequence_table[3].slots[2].file_name), "spot2");
    EXPECT_EQ(spot.sequences_modified, 0);
    // Slot 39 in use: refused with its message.
    breaks.sequence_table[3].slots[kLastSpotSlot].kind = element_kind::media_file;
    // Moving the items down would push the element in the last slot out of the break, so nothing
    // is moved at all.
    EXPECT_FALSE(pickers().confirm_url(SpotUrlValues{7}));
    // One message from the customer target and one from the full break. The random file without a
    // folder was refused silently.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(read_field(breaks.sequence_table[3].slots[3].file_name), "spot3");
    // No chosen URL, or one past the table.
    EXPECT_FALSE(pickers().confirm_url(SpotUrlValues{}));
    EXPECT_FALSE(pickers().confirm_url(SpotUrlValues{256}));
}

// Checks the table in two steps: the raw caption lines, then the menus parsed from them. The
// command numbers are what the menu handler receives, so their order and values are compared as a
// whole.
TEST(SpotMenuTable, ThirtyThreeEntriesInFourMenusWithTheirCommands) {
    LanguageTexts texts;
    for (int n : {527, 522, 49, 1542}) texts.set(n, "T" + std::to_string(n));
    texts.set(1543, " Log ");
    const auto table = build_spot_menu_table(texts);
    // The number between the marks is the command, and the caption follows the access key sign
    // with its blanks as stored.
    EXPECT_EQ(table[18], "#217#& Log ") << "the template captions keep their blanks";
    const std::vector<Menu> menus = menus_of(table);
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(menus[0].title, "&VornaSpot");
    EXPECT_EQ(menus[3].title, "T49") << "no access key";
    std::vector<int> ids;
    for (const Menu& m : menus)
        for (const MenuEntry& e : m.entries)
            if (e.kind == MenuEntry::Kind::command) ids.push_back(e.id);
    // Only entries of the command kind are collected, so separators and other entries do not
    // appear among these thirteen numbers.
    EXPECT_EQ(ids, (std::vector<int>{101, 102, 103, 104, 304, 214, 215, 216, 217, 802, 806, 807, 808}));
}

// Starts the whole program in the fixture's application folder. Each test calls start() on what
// make() returns and finish() at its end.
class SpotWindowTest : public test::AppFolderFixture {
protected:
    std::unique_ptr<SpotProgram> make() {
        SpotProgramOptions o;
        o.app_folder = app();
        // Both callbacks are replaced by empty ones, so a message at start-up cannot hold the test
        // up.
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        return std::make_unique<SpotProgram>(std::move(o));
    }
    // Menu actions carry their command number as object name. The result is null when the menu has
    // no such command.
    static QAction* action(SpotMainWindow& w, int id) {
        return w.menu_bar()->findChild<QAction*>(QString::number(id));
    }
};

// Follows one window from start to connection: what is locked before, what opens after, how a
// button reacts to the mouse, and how each page looks.
TEST_F(SpotWindowTest, FivePagesConnectedOnlyCommandsAPressAndAScreenshotOfEachPage) {
    auto program = make();
    ASSERT_TRUE(program->start());
    SpotMainWindow& w = *program->main_window();
    ASSERT_TRUE(w.built());
    QTabWidget* tabs = w.maintab();
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->tabText(4), "Banners");
    EXPECT_FALSE(tabs->isEnabled()) << "until the studio connection is made";
    EXPECT_TRUE(action(w, 101)->isEnabled());
    EXPECT_FALSE(action(w, 304)->isEnabled());
    EXPECT_FALSE(action(w, 215)->isEnabled());
    EXPECT_TRUE(action(w, 807)->isEnabled());
    // The list views with their columns; the customers page has no buttons 22, 23, 26.
    EXPECT_EQ(w.list(0)->rows().column_count(), 9);
    EXPECT_EQ(w.list(2)->rows().column_count(), 8);
    EXPECT_EQ(w.list(25)->rows().column_count(), 4);
    EXPECT_NE(w.command_button(21), nullptr);
    // A button that the page does not have is reported as null, so callers have to check before
    // using it.
    EXPECT_EQ(w.command_button(22), nullptr);
    // A status text of 301 characters shows its first 300.
    w.set_status_text(2, std::string(301, 'x'));
    EXPECT_EQ(w.status_text(2).size(), 300u);

    // The studio link reports the connection: the tabs and the connected-only commands come alive.
    w.show_connected_state();
    EXPECT_TRUE(tabs->isEnabled());
    EXPECT_TRUE(action(w, 304)->isEnabled());

    // A press on the caption of button 12 is a press on button 12; a right press does nothing.
    std::vector<int> pressed;
    // Replaces the page's own procedure by a recorder; the press is routed to it through the owner
    // of index 12.
    w.set_command_target(SpotCommandOwner::sequence_content, [&](int n) { pressed.push_back(n); });
    tabs->setCurrentIndex(1);
    CommandButton* b12 = w.command_button(12);
    ASSERT_NE(b12, nullptr);
    QTest::mousePress(b12->icon(), Qt::RightButton);
    QTest::mouseRelease(b12->icon(), Qt::RightButton);
    EXPECT_TRUE(pressed.empty());
    // Taken before the press, as the icon moves two pixels down while the button is held and
    // returns when it is released.
    const int rest = b12->icon()->y();
    QTest::mousePress(b12->caption(), Qt::LeftButton);
    QApplication::processEvents();
    // The command runs on the press. The button has not been released yet at this point.
    EXPECT_EQ(pressed, std::vector<int>{12});
    EXPECT_EQ(b12->icon()->y(), rest + 2) << "the button sinks while held";
    QTest::mouseRelease(b12->caption(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(b12->icon()->y(), rest);
    // The view-all button's active look follows its caption tag "1" exactly.
    set_tag(w.command_button(9)->caption(), "1");
    w.attivacmdmain(9);
    EXPECT_EQ(back_colour(w.command_button(9)->face()), command_active_colour);
    set_tag(w.command_button(9)->caption(), "1 ");
    w.attivacmdmain(9);
    EXPECT_EQ(back_colour(w.command_button(9)->face()), command_face_colour);

    // Narrow windows snap back to 1260 pixels.
    w.form()->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(w.form()->width(), 1260);

    for (int page = 0; page < 5; ++page) {
        tabs->setCurrentIndex(page);
        QApplication::processEvents();
        const std::string png =
            std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_main_window_tab" + std::to_string(page + 1) + ".png";
        ASSERT_TRUE(grab_to_png(w.form(), png));
        // An image that cannot be loaded has width 0, so this also catches a missing or broken
        // picture.
        EXPECT_GE(QImage(QString::fromStdString(png)).width(), 1000);
    }
    program->finish();
}

// Finds the question box that is on screen now, or returns null. The visibility test matters
// because an answered box may still exist for a while as a hidden top-level window.
QMessageBox* open_question() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->isVisible() && box->objectName() == "ask_with_buttons")
            return box;
    return nullptr;
}

void answer_question(const std::string& caption);

// Choosing the command opens the question and returns at once, and the work follows in the
// button's handler. That is why the test can look for the box and click it itself. Text 547 is the
// caption that declines and 544 the one that agrees.
TEST_F(SpotWindowTest, TheCleanUpQuestionIsAnsweredByItsButtons) {
    auto program = make();
    ASSERT_TRUE(program->start());
    const std::string kept = app() + "Download/VornaRandom.dat";
    std::ofstream(kept) << "x";
    // The upload list of the studio of the last connection, and another studio's.
    const std::string list = app() + "Upload_Studio One.txt", other = app() + "Upload_Studio Two.txt";
    // The clean-up takes the list to delete from the session's path, not from a search for similar
    // names, so the second list must survive.
    program->studio()->link().session().upload_list_path = list;
    for (const std::string& f : {list, other}) std::ofstream(f) << "\\Download\\Spot\\a.mp3\r\n18\r\n";
    program->menu()->Win_1_MenuEvent(102);
    QMessageBox* box = open_question();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->buttons().size(), 2);
    // The second button: nothing happens.
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromStdString(program->state().config.texts.text(547))) b->click();
    QApplication::processEvents();
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(list));
    // The first: the download folder is emptied, the upload list goes, the folders are made again.
    program->menu()->Win_1_MenuEvent(102);
    // The second question is looked up afresh, since the pointer from the first one may no longer
    // be valid.
    box = open_question();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromStdString(program->state().config.texts.text(544))) b->click();
    QApplication::processEvents();
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(list));
    EXPECT_TRUE(fs::exists(other)) << "only the list of the studio of the last connection";
    // The download folder is emptied with its subfolders, and the later work of the program
    // expects them to exist.
    EXPECT_TRUE(fs::exists(app() + "Download/Sequences"));
    program->finish();
}

// The same command is sent twice, and only the connection differs. Without it the command stops
// before it looks for the template; with it the missing file is logged with its full path.
TEST_F(SpotWindowTest, ATemplateThatIsMissingGivesItsPathAndNotConnectedCommandsDoNothing) {
    auto program = make();
    ASSERT_TRUE(program->start());
    program->menu()->Win_1_MenuEvent(216);
    EXPECT_FALSE(test::log_mentions("PrintItem.rtf")) << "216 needs the connection";
    // A socket number in the first connection slot is what the menu takes as being connected; -1
    // means no connection. It is set back before the program finishes, so that the end does not
    // meet a socket that was never opened.
    program->state().link.connection_slots[0].socket = 5;
    program->menu()->Win_1_MenuEvent(216);
    EXPECT_TRUE(test::log_mentions(app() + "Download/Sequences/PrintItem.rtf"));
    program->state().link.connection_slots[0].socket = -1;
    program->finish();
}

// Shows that a confirmation depends only on the picker's form, the names of its controls and its
// registered button, so the values are read from the controls at the moment of the press.
TEST_F(SpotWindowTest, AnEventWindowFilledAndConfirmedFromCodePlacesItsEventInTheBreak) {
    auto program = make();
    ASSERT_TRUE(program->start());
    SpotMainWindow& w = *program->main_window();
    program->state().breaks.sequence_table.resize(2);
    program->state().spot.current_break = 1;
    program->state().spot.current_slot = 1;
    // The event window as its own part builds it, with its confirm button 190.
    Form picker("dimmievento", w.form());
    auto* events = make_control<QComboBox>(&picker, "scrivievento");
    events->setEditable(true);
    // The number stored with the entry, not its position in the list, becomes the sub type: 12
    // here, although the entry is at index 0.
    events->addItem("Jingle", 12);
    events->setCurrentIndex(0);
    make_control<QLineEdit>(&picker, "tbeventovornalive")->setText("live text");
    // The picker is the button's Qt parent and deletes it. The button still has to be added to the
    // main window, or index 190 would not be known there.
    auto* confirm = new CommandButton(190, &picker);
    w.add_command_button(confirm);
    picker.show();
    w.cmdmain_MouseDown(190, 1, 0, 0, 0);
    const playout_element& e = program->state().breaks.sequence_table[1].slots[1];
    EXPECT_EQ(e.kind, element_kind::event);
    EXPECT_EQ(e.sub_type, 12);
    // The event name is stored in capitals, whatever the list shows.
    EXPECT_EQ(read_field(e.file_name), "JINGLE");
    EXPECT_EQ(read_field(e.second_text), "live text");
    EXPECT_FALSE(picker.isVisible()) << "the picker is hidden after its confirmation";
    program->finish();
}

// Keys are filtered by where the focus is, so the test moves the focus between the list and the
// search box and sends the same key to both.
TEST_F(SpotWindowTest, KeysAltIsSwallowedThePrelistenKeyOnlyOutsideTextBoxesAndHiddenColumnsStayShut) {
    auto program = make();
    ASSERT_TRUE(program->start());
    SpotMainWindow& w = *program->main_window();
    int toggles = 0;
    w.set_prelisten_key([] { return 0x71; }, [&] { ++toggles; });  // F2
    // The tabs are disabled until the connection is shown, and a disabled widget cannot take the
    // focus.
    w.show_connected_state();
    ListView* contents = w.list(1);
    w.maintab()->setCurrentIndex(1);
    // Without an active window the focus changes below would not take effect.
    QApplication::setActiveWindow(w.form());
    contents->setFocus();
    QTest::keyClick(contents, Qt::Key_F2);
    EXPECT_EQ(toggles, 1);
    auto* search = w.form()->control<QLineEdit>("tbricercaoggetto");
    ASSERT_NE(search, nullptr);
    search->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), search);
    QTest::keyClick(search, Qt::Key_F2);
    EXPECT_EQ(toggles, 1) << "a text box gets the key";
    QTest::keyClick(search, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(search->text().isEmpty());
    // The same key without Alt is typed normally, which shows that the box was empty above because
    // of the modifier and not because it refuses input.
    QTest::keyClick(search, Qt::Key_A);
    EXPECT_EQ(search->text(), "a");
    // The break contents' hidden last column cannot be dragged open; a captioned one can.
    EXPECT_EQ(contents->header()->sectionResizeMode(7), QHeaderView::Fixed);
    EXPECT_EQ(contents->header()->sectionResizeMode(1), QHeaderView::Interactive);
    program->finish();
}

// The message changes the title passed to it, writes the log line with the changed title, and
// fills the label from the date and the text.
TEST_F(SpotWindowTest, AnErrorShowsTheDateAndTheTextAndIsLoggedWithItsPrefixedTitle) {
    auto program = make();
    ASSERT_TRUE(program->start());
    std::string title = "Title";
    show_message(title, "Something failed", kMessageError);
    const std::string prefix = program->state().config.texts.text(401);
    EXPECT_EQ(title, prefix + " Title");
    EXPECT_TRUE(test::log_mentions(prefix + " Title - Something failed"));
    auto* label = program->main_window()->form()->findChild<QLabel*>("labelallerta");
    ASSERT_NE(label, nullptr);
    const QStringList lines = label->text().split('\n');
    // The date, an empty line where a title could stand, and the text.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].isEmpty()) << "the spot program's label has no title line";
    EXPECT_EQ(lines[2], "Something failed");
    // Another message replaces it.
    show_message("Done", "All sent", kMessageInformation);
    EXPECT_TRUE(label->text().endsWith("All sent"));
    EXPECT_EQ(text_colour(label), 0x00FF00u) << "information has the confirmation look";
    program->finish();
}

// The studio link as far as the menu and the window use it.
class FakeStudio final : public test::NullSpotStudio {
public:
    void connect_or_disconnect() override { ++toggles; }
    // Counts the request and reports false, so nothing was sent as far as the caller knows.
    bool save_zip_send() override {
        ++sends;
        return false;
    }
    int toggles = 0;
    int sends = 0;
};

// Clicks the button with the given caption in the open question and lets the answer be handled.
// The check inside returns only from this helper, not from the calling test. A caption that
// matches no button clicks nothing.
void answer_question(const std::string& caption) {
    QMessageBox* box = open_question();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromStdString(caption)) b->click();
    QApplication::processEvents();
}

// The clean-up is asked for while connected and has to be remembered: first the link is told to
// disconnect, and only when the window shows the disconnected state are the files removed.
TEST_F(SpotWindowTest, WhileConnectedTheCleanUpWaitsForTheDisconnectQuestionsAndTheLinkToClose) {
    auto program = make();
    ASSERT_TRUE(program->start());
    FakeStudio studio;
    // From here on, the menu and the connect button reach this counter in place of the program's
    // own link.
    program->ports().provide<SpotStudio>(studio);
    const std::string kept = app() + "Download/VornaRandom.dat";
    std::ofstream(kept) << "x";
    program->state().link.connection_slots[0].socket = 5;
    program->menu()->Win_1_MenuEvent(304);
    EXPECT_EQ(studio.sends, 1) << "save, zip and send goes to the studio link";
    program->menu()->Win_1_MenuEvent(102);
    answer_question(program->state().config.texts.text(544));
    EXPECT_EQ(studio.toggles, 1) << "the disconnect path runs first, with its questions";
    EXPECT_TRUE(fs::exists(kept)) << "nothing is cleaned while the link is up";
    // The socket is cleared before the window is told, so the waiting clean-up finds the link
    // closed when it runs.
    program->state().link.connection_slots[0].socket = -1;
    program->main_window()->show_disconnected_state();
    EXPECT_FALSE(fs::exists(kept));
    // The connect button goes to the same link.
    program->main_window()->cmdconnetto()->click();
    EXPECT_EQ(studio.toggles, 2);
    program->finish();
}

TEST_F(SpotWindowTest, TheSupportToolsRunOnAThreadOfTheThreadTable) {
    auto program = make();
    ASSERT_TRUE(program->start());
    program->menu()->Win_1_MenuEvent(808);
    // The log line is written by the other thread, so the test waits for the table to run empty
    // before it looks for it.
    program->state().program.thread_table.wait_for_all([] {});
    EXPECT_TRUE(test::log_mentions("Remote-support tool 808 does not apply on this system"));
    program->finish();
}

// Texts and button captions arrive as one string each with bars as separators. A string without a
// bar gives one button, not none.
TEST(SpotQuestion, BarsBecomeLineBreaksAndEachEntryAButton) {
    const QuestionText q = question_text("a|b", "x|y|z");
    EXPECT_EQ(q.text, "a\nb");
    EXPECT_EQ(q.buttons, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(question_text("q", "only").buttons.size(), 1u);
}

// One function serves two clean-ups, chosen by its second argument: 0 for the login, which is
// gentle and silent, and -1 for the full one, which also empties the download folder, removes the
// upload list and reports when done.
TEST(SpotLocalData, TheLoginCleanUpKeepsAWeekOfLogsAndTheFolders) {
    // Day 107 is exactly seven days after day 100 and still counts as within the week; day 108 is
    // the first one beyond it.
    EXPECT_FALSE(older_than_a_week(100, 107));
    EXPECT_TRUE(older_than_a_week(100, 108));
    const std::string app = std::string(VORNA_TEST_OUTPUT_DIR) + "/localdata/";
    // Files left by an earlier run would upset the checks, as this folder is not a temporary one.
    fs::remove_all(app);
    for (const char* d : {"Download/Sequences", "Debug"}) fs::create_directories(app + d);
    std::ofstream(app + "Download/Sequences/Customers.dat") << "x";
    std::ofstream(app + "Download/other.txt") << "x";
    std::ofstream(app + "Debug/old.txt") << "x";
    std::ofstream(app + "Debug/new.txt") << "x";
    // Nine days back is clearly past the limit, whatever the time of day.
    fs::last_write_time(app + "Debug/old.txt", fs::file_time_type::clock::now() - std::chrono::hours(24 * 9));
    const std::string list = app + "Upload_Studio One.txt";
    std::ofstream(list) << "x";
    struct Messages final : OperatorMessages {
        void show_message(const std::string&, const std::string&, int) override { ++shown; }
        void report_wrong_file_version(const std::string&, float) override {}
        int shown = 0;
    } messages;
    const int& shown = messages.shown;
    const LocalDataCleanup cleanup{list, "", ""};
    clear_local_data(app, 0, cleanup, messages);
    EXPECT_FALSE(fs::exists(app + "Download/Sequences/Customers.dat"));
    EXPECT_TRUE(fs::exists(app + "Download/other.txt")) << "the download folder itself is left";
    EXPECT_FALSE(fs::exists(app + "Debug/old.txt"));
    EXPECT_TRUE(fs::exists(app + "Debug/new.txt"));
    EXPECT_TRUE(fs::exists(list)) << "the login's clean-up keeps the upload list";
    EXPECT_EQ(shown, 0);
    std::vector<int> closed;
    // The full clean-up calls back for each connection slot, so the caller can close it. The slots
    // come in falling order from 30 to 0, which makes 31 calls.
    clear_local_data(app, -1, cleanup, messages, [&](int slot) { closed.push_back(slot); });
    EXPECT_FALSE(fs::exists(app + "Download/other.txt"));
    EXPECT_FALSE(fs::exists(list));
    ASSERT_EQ(closed.size(), 31u);
    EXPECT_EQ(closed.front(), 30);
    EXPECT_EQ(closed.back(), 0);
    // The counter was still 0 after the login's clean-up, so this one message belongs to the full
    // run.
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace vorna
