// The playlist editor, the manual playlists window and the event dialog in VornaStudioRemote against
// the studio simulator (offscreen): a playlist made with the editor's controls is saved under the
// name its boxes build, read back byte-exact and uploaded as a kind-2 file; the generator writes and
// offers a playlist per day and template; a group of the live list goes to the studio with its kind;
// an event made in the dialog stands in the edit list; the editor's page and option rules, the date
// picker, the CSV export of a file list and the expired entries. Screenshots go to the test output.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <cstring>
#include <filesystem>

#include "app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/records/byte_io.h"
#include "platform/records/record_file.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_cipher.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/main/main_window.h"
#include "remote/main/question_window.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/event_window.h"
#include "remote/playlists/live_list_window.h"
#include "remote/playlists/playlist_editing.h"
#include "remote/playlists/playlist_editor_window.h"
#include "remote/playlists/playlist_files.h"
#include "remote/records/command_codes.h"
#include "remote/records/element_ops.h"
#include "remote/settings/allerta_window.h"
#include "remote/songs/date_picker_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Runs the whole remote program against a studio simulator inside the test process. SetUp ends
// only once the simulator's song archive has arrived, so each test body starts connected and
// logged in. Tests put elements straight into state().lists, press the program's own buttons, and
// then check three places: the state, the files under app_, and the frames the simulator received.
class EditorProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the program starts: from here on Qt's standard locations are test
        // folders, so the user's own settings and data are not touched.
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("editor");
        // The application folder is one setting for the whole process. It is remembered here and
        // put back in TearDown, otherwise later tests would work in a temporary folder that no
        // longer exists.
        previous_app_ = app_folder();
        app_ = folder_->path() + "app/";
        const std::string studio = folder_->path() + "studio/";
        fs::create_directories(studio);
        test::write_bytes(studio + "VornaSongs.dat", test::song_archive_file({{"Alpha", "One"}}));
        studiosim::SimOptions so;
        // The simulator is given the enciphered password while the plain word is typed into the
        // login box below. Both must come from the same word, or the connection is never made and
        // SetUp fails at its last wait.
        so.password = encipher_text("demo", kDefaultTextCipherKey);
        so.fixtures_folder = studio;
        so.package_extras["VornaStudiocfg.tmp"] = studiosim::demo_studio_settings_file();
        sim = std::make_unique<studiosim::StudioSim>(so);
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs. At
        // that point program is still null, which its reset accepts.
        ASSERT_TRUE(sim->start());

        ProgramOptions o = test::quiet_program_options(app_);
        // Questions that go through this hook are noted and answered yes at once, so no test stops
        // on them. A test can then prove that nothing was asked by finding the questions list
        // empty. The unsaved-list question of the random songs test does not come this way: it
        // appears as a real message box.
        o.ask_yes_no = [this](const std::string& text, const std::string&) {
            questions.push_back(text);
            return true;
        };
        program = make_remote_program(std::move(o));
        ASSERT_TRUE(program->start());
        // Files that the program would hand to the desktop are only noted in opened, so a CSV
        // export starts no spreadsheet. The replacement is possible only after start(), because
        // playlists() looks up a part of the running program.
        playlists().set_shell_opener([this](const std::string& path) { opened.push_back(path); });
        win = program->main_window()->form();
        win->resize(1400, 900);
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudionome"), "North");
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudioip"), "127.0.0.1");
        // The port is asked of the simulator that is already running, so the simulator has to be
        // started before this form is filled in.
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudioporta"), QString::number(sim->port()));
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudiopassword"), "demo");
        find_control<QPushButton>(win, "cmdconnetto")->click();
        // The fixture archive holds exactly one song, so a count of 1 shows that connection, login
        // and archive transfer are all done. Without this wait a test could press buttons on a
        // program that is still connecting. On a time-out the program's log is printed with the
        // failure.
        ASSERT_TRUE(test::pump_until([&] { return state().archive.song_count == 1; }, 10000)) << log();
        win->show();
    }
    void TearDown() override {
        // The order matters. The answerer is set for the process, so one left by a test must go
        // first. The program closes while the simulator it is connected to still exists, and the
        // application folder is switched back only when no program is left to use it.
        set_question_answerer(nullptr);
        program.reset();
        sim.reset();
        set_app_folder(previous_app_);
    }

    // The accessors below dereference what the program hands out and hold nothing themselves, so
    // they are valid only between a successful start() and the reset in TearDown.
    ProgramPlaylists& playlists() { return *program->part<ProgramPlaylists>(); }
    PlaylistEditorWindow& editor() { return *playlists().editor_window(); }
    PlaylistEditing& editing() { return *playlists().editing(); }
    RemoteState& state() { return program->state(); }
    std::string text(int n) { return program->texts().text(n); }
    std::string log() const { return test::read_text(debug_log_path()); }
    QWidget* form() { return editor().editascaletta(); }
    template <class W>
    W* control(const char* name, int index = no_index) {
        // Looks only inside the editor's form; controls of the main window or of a dialog need
        // find_control with that window. The index picks one of several controls that share a
        // name, such as the seven checkgiorno boxes 0 to 6.
        return find_control<W>(form(), name, index);
    }
    // A click on the command button's icon, as the operator's.
    void click(int number) {
        // Fatal assertions need a function returning void, and a failing one leaves this helper
        // only, not the calling test. The pump after the click lets queued work run before the
        // caller looks at the result.
        CommandButton* b = program->command_bars().button(number);
        ASSERT_NE(b, nullptr) << number;
        QTest::mouseClick(b->icon(), Qt::LeftButton);
        test::pump();
    }
    void screenshot(QWidget* w, const std::string& name) {
        // Pending layout and paint events are handled first, so the picture shows the window as it
        // stands after the last step.
        test::pump();
        const std::string png = std::string(VORNA_TEST_OUTPUT_DIR) + "/" + name + ".png";
        ASSERT_TRUE(grab_to_png(w, png)) << png;
    }
    static playout_element media(const std::string& name, float seconds) {
        playout_element e;
        // The record is initialised before any field is set, so the fields not named here have
        // defined contents. Length and end cue get the same value: the element plays from its
        // start to its full duration.
        init_object(e);
        e.kind = element_kind::media_file;
        write_field(e.file_name, name);
        write_field(e.second_text, "C:\\Music\\");
        e.duration = e.cue_points.end = seconds;
        return e;
    }
    // A template of n media elements in a folder, as the program writes playlists.
    static void write_template(const std::string& folder, const std::string& name, const std::string& title,
                               int n) {
        // The names count from 1: title Morning with n = 3 gives Morning1.mp3 to Morning3.mp3,
        // each 60 long, and a stated total of 180. The total is computed here from n, so it must
        // change together with the length given to media().
        std::vector<playout_element> places;
        for (int i = 1; i <= n; ++i) places.push_back(media(title + std::to_string(i) + ".mp3", 60));
        fs::create_directories(folder);
        ASSERT_TRUE(write_file_atomic(folder + name, playlist_file_bytes(title, "Show", 1, 60 * n, places)));
    }
    // The upload of a file once the simulator has it whole, while the program serves its events.
    std::optional<std::string> upload(const std::string& name) {
        // The result of the wait is ignored on purpose: after a time-out the second query returns
        // an empty optional, and the caller's assertion reports it together with the log.
        test::pump_until([&] { return sim->upload(name).has_value(); }, 10000);
        return sim->upload(name);
    }
    // The offers of files that reached the simulator: "name;kind".
    std::vector<std::string> offers() const {
        std::vector<std::string> out;
        for (const studiosim::ReceivedFrame& f : sim->frames()) {
            if (f.code != CMD_FILE_OFFER) continue;
            // Finds the second semicolon by searching from just behind the first. Parameters that
            // begin "a.vornap;2;" followed by more fields are cut to "a.vornap;2". With fewer than
            // two semicolons the search gives npos and the text is taken whole.
            const std::size_t second = f.parameters.find(';', f.parameters.find(';') + 1);
            out.push_back(f.parameters.substr(0, second));
        }
        return out;
    }

    // The program's callbacks write into questions and opened, which are declared after it and
    // would be destroyed before it. That is why TearDown resets the program explicitly instead of
    // leaving it to the destructors.
    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_;
    std::string app_;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<RemoteProgram> program;
    // Belongs to the program and is not to be used after program.reset().
    Form* win = nullptr;
    std::vector<std::string> questions;
    std::vector<std::string> opened;
};

TEST_F(EditorProgramTest, APlaylistMadeInTheEditorIsSavedReadBackByteExactAndUploadedAsKind2) {
    program->main_window()->show_page(2);
    // Empties the edited playlist, so the two elements placed next are its whole content. List
    // places count from 1, and display_playlist(1) then brings the edit list's view in line with
    // the state that was written behind its back.
    click(59);
    state().lists.edit_list[1] = media("news.mp3", 90);
    state().lists.edit_list[2] = media("weather.mp3", 90);
    playlists().element_lists()->display_playlist(1);

    // Title Morning, from 8 to 12, on Monday and Friday only.
    auto* title = control<QLineEdit>("tbtitoloplaylist", 0);
    ASSERT_NE(title, nullptr);
    QTest::keyClicks(title, "Morning");
    for (int i = 0; i < 2; ++i) {
        auto* hours = control<QComboBox>("cborarioplaylist", i);
        hours->setCurrentIndex(i == 0 ? 8 : 12);
        // Setting the index in code does not emit activated, which Qt reserves for a choice by the
        // user. The test emits it itself so that the editor reacts as to an operator's choice.
        emit hours->activated(hours->currentIndex());
    }
    editor().plparametritab()->setCurrentIndex(1);
    // The boxes start checked, so a click takes a day out. With 0 as Sunday, removing 0, 2, 3, 4
    // and 6 leaves 1 and 5, Monday and Friday.
    for (int d : {0, 2, 3, 4, 6}) control<QCheckBox>("checkgiorno", d)->click();
    screenshot(form(), "editascaletta_calendar");
    click(64);

    // Read in pieces: 08 and 12 are the hours, then comes a dash, then two characters for each day
    // from Sunday, with two dashes for a day left out. Sunday gives "--", Monday "Mo", Tuesday to
    // Thursday six dashes, Friday "Fr", Saturday "--". Six more dashes, an underscore and the
    // title follow.
    const std::string name = "0812---Mo------Fr--------_Morning.vornap";
    const std::string path = app_ + "Download/Playlist/" + name;
    ASSERT_TRUE(fs::exists(path)) << log();
    // Version 8.81, the texts, the options, the total length, then the two records as the list holds them.
    std::vector<std::uint8_t> expected;
    const auto v = version_bytes(8.81f);
    expected.insert(expected.end(), v.begin(), v.end());
    // The total is the one the editor's duration label shows.
    const std::string head =
        "\"Morning\",\"" + text(351) + "\"\r\n1\r\n" + editing().values().total_tag + "\r\n";
    // Both sides of the byte comparison take the total from this same tag, so an empty total would
    // match itself unnoticed. This check rules that out.
    EXPECT_FALSE(editing().values().total_tag.empty());
    expected.insert(expected.end(), head.begin(), head.end());
    // The file holds each record as its plain memory image, so the layout of playout_element is
    // part of the file format: a changed, added or reordered field changes the files and shows up
    // in this comparison.
    for (int p = 1; p <= 2; ++p) {
        const auto* r =
            reinterpret_cast<const std::uint8_t*>(&state().lists.edit_list[static_cast<std::size_t>(p)]);
        expected.insert(expected.end(), r, r + sizeof(playout_element));
    }
    const std::vector<std::uint8_t> written = test::read_bytes(path);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(tag(form()), text(63) + " " + name);

    // The studio is offered the file as a kind-2 playlist and receives it whole.
    const auto received = upload(name);
    ASSERT_TRUE(received) << log();
    EXPECT_EQ(std::vector<std::uint8_t>(received->begin(), received->end()), written);
    // Comparing the whole vector also proves that there was just one offer: saving once must not
    // send the file twice.
    EXPECT_EQ(offers(), std::vector<std::string>{name + ";2"});

    // The file list shows it; loading it back gives its elements, title, hours and days again.
    ListView* files = editor().elencoplaylist(0);
    // The file list is refreshed while events are served, so the row has to be waited for. Rows
    // are found by their tag, the file name, and a negative result means there is none.
    ASSERT_TRUE(test::pump_until([&] { return files->rows().find_tag(name) >= 0; }));
    const int row = files->rows().find_tag(name);
    EXPECT_EQ(files->rows().text(row, 0), "0812");
    EXPECT_EQ(files->rows().text(row, 1), "Morning");
    // Clearing the list first is what makes the reload meaningful: the elements found afterwards
    // can only have come from the file. The selection is set after the clearing, and button 63
    // loads the selected row.
    click(59);
    EXPECT_EQ(state().lists.edit_list[1].kind, element_kind::empty);
    files->select_only(row);
    click(63);
    ASSERT_EQ(state().lists.edit_list[2].kind, element_kind::media_file);
    EXPECT_EQ(read_field(state().lists.edit_list[2].file_name), "weather.mp3");
    EXPECT_EQ(control<QLineEdit>("tbtitoloplaylist", 0)->text(), "Morning");
    EXPECT_EQ(control<QComboBox>("cborarioplaylist", 1)->currentIndex(), 12);
    // Box 5 is Friday, which was kept, and box 2 is Tuesday, which was taken out: one day of each
    // sort shows that the days are set from the file and not just all checked.
    EXPECT_TRUE(control<QCheckBox>("checkgiorno", 5)->isChecked());
    EXPECT_FALSE(control<QCheckBox>("checkgiorno", 2)->isChecked());
}

TEST_F(EditorProgramTest, ARenamingSaveLeavesOnlyTheNewNameInTheFileListAndAtTheStudio) {
    program->main_window()->show_page(2);
    click(59);
    state().lists.edit_list[1] = media("news.mp3", 90);
    state().lists.edit_list[2] = media("weather.mp3", 90);
    playlists().element_lists()->display_playlist(1);
    QTest::keyClicks(control<QLineEdit>("tbtitoloplaylist", 0), "Morning");
    auto set_hours = [&](int first, int last) {
        for (int i = 0; i < 2; ++i) {
            auto* hours = control<QComboBox>("cborarioplaylist", i);
            hours->setCurrentIndex(i == 0 ? first : last);
            emit hours->activated(hours->currentIndex());
        }
    };
    // Counts regular files only, so subfolders of the playlist folder do not disturb the tests for
    // exactly one file.
    auto files_on_disk = [&] {
        std::vector<std::string> names;
        for (const auto& f : fs::directory_iterator(app_ + "Download/Playlist/"))
            if (f.is_regular_file()) names.push_back(f.path().filename().string());
        return names;
    };
    set_hours(8, 12);
    click(64);
    ASSERT_EQ(files_on_disk().size(), 1u) << log();
    // Copied before the second save, since that save removes the file, and the old name is still
    // needed to look for it in the list and in the delete request.
    const std::string first = files_on_disk()[0];
    ListView* files = editor().elencoplaylist(0);
    ASSERT_TRUE(test::pump_until([&] { return files->rows().find_tag(first) >= 0; }));

    // The same playlist saved for other hours: the old file goes, from the disk, the list and the studio.
    set_hours(9, 12);
    click(64);
    ASSERT_EQ(files_on_disk().size(), 1u) << log();
    const std::string second = files_on_disk()[0];
    EXPECT_EQ(second.substr(0, 4), "0912");
    // Only the four hour digits may differ: 0812 becomes 0912 while days and title stay as they
    // were.
    EXPECT_EQ(second.substr(4), first.substr(4));
    test::pump();
    EXPECT_GE(files->rows().find_tag(second), 0);
    EXPECT_LT(files->rows().find_tag(first), 0) << "the list shows only the files there are";
    ASSERT_TRUE(test::pump_until([&] {
        // rfind with position 0 is a test for a prefix. Including ";2;" ties the request to the
        // playlist kind, so a deletion of the same name under another kind would not count.
        for (const studiosim::ReceivedFrame& f : sim->frames())
            if (f.code == CMD_MEDIA_DELETE && f.parameters.rfind(first + ";2;", 0) == 0) return true;
        return false;
    })) << "the studio is asked to delete the old file";
}

TEST_F(EditorProgramTest, TheGeneratorOverThreeDaysWithTwoTemplatesWritesSixPlaylistsAndOffersThem) {
    const std::string generator = app_ + "Download/Playlist/Generator/";
    // Both templates name all seven weekdays, so they apply to whichever days the test happens to
    // run on. They are written before the generator page is opened, because the row count is
    // checked right after the page change, without waiting.
    write_template(generator, "0812-SuMoTuWeThFrSa------_Morning.vornap", "Morning", 3);
    write_template(generator, "1822-SuMoTuWeThFrSa------_Evening.vornap", "Evening", 3);
    program->main_window()->show_page(2);
    editor().pltab()->setCurrentIndex(3);
    ListView* templates = editor().elencoplaylist(3);
    ASSERT_EQ(templates->rows().row_count(), 2);
    auto* from = control<QComboBox>("cbgeneratoredal");
    auto* to = control<QComboBox>("cbgeneratoreal");
    // The choice covers 14 days starting with tomorrow. Entry 0 to entry 6 is therefore a span of
    // seven days, and setting the end to entry 2 below leaves three days; with two templates that
    // makes six files.
    ASSERT_EQ(from->count(), 14);
    EXPECT_EQ(from->itemData(0).toInt(), today_day_number() + 1);
    EXPECT_EQ(from->currentIndex(), 0);
    EXPECT_EQ(to->currentIndex(), 6) << "a week by default";
    screenshot(form(), "editascaletta_generator");
    to->setCurrentIndex(2);
    control<QPushButton>("cmdgeneratoreplaylist")->click();

    const std::string folder = app_ + "Download/Playlist/";
    std::vector<std::string> made;
    // The templates lie in a subfolder of this folder; taking regular files only, without
    // descending, keeps them out of the count.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) made.push_back(entry.path().filename().string());
    ASSERT_EQ(made.size(), 6u) << log();
    // Each day's playlists carry that day's weekday and date range; each reaches the studio whole.
    const std::int32_t first = today_day_number() + 1;
    for (const std::string& name : made) {
        EXPECT_NE(name.find("__"), std::string::npos) << name;
        const auto received = upload(name);
        ASSERT_TRUE(received) << name << log();
        const auto bytes = test::read_bytes(folder + name);
        EXPECT_EQ(std::vector<std::uint8_t>(received->begin(), received->end()), bytes) << name;
    }
    const std::vector<std::string> offered = offers();
    // Counted only after the loop has waited for each upload, so all the offers have arrived by
    // now. Six means that no file was offered twice.
    EXPECT_EQ(offered.size(), 6u);
    for (const std::string& o : offered) EXPECT_EQ(o.substr(o.size() - 2), ";2") << o;
    // The remainder (first - 1) % 7 is 0 for Sunday, and weekday_name counts from 1. A remainder
    // of 3 is Wednesday: six dashes for the three days before it, "We", then 2 * (6 - 3) = 6
    // dashes for the three after it. First and last date are equal because each generated playlist
    // is for a single day.
    const std::string day_code = std::string(weekday_name((first - 1) % 7 + 1)).substr(0, 2);
    EXPECT_TRUE(fs::exists(folder + "0812-" + std::string(2 * ((first - 1) % 7), '-') + day_code +
                           std::string(2 * (6 - (first - 1) % 7), '-') + "------_Morning__" +
                           format_date_serial(first, "ddmmyy") + "__" + format_date_serial(first, "ddmmyy") +
                           ".vornap"));
    // Afterwards the playlists page shows what is still to come, by first day.
    EXPECT_EQ(editor().pltab()->currentIndex(), 0);
    EXPECT_EQ(editor().plparametritab()->currentIndex(), 3);
    EXPECT_EQ(editor().elencoplaylist(0)->rows().row_count(), 6);
    EXPECT_TRUE(control<QPushButton>("cmdgeneratoreplaylist")->isEnabled());
    EXPECT_TRUE(questions.empty());
}

TEST_F(EditorProgramTest, ResolvingRandomSongsPutsASongInPlaceOfARequestAndSaysWhyNoneFitsAnother) {
    program->main_window()->show_page(2);
    // The studio's one song, valid at every hour, and two requests: any song, and a genre it lacks.
    song_record& song = state().archive.songs[1];
    // The rule lets the song through at any time, so the genre alone decides which request it can
    // fill: POP satisfies a request without conditions but not one for JAZZ.
    song.validity_rule = {0xFFFFFF, 127, 4095, 1, 0};
    write_field(song.genre1, "POP");
    playout_element any;
    init_object(any);
    any.kind = element_kind::genre_request;
    any.duration = any.cue_points.end = 180;
    // Copied from the open request before the genre is written, so the two requests differ in that
    // one condition only.
    playout_element jazz = any;
    write_field(jazz.code_a1, "JAZZ");
    state().lists.edit_list[1] = any;
    state().lists.edit_list[2] = jazz;
    state().lists.edit_list[3] = media("news.mp3", 60);
    state().lists.edit_list_changed = -1;  // inserted by hand, not saved yet
    playlists().element_lists()->display_playlist(1);

    // The question about the unsaved list is a real dialog: it stays on screen until answered.
    click(60);
    // The click has returned while the question is still open, so the box is looked for among the
    // visible top-level windows until it appears.
    QMessageBox* question = nullptr;
    ASSERT_TRUE(test::pump_until([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) question = box;
        return question != nullptr;
    }));
    // Its activation keeps it in front of its owner, which must not take it off the screen.
    QPointer<QMessageBox> kept(question);
    // A wait that is expected to run out: it serves events for a while and stops early only if the
    // box disappears. QPointer turns null when the box is deleted, so the check after it never
    // touches a dead object.
    test::pump_until([&] { return !kept || !kept->isVisible(); }, 500);
    ASSERT_TRUE(kept && kept->isVisible()) << "the question went away unanswered";
    // The button is found by its caption because the order of buttons in a message box depends on
    // the platform's style.
    QAbstractButton* discard = nullptr;
    for (QAbstractButton* b : question->buttons())
        if (b->text().toStdString() == text(503)) discard = b;
    ASSERT_NE(discard, nullptr);
    QTest::mouseClick(discard, Qt::LeftButton);

    // The request the song fits is the song now; the other stays, and the message says why.
    ASSERT_TRUE(test::pump_until([&] { return state().lists.edit_list[1].kind == element_kind::song; }))
        << log();
    // View rows count from 0 and list places from 1, so row 0 shows edit_list[1].
    ListView* view = program->playlistview()(1);
    EXPECT_EQ(from_qstring(view->rows().text(0, 2)), "Alpha - One");
    EXPECT_TRUE(state().lists.edit_list[1].item_flags & item_flag::rotation_song);
    EXPECT_EQ(state().lists.edit_list[2].kind, element_kind::genre_request);
    EXPECT_EQ(state().lists.edit_list[3].kind, element_kind::media_file);
    const std::string shown = from_qstring(program->message_window()->label()->text());
    EXPECT_NE(shown.find(text(1761)), std::string::npos) << shown;
    // The message names each unresolved request by its place in the list, on a line of its own.
    // Searching for the genre from this position on makes sure that it belongs to entry 2.
    const std::size_t place = shown.find("\n2. ");
    ASSERT_NE(place, std::string::npos) << shown;
    EXPECT_NE(shown.find("Genre:JAZZ", place), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\n1. "), std::string::npos) << "the resolved request is not named";

    // With no song in the archive the command says so and changes nothing.
    state().lists.edit_list_changed = 0;
    state().archive.songs[1] = song_record{};
    click(60);
    EXPECT_NE(from_qstring(program->message_window()->label()->text()).find(text(1760)), std::string::npos);
    EXPECT_EQ(state().lists.edit_list[2].kind, element_kind::genre_request);
}

TEST_F(EditorProgramTest, AGroupSavedFromTheLiveListIsOfferedWithItsKind) {
    program->main_window()->show_page(5);
    LiveListWindow& live = *playlists().live_list_window();
    state().lists.live_list[1] = media("jingle.mp3", 10);
    state().lists.live_list[2] = media("bed.mp3", 120);
    playlists().element_lists()->display_playlist(2);
    QTest::keyClicks(live.tplaylististantaneatitolo(), "Evening show");
    click(45);
    // A group's file name is just its title with .grp; unlike a playlist's name it carries no
    // hours or days.
    const std::string path = app_ + "Download/Grp/Evening show.grp";
    ASSERT_TRUE(fs::exists(path)) << log();
    const auto received = upload("Evening show.grp");
    ASSERT_TRUE(received) << log();
    EXPECT_EQ(std::vector<std::uint8_t>(received->begin(), received->end()), test::read_bytes(path));
    EXPECT_EQ(offers(), std::vector<std::string>{"Evening show.grp;28"});
    ASSERT_EQ(live.elencogruppi()->count(), 1);
    EXPECT_EQ(live.elencogruppi()->item(0)->text(), "Evening show");
    screenshot(live.frplaylistmanuali(), "frplaylistmanuali");

    // The reset question is answered on the window's thread; its first button empties the live list.
    set_question_answerer([](const QuestionRequest&) { return 11; });
    click(43);
    EXPECT_EQ(state().lists.live_list[1].kind, element_kind::empty);
    EXPECT_TRUE(live.tplaylististantaneatitolo()->text().isEmpty());
    // A double click on the group loads it again.
    live.elencogruppi()->setCurrentRow(0);
    emit live.elencogruppi()->itemDoubleClicked(live.elencogruppi()->item(0));
    // Waits for the second element, not the first, so the check holds only once the loading has
    // got past the start of the group.
    ASSERT_TRUE(
        test::pump_until([&] { return state().lists.live_list[2].kind == element_kind::media_file; }));
    EXPECT_EQ(live.tplaylististantaneatitolo()->text(), "Evening show");
}

TEST_F(EditorProgramTest, SavingAnEmptyLiveListAndTheGeneratorWithoutTemplatesTellTheOperatorWhy) {
    // Reads the label anew at each call, so every check sees the message on show at that moment.
    auto shown = [&] { return from_qstring(program->message_window()->label()->text()); };
    program->main_window()->show_page(5);
    LiveListWindow& live = *playlists().live_list_window();
    // A title is given so that the missing elements are the only reason left for refusing to save.
    QTest::keyClicks(live.tplaylististantaneatitolo(), "Evening show");
    click(45);
    EXPECT_NE(shown().find(text(1774)), std::string::npos) << shown();
    EXPECT_FALSE(fs::exists(app_ + "Download/Grp/Evening show.grp"));
    EXPECT_TRUE(offers().empty());

    program->main_window()->show_page(2);
    editor().pltab()->setCurrentIndex(3);
    ASSERT_EQ(editor().elencoplaylist(3)->rows().row_count(), 0);
    control<QPushButton>("cmdgeneratoreplaylist")->click();
    EXPECT_NE(shown().find(text(1775)), std::string::npos) << shown();
    EXPECT_EQ(program->message_window()->form()->windowTitle().toStdString(), text(401) + " " + text(1393));
}

TEST_F(EditorProgramTest, AnEventMadeInTheDialogStandsInTheListWithItsDescription) {
    program->main_window()->show_page(2);
    state().lists.edit_list[1] = media("news.mp3", 60);
    // These values imitate the state after a click on the first row of the edit list: new elements
    // go in at place 1, and replace_mode 0 inserts them instead of overwriting. The emptied
    // template makes the dialog open without values from an earlier element.
    state().lists.current_list = 1;
    state().lists.insert_position = 1;
    state().lists.replace_mode = 0;
    init_object(state().lists.element_template[3]);
    // Fixed titles replace the real desktop, whose windows differ from machine to machine. The
    // second one is the main window's own title, which the chooser has to leave out.
    playlists().set_desktop_windows([this] {
        return std::vector<DesktopWindow>{
            {1, "Studio player"}, {2, win->windowTitle().toStdString()}, {3, "Mixer"}};
    });
    playlists().playlistmenu(14);
    EventWindow& events = *playlists().event_window();
    Form* dialog = events.dimmievento();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    auto* kinds = find_control<QComboBox>(dialog, "scrivievento");
    // Kinds are looked up by their code, not by row, so the order of the entries in the box may
    // change without breaking the test.
    const int refrain = kinds->findData(6);
    ASSERT_GE(refrain, 0);
    kinds->setCurrentIndex(refrain);
    emit kinds->activated(refrain);
    EXPECT_TRUE(find_control<QWidget>(dialog, "frdimmieventodurata")->isVisible());
    find_control<QComboBox>(dialog, "cbdurataevento", 2)->setCurrentIndex(30);
    screenshot(dialog, "dimmievento");
    CommandButton* confirm = program->command_bars().button(190);
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->icon(), Qt::LeftButton);
    test::pump();
    EXPECT_FALSE(dialog->isVisible());

    // A copy, not a reference: later steps insert other events at place 1, and this one is still
    // needed to prefill the dialog.
    const playout_element e = state().lists.edit_list[1];
    EXPECT_EQ(e.kind, element_kind::event);
    EXPECT_EQ(e.sub_type, 6);
    EXPECT_EQ(read_field(e.file_name), "REFRAIN");
    EXPECT_FLOAT_EQ(e.duration, 30);
    EXPECT_EQ(e.validity_rule.day_flags, 127) << "valid every day";
    EXPECT_EQ(read_field(state().lists.edit_list[2].file_name), "news.mp3") << "inserted before";
    // The description is left in element_description, not returned. The call works on a second
    // copy, so e stays as it was read from the list.
    playout_element described = e;
    playlists().element_lists()->descrivioggetto(described);
    ListView* view = program->playlistview()(1);
    EXPECT_EQ(from_qstring(view->rows().text(0, 2)),
              playlists().element_lists()->element_description.line_text);
    EXPECT_NE(from_qstring(view->rows().text(0, 2)).find("REFRAIN"), std::string::npos);

    // The element clicked in a list prefills the dialog: its kind and its duration.
    state().lists.element_template[3] = e;
    playlists().playlistmenu(14);
    EXPECT_EQ(kinds->currentData().toInt(), 6);
    EXPECT_EQ(find_control<QComboBox>(dialog, "cbdurataevento", 2)->currentText(), "30");
    // Closing only hides the dialog, so the pointers dialog and kinds stay valid and are used
    // again below. The kind box is emptied on closing, so the next opening does not start with the
    // old choice.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible()) << "closing by the frame hides the dialog";
    EXPECT_TRUE(kinds->currentText().isEmpty());

    // A window's title: the chooser lists the desktop's windows but never the program's own.
    init_object(state().lists.element_template[3]);
    playlists().playlistmenu(14);
    const int window_kind = kinds->findData(20);
    kinds->setCurrentIndex(window_kind);
    emit kinds->activated(window_kind);
    find_control<QPushButton>(dialog, "cmdeventoagenda")->click();
    Form* chooser = events.frmsceltafinestra();
    ASSERT_NE(chooser, nullptr);
    auto* windows = find_control<ListView>(chooser, "lwlistafinestre");
    // Three windows were supplied and one is the program's own, so two rows remain, in the order
    // supplied.
    ASSERT_EQ(windows->rows().row_count(), 2);
    EXPECT_EQ(windows->rows().text(0, 0), "Studio player");
    EXPECT_EQ(windows->rows().text(1, 0), "Mixer");
    screenshot(chooser, "frmsceltafinestra");
    windows->select_only(0);
    emit windows->double_click();
    ASSERT_TRUE(test::pump_until([&] { return !chooser->isVisible(); }));
    EXPECT_EQ(find_control<QLineEdit>(dialog, "tbeventovornalive")->text(), "Studio player");

    // A typed name that no kind has makes an event of its own (254).
    state().lists.insert_position = 1;
    kinds->setFocus();
    // Selecting the old text first makes the typed name replace it. An index of -1 then confirms
    // that the box holds free text and not one of its entries.
    kinds->lineEdit()->selectAll();
    QTest::keyClicks(kinds->lineEdit(), "Open the doors");
    EXPECT_EQ(kinds->currentIndex(), -1);
    QTest::mouseClick(confirm->icon(), Qt::LeftButton);
    test::pump();
    EXPECT_EQ(state().lists.edit_list[1].sub_type, event_code::unknown);
    EXPECT_EQ(read_field(state().lists.edit_list[1].file_name), "OPEN THE DOORS");
}

TEST_F(EditorProgramTest, ThePagesOptionsDatesCsvAndExpiredEntriesFollowTheirRules) {
    program->main_window()->show_page(2);
    QTabWidget* pages = editor().pltab();
    QTabWidget* parameters = editor().plparametritab();
    // The loop ends on page 4, and the two checks that follow rely on that page still being the
    // current one.
    for (int p = 0; p < 5; ++p) {
        pages->setCurrentIndex(p);
        screenshot(form(), "editascaletta_page" + std::to_string(p + 1));
    }
    EXPECT_TRUE(parameters->isHidden()) << "the podcast page has no parameters";
    EXPECT_FALSE(program->command_bars().button(63)->isVisible());
    pages->setCurrentIndex(1);
    EXPECT_FALSE(parameters->isHidden());
    EXPECT_TRUE(program->command_bars().button(64)->isVisible());
    EXPECT_FALSE(program->command_bars().button(65)->isVisible()) << "no copy of a minilist";
    pages->setCurrentIndex(0);
    for (int t = 0; t < 4; ++t) {
        parameters->setCurrentIndex(t);
        screenshot(form(), "editascaletta_parameters" + std::to_string(t + 1));
    }

    // Options: the caption label clicks its box; 5 is refused while 0 is set; 1 and 3 exclude each other.
    parameters->setCurrentIndex(0);
    auto* option0 = control<QCheckBox>("chkopzioniplaylist", 0);
    auto* option5 = control<QCheckBox>("chkopzioniplaylist", 5);
    ASSERT_TRUE(option0->isChecked());
    // Option 0 is set, so this click must leave 5 off. Once 0 has been cleared through its own
    // label, 5 can be set, and setting 0 again takes 5 away. For options 1 and 3 the later click
    // wins.
    QTest::mouseClick(control<QWidget>("lbchkopzioniplaylist", 5), Qt::LeftButton);
    EXPECT_FALSE(option5->isChecked());
    QTest::mouseClick(control<QWidget>("lbchkopzioniplaylist", 0), Qt::LeftButton);
    option5->click();
    EXPECT_TRUE(option5->isChecked());
    option0->click();
    EXPECT_FALSE(option5->isChecked());
    control<QCheckBox>("chkopzioniplaylist", 1)->click();
    control<QCheckBox>("chkopzioniplaylist", 3)->click();
    EXPECT_FALSE(control<QCheckBox>("chkopzioniplaylist", 1)->isChecked());

    // The first day of the range, chosen with the date picker, also becomes the last day.
    parameters->setCurrentIndex(1);
    // The index links button and label: 18 is the first day and 19 the last, while button 20
    // clears the range.
    control<QPushButton>("cmdmostradata", 18)->click();
    DatePicker* picker = playlists().date_picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->salvadata()->isVisible());
    EXPECT_EQ(picker->chosen_day(), today_day_number()) << "a label without a day shows today";
    screenshot(picker->salvadata(), "salvadata");
    // Three days ahead, because the picker opens on today: a result of today would not show
    // whether the chosen day was used. The labels keep the day number in their tag and the
    // readable date in their text, so both are checked.
    picker->svdata_DateClick(today_day_number() + 3);
    find_control<QPushButton>(picker->salvadata(), "okdata")->click();
    EXPECT_FALSE(picker->salvadata()->isVisible());
    const std::string day = std::to_string(today_day_number() + 3);
    EXPECT_EQ(tag(control<QWidget>("lbmostradata", 18)), day);
    EXPECT_EQ(tag(control<QWidget>("lbmostradata", 19)), day);
    EXPECT_EQ(from_qstring(control<QLabel>("lbmostradata", 19)->text()),
              PlaylistEditing::date_caption(today_day_number() + 3));
    control<QPushButton>("cmdmostradata", 20)->click();
    EXPECT_TRUE(tag(control<QWidget>("lbmostradata", 18)).empty());

    // CSV of the minilist page's list; none on the generator page.
    const std::string folder = app_ + "Download/Playlist/";
    std::vector<playout_element> two{media("a.mp3", 60), media("b.mp3", 60)};
    fs::create_directories(folder);
    // Written before its page is opened, so the list that is exported already contains it.
    ASSERT_TRUE(write_file_atomic(folder + "Block.mpl", playlist_file_bytes("Block", "x", 0, 120, two)));
    pages->setCurrentIndex(1);
    parameters->setCurrentIndex(3);
    control<QPushButton>("cmdesportacsvricercaplaylist")->click();
    const std::string csv = app_ + "CSV/Minilist_" + format_date(today(), "ddmmyyyy") + ".csv";
    ASSERT_TRUE(fs::exists(csv)) << log();
    // The file starts with the three bytes of the UTF-8 byte order mark, by which spreadsheets
    // recognise the encoding. A heading line and one line for the only minilist follow, each ended
    // by CR LF.
    EXPECT_EQ(test::read_text(csv), "\xEF\xBB\xBF" + text(67) + "\r\nBlock\r\n");
    EXPECT_EQ(opened, std::vector<std::string>{csv});
    pages->setCurrentIndex(3);
    control<QPushButton>("cmdesportacsvricercaplaylist")->click();
    // The count is still 1 from the export before, so the button on the generator page opened
    // nothing.
    EXPECT_EQ(opened.size(), 1u);

    // Expired entries: both dates before today; a list ending today is not.
    const std::string ended = "0812-SuMoTuWeThFrSa------_Old__" +
                              format_date_serial(today_day_number() - 9, "ddmmyy") + "__" +
                              format_date_serial(today_day_number() - 2, "ddmmyy") + ".vornap";
    // The boundary case: its last day is today, so it still counts as current. The other list
    // ended two days ago. Both began nine days ago, so only the last day tells them apart.
    const std::string current = "0812-SuMoTuWeThFrSa------_Now__" +
                                format_date_serial(today_day_number() - 9, "ddmmyy") + "__" +
                                format_date_serial(today_day_number(), "ddmmyy") + ".vornap";
    ASSERT_TRUE(write_file_atomic(folder + ended, playlist_file_bytes("Old", "x", 1, 120, two)));
    ASSERT_TRUE(write_file_atomic(folder + current, playlist_file_bytes("Now", "x", 1, 120, two)));
    pages->setCurrentIndex(0);
    control<QPushButton>("cmdeliminaplaylistscadute")->click();
    // The button marks the expired files in the list, and the test reads that selection. Equality
    // with a single name also shows that the current list was not picked.
    const std::vector<std::string> selected = editor().selected_files(0);
    EXPECT_EQ(selected, std::vector<std::string>{ended});
}

}  // namespace
// The editor's New button, run by a screen reader's press action and by Space on the focused button
// as by a click: the edited playlist is emptied each time.
TEST_F(EditorProgramTest, TheNewButtonRunsFromTheAccessiblePressActionAndFromTheKeyboard) {
    program->main_window()->show_page(2);
    CommandButton* fresh = program->command_bars().button(59);
    ASSERT_NE(fresh, nullptr);
    // The interface belongs to Qt's accessibility cache, so the test must not delete it.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(fresh->icon());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), fresh->caption_text());
    ASSERT_NE(button->actionInterface(), nullptr);
    for (const char* how : {"press action", "space"}) {
        SCOPED_TRACE(how);
        // The list is filled again in each round; otherwise the second way of pressing would find
        // it already empty and prove nothing.
        state().lists.edit_list[1] = media("news.mp3", 90);
        playlists().element_lists()->display_playlist(1);
        // Compares the characters: how is a plain pointer, and == would compare addresses.
        if (std::strcmp(how, "space") == 0) {
            // The key goes to the button as to the focused one (another window of the program may be
            // the active one).
            QTest::keyClick(fresh->icon(), Qt::Key_Space);
        } else {
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        test::pump();
        EXPECT_EQ(state().lists.edit_list[1].kind, element_kind::empty);
    }
}

}  // namespace vorna
