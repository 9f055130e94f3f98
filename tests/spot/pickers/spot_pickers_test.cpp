// The item pickers in the running spot program, opened from the schedule's insert pop-up: each places
// its element into the current break, where it reads as the element description says; a customer as
// the target is refused before any slot is opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <filesystem>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "remote/playlists/window_chooser_window.h"
#include "remote/rotation/random_song_window.h"
#include "remote/settings/file_choosers.h"
#include "remote/songs/video_site_window.h"
#include "remote/studiolink/remote_search.h"
#include "spot/elements/spot_element_description.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_settings.h"
#include "spot/pickers/spot_picker_windows_window.h"
#include "spot/pickers/spot_pickers_part_window.h"
#include "spot/prelisten/spot_prelisten_window.h"
#include "spot/schedule_ui/schedule_part_window.h"
#include "spot/schedule_ui/schedule_tab_window.h"
#include "spot/studiolink/spot_studio_link.h"
#include "support/test_support.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

// The file dialogs answer at once with the path a test sets (none: cancelled).
class AnsweringDialogs final : public ChooserDialogs {
public:
    // The answer is held by pointer and read at each opening, so a test can change it between two
    // clicks of the same button.
    explicit AnsweringDialogs(std::string* path) : path_(path) {}
    // The callback runs before this function returns, so a test can check the outcome right after
    // the click, without an event loop. An empty path gives a refused answer with no files.
    void open(const ChooserRequest& request, std::function<void(const ChooserAnswer&)> done) override {
        last_filters = request.filters;
        done(ChooserAnswer{!path_->empty(),
                           path_->empty() ? std::vector<std::string>{} : std::vector<std::string>{*path_},
                           0});
    }
    std::vector<std::pair<std::string, std::string>> last_filters;

private:
    std::string* path_;
};

// Starts a whole spot program with just the schedule and picker parts, and gives it one break and
// one customer, both at index 1. A test sets the target, presses an insert button by its index,
// fills the picker window and confirms with a main button; the result is then read from the break
// tables.
class SpotPickersProgramTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        SpotProgramOptions o;
        o.app_folder = app();
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        // Each chooser the program asks for gets the address of the fixture's own string, so the
        // one member dialog_answer steers them all.
        o.chooser_dialogs = [this](QWidget*) { return std::make_unique<AnsweringDialogs>(&dialog_answer); };
        SpotSubsystems pages;
        // The references are taken before the parts move into the program. They stay good because
        // each part lives on the heap and only its ownership is handed on.
        SchedulePart& schedule = pages.add(std::make_unique<SchedulePart>());
        PickersPart& picker_part = pages.add(std::make_unique<PickersPart>());
        program = std::make_unique<SpotProgram>(std::move(o), std::move(pages));
        ASSERT_TRUE(program->start());
        // The windows are fetched only after a successful start, and checked, since every test
        // uses them without asking again.
        tab = schedule.tab();
        pickers = picker_part.windows();
        video = picker_part.video_site();
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(pickers, nullptr);
        BreakTables& b = program->state().breaks;
        b.sequence_table.resize(2);
        b.sequence_table[1].time_of_day = 8 * 3600;
        // Slot 0 carries the break's own rule, with all 24 hour bits and all 12 month bits set;
        // the elements go into slots from 1 on.
        b.sequence_table[1].slots[0].validity_rule = {0xFFFFFF, 0x7F, 0xFFF, 0, 0};
        b.customer_table.resize(2);
        target(1, 1);
    }
    void TearDown() override {
        // The program may be missing when SetUp stopped early. It is finished and destroyed before
        // the base fixture's TearDown, as it works in that fixture's application folder.
        if (program) program->finish();
        program.reset();
        AppFolderFixture::TearDown();
    }
    void target(std::int32_t brk, std::int32_t slot) {
        SpotDataTables& s = program->state().spot;
        // Exactly one of customer and break is the target: target(1, 2) gives break 1, slot 2 and
        // customer -1, while target(-1, 1) gives customer 1 and break -1. Replace mode goes back
        // to 0, so a new target means an insertion.
        s.current_customer = brk < 0 ? 1 : -1;
        s.current_break = brk;
        s.current_slot = slot;
        s.replace_mode = 0;
    }
    const playout_element& slot(int k) const { return program->state().breaks.sequence_table[1].slots[k]; }
    std::string described(int k) const { return program->describer()->describe(slot(k), 0).line_text; }
    // The accept buttons sit on the main window, not on the pickers, and the index says which one
    // is pressed: 190 for events, 191 for the URL list, 165 for random files, 161 for random songs
    // and 290 for video links.
    void confirm(int index) { program->main_window()->cmdmain_MouseDown(index, 1, 0, 0, 0); }

    std::string dialog_answer;
    std::unique_ptr<SpotProgram> program;
    // These three point into parts the program owns and must not be used after program.reset().
    ScheduleTab* tab = nullptr;
    SpotPickerWindows* pickers = nullptr;
    VideoSiteWindows* video = nullptr;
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
    // isVisibleTo asks whether the control would show within its form, so the answer depends on
    // the chosen kind and not on the state of the form.
    EXPECT_TRUE(find_control<QLineEdit>(events, "tbeventovornalive")->isVisibleTo(events));
    EXPECT_FALSE(find_control<QComboBox>(events, "cbeventoagenda")->isVisibleTo(events));
    find_control<QLineEdit>(events, "tbeventovornalive")->setText("studio two");
    ASSERT_TRUE(grab_to_png(events, std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_event_picker.png"));
    confirm(190);
    EXPECT_FALSE(events->isVisible());
    EXPECT_EQ(slot(1).kind, element_kind::event);
    EXPECT_EQ(slot(1).sub_type, 12);
    EXPECT_EQ(read_field(slot(1).second_text), "studio two");
    // The event gets a rule of its own, with a wider hour mask than the 0xFFFFFF in the break's
    // slot 0.
    EXPECT_EQ(slot(1).validity_rule.hour_mask, 0x7FFFFFFF);
    EXPECT_NE(described(1).find("VORNA LIVE STREAM"), std::string::npos) << described(1);

    // 11: the hourly announcement is placed at once, without a further choice.
    target(1, 2);
    tab->cmdinserimento_MouseDown(11, 1);
    // The element is in the slot straight after the insert click: this entry needs no confirm
    // call.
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
    // Only entry 7 of the table has been filled, and the list leaves the unnamed entries out. List
    // position 0 therefore stands for table index 7, and the placed element must carry the 7.
    ASSERT_EQ(names->count(), 1);
    EXPECT_EQ(names->currentIndex(), -1);
    confirm(191);  // nothing chosen: nothing happens
    EXPECT_EQ(slot(3).kind, 0);
    tab->cmdinserimento_MouseDown(7, 1);
    // The combo found at the first opening is used again here, which relies on the window being
    // kept between openings.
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
    // A spot already in slot 1 makes both kinds of damage visible: an overwrite would change its
    // kind, and an insertion would fill slot 2.
    program->state().breaks.customer_table[1].slots[1].kind = element_kind::media_file;
    tab->cmdinserimento_MouseDown(14, 1);
    ASSERT_NE(pickers->dimmievento(), nullptr);
    confirm(190);
    EXPECT_EQ(program->state().breaks.customer_table[1].slots[2].kind, 0);
    EXPECT_EQ(program->state().breaks.customer_table[1].slots[1].kind, element_kind::media_file);
    EXPECT_EQ(program->state().spot.customers_modified, 0);

    target(1, 1);
    tab->cmdinserimento_MouseDown(5, 1);
    // The folder tab is open but its box is left empty, so the confirmation has nothing to place
    // and slot 1 must stay empty.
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
    // For this event kind last_day holds a time of day in seconds instead of a day: 3600 + 120 + 5
    // = 3725, which the three combos show as 01, 02 and 05.
    old.validity_rule.last_day = 3600 + 2 * 60 + 5;
    program->state().spot.replace_mode = 17;
    // The picker is opened directly, without the insert button, while replace mode is set; it then
    // reads the element in the current slot to fill its controls.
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

TEST_F(SpotPickersProgramTest, ARandomSongRequestLandsInTheBreakWithItsYearsInOrder) {
    // With no song archive there is no real length to take, so this value must turn up as both the
    // duration and the end cue of the request.
    program->state().config.studio_settings->default_item_duration = 210;
    tab->cmdinserimento_MouseDown(10, 1);
    RandomSongWindow* w = pickers->random_song_window();
    ASSERT_NE(w, nullptr);
    Form* form = w->frmcanzonecasuale();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(w->count_label()->isVisibleTo(form)) << "no song archive: nothing to count";
    // Years and rates are entered the wrong way round on purpose: 2020 to 1990 and 8 to 3 must be
    // stored as 1990 to 2020 and 3 to 8.
    w->combo(song_combo::first_year)->setCurrentIndex(w->combo(song_combo::first_year)->findText("2020"));
    w->combo(song_combo::last_year)->setCurrentIndex(w->combo(song_combo::last_year)->findText("1990"));
    w->combo(song_combo::low_rate)->setCurrentIndex(w->combo(song_combo::low_rate)->findText("8"));
    w->combo(song_combo::high_rate)->setCurrentIndex(w->combo(song_combo::high_rate)->findText("3"));
    // A BPM range open at the top stays as it is.
    w->combo(song_combo::low_bpm)->setCurrentIndex(w->combo(song_combo::low_bpm)->findText("120"));
    w->check(1)->click();
    w->box(20)->setText(" calm ");
    ASSERT_TRUE(grab_to_png(form, std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_random_song.png"));
    confirm(161);
    EXPECT_FALSE(form->isVisible());
    const playout_element& e = slot(1);
    EXPECT_EQ(e.kind, element_kind::genre_request);
    EXPECT_EQ(e.year_from, 1990);
    EXPECT_EQ(e.year_to, 2020);
    EXPECT_EQ(e.range_from, 3);
    EXPECT_EQ(e.range_to, 8);
    EXPECT_EQ(e.bpm_from, 120);
    // The upper bound 0 means no limit, so 120 and 0 must not be swapped as the years are, though
    // 0 is the smaller number.
    EXPECT_EQ(e.bpm_to, 0);
    EXPECT_EQ(w->combo(song_combo::first_year)->currentText(), "1990") << "the combos are swapped too";
    EXPECT_EQ(w->combo(song_combo::last_year)->currentText(), "2020");
    EXPECT_EQ(e.song_flags & 0x1u, 0x1u);
    // The text of the box is trimmed and stored as the first of several parts divided by
    // semicolons; the parts after it are empty.
    EXPECT_EQ(read_field(e.conditions), "calm;;");
    EXPECT_EQ(e.duration, 210.0f);
    EXPECT_EQ(e.cue_points.end, 210.0f);
    EXPECT_EQ(e.element_properties.stop_mode, 5);
    EXPECT_EQ(e.validity_rule.hour_mask, 0x7FFFFFFF);
    EXPECT_EQ(program->state().spot.sequences_modified, kModified);
    EXPECT_NE(described(1).find("1990"), std::string::npos) << described(1);
    EXPECT_NE(described(1).find("2020"), std::string::npos) << described(1);

    // 160 resets the request; the folder tab asks for a song from a folder with its way of choosing.
    tab->cmdinserimento_MouseDown(10, 1);
    confirm(160);
    // Combos, checks and boxes are each looked at, since a setting left over from the last request
    // would slip unseen into the next one.
    EXPECT_EQ(w->combo(song_combo::first_year)->currentIndex(), 0);
    EXPECT_FALSE(w->check(1)->isChecked());
    EXPECT_TRUE(w->box(20)->text().isEmpty());
    target(1, 2);
    w->tabs()->setCurrentIndex(1);
    w->folder_box()->setText("  D:\\Songs\\  ");
    w->pick_mode()->setCurrentIndex(2);
    confirm(161);
    EXPECT_EQ(slot(2).kind, element_kind::genre_request);
    // Day part 4 marks a genre request that takes its song from a folder. The folder is then in
    // second_text and the way of choosing in choice_mode, here the list position 2.
    EXPECT_EQ(slot(2).day_part, 4);
    EXPECT_EQ(read_field(slot(2).second_text), "D:\\Songs\\");
    EXPECT_EQ(slot(2).choice_mode, 2);
    EXPECT_NE(described(2).find("D:\\Songs\\"), std::string::npos) << described(2);

    // A customer as the target: nothing is placed.
    target(-1, 1);
    tab->cmdinserimento_MouseDown(10, 1);
    confirm(161);
    EXPECT_EQ(program->state().breaks.customer_table[1].slots[1].kind, 0);
}

TEST_F(SpotPickersProgramTest, TheRandomSongFolderButtonOpensTheStudioFoldersWhoseAcceptFillsTheFolderBox) {
    tab->cmdinserimento_MouseDown(10, 1);
    RandomSongWindow* w = pickers->random_song_window();
    ASSERT_NE(w, nullptr);
    Form* form = w->frmcanzonecasuale();
    find_control<QPushButton>(form, "cmdcanzonedacartella")->click();
    QWidget* folders = nullptr;
    // The folder window is a top-level widget of its own and not a child of the song form, so it
    // is looked up by object name among all top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "frmcartelleremote") folders = top;
    ASSERT_NE(folders, nullptr);
    EXPECT_TRUE(folders->isVisible());
    EXPECT_TRUE(grab_to_png(folders, std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_studio_folders.png"));
    // The studio's listing chose a folder; accepted, it fills the window's folder box.
    program->studio()->link().search().set_remote_folder_path("D:\\Music\\Rock\\");
    // Accept reads the path from the studio link's search state, so that path has to be set before
    // the click.
    folders->findChild<QPushButton*>("cmdaccettacartellaremota")->click();
    EXPECT_EQ(find_control<QLineEdit>(form, "tbcanzonedacartella")->text().toStdString(),
              "D:\\Music\\Rock\\");
    // The log is checked too, because the button could open the window and still report the action
    // as one the spot program does not have.
    EXPECT_FALSE(test::log_mentions("belongs to the main program"));
}

TEST_F(SpotPickersProgramTest, APictureEventTakesTheFileChosenInTheDialogAndShowsItAgainWhenReplaced) {
    tab->cmdinserimento_MouseDown(14, 1);
    Form* events = pickers->dimmievento();
    auto* kinds = find_control<QComboBox>(events, "scrivievento");
    auto* text = find_control<QLineEdit>(events, "tbeventovornalive");
    auto* button = find_control<QPushButton>(events, "cmdeventoagenda");
    kinds->setCurrentIndex(kinds->findData(event_code::picture));
    pickers->scrivievento_Click();
    ASSERT_TRUE(button->isVisibleTo(events));
    // An empty answer makes the dialog report a cancel, and the text box must then stay empty.
    dialog_answer.clear();
    button->click();
    EXPECT_TRUE(text->text().isEmpty()) << "a cancelled dialog changes nothing";
    dialog_answer = "/tmp/pictures/logo.png";
    button->click();
    EXPECT_EQ(text->text(), "/tmp/pictures/logo.png");
    bool listed = false;
    // The position in the folder list is left open, so every entry up to and including the last is
    // searched. The folder is compared with its closing slash.
    for (int n = 0; n <= kLastFolderEntry; ++n)
        listed = listed || program->settings()->folders().folder(n) == "/tmp/pictures/";
    EXPECT_TRUE(listed) << "the picture's folder joins the folder list";
    confirm(190);
    EXPECT_EQ(slot(1).sub_type, event_code::picture);
    // The path is cut after its last slash: /tmp/pictures/ goes into second_text and logo.png into
    // file_name. Reopening the event has to join the two again.
    EXPECT_EQ(read_field(slot(1).second_text), "/tmp/pictures/");
    EXPECT_EQ(read_field(slot(1).file_name), "logo.png");

    // Replacing it shows the whole path again.
    program->state().spot.replace_mode = 17;
    // The box is emptied first, so the path found in it afterwards can only come from the element
    // in the slot.
    text->clear();
    pickers->open_picker(14);
    EXPECT_EQ(kinds->currentData().toInt(), event_code::picture);
    EXPECT_EQ(text->text(), "/tmp/pictures/logo.png");

    // A window's title comes from the window chooser; other kinds do nothing.
    kinds->setCurrentIndex(kinds->findData(20));
    pickers->scrivievento_Click();
    // The same button now leads elsewhere: for kind 20 it opens the window chooser, although
    // dialog_answer still holds a picture path.
    button->click();
    ASSERT_NE(pickers->window_chooser(), nullptr);
    EXPECT_TRUE(pickers->window_chooser()->frmsceltafinestra()->isVisible());
    pickers->window_chooser()->cmdtestserver_Click(11);
    EXPECT_FALSE(pickers->window_chooser()->frmsceltafinestra()->isVisible());
}

TEST_F(SpotPickersProgramTest, ARandomItemFromAFolderOpensOneOfItsMediaFilesForPreListening) {
    const std::string folder = test::make_short_folder("vspf");
    ASSERT_FALSE(folder.empty());
    test::write_text(folder + "jingle.mp3", "x");
    // The text file must be passed over. With one media file left the random choice has a single
    // possible outcome, so the test can name it.
    test::write_text(folder + "notes.txt", "x");
    ASSERT_NE(program->prelisten(), nullptr);
    // A random file from a folder can be asked for in two forms: a random_file element of sub-type
    // 13, or a genre request with day part 4. Both must lead to the same opened file.
    for (const bool song_request : {false, true}) {
        playout_element e = program->state().spot.element_template[0];
        if (song_request) {
            e.kind = element_kind::genre_request;
            e.day_part = 4;
        } else {
            e.kind = element_kind::random_file;
            e.sub_type = 13;
        }
        write_field(e.second_text, folder);
        program->prelisten()->window().apri_preascolto(e, 0);
        // The pre-listening window holds an element of its own, in which the request has become a
        // plain media file with folder and name apart; e remains the request.
        const playout_element& opened = program->prelisten()->object().object();
        EXPECT_EQ(opened.kind, element_kind::media_file) << song_request;
        EXPECT_EQ(read_field(opened.file_name), "jingle.mp3") << song_request;
        EXPECT_EQ(read_field(opened.second_text), folder) << song_request;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(SpotPickersProgramTest, AVideoSiteLinkGoesIntoTheBreakAsAVideoOrAsAStream) {
    ASSERT_NE(video, nullptr);
    tab->cmdinserimento_MouseDown(13, 1);
    Form* form = video->importaplaylistyoutube();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    auto* link = find_control<QLineEdit>(form, "tbimportaplaylistyoutube");
    link->setText("   ");
    confirm(290);
    EXPECT_EQ(slot(1).kind, 0) << "an address of blanks places nothing";
    // The window is opened again while its box still holds the three blanks, so the empty text
    // below shows that opening clears it.
    tab->cmdinserimento_MouseDown(13, 1);
    EXPECT_TRUE(link->text().isEmpty()) << "the window opens with an empty address";
    link->setText(" https://video.example/watch?v=abc ");
    confirm(290);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(slot(1).kind, element_kind::video_site);
    EXPECT_EQ(read_field(slot(1).file_name), "https://video.example/watch?v=abc");
    EXPECT_NE(described(1).find("https://video.example/watch?v=abc"), std::string::npos) << described(1);

    target(1, 2);
    tab->cmdinserimento_MouseDown(13, 1);
    // Option 1 changes the kind of the element, not the address: the link is placed as a stream
    // instead of a video_site element.
    video->playlist_option(1)->click();
    link->setText("https://video.example/live");
    confirm(290);
    EXPECT_EQ(slot(2).kind, element_kind::stream);
    // This stream has no entry in the URL table. Its index stays 0 and the address travels in
    // file_name, unlike the stream chosen by name, which carried index 7.
    EXPECT_EQ(slot(2).table_index, 0);
    EXPECT_EQ(read_field(slot(2).file_name), "https://video.example/live");
}

}  // namespace
}  // namespace vorna
