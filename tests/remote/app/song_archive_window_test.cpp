// The song archive window in the running program (offscreen) on an archive of 20,480 songs made by
// rule (tests/remote/songs/song_fixture.h): the rows and their texts, the filters with the counts the
// rule gives, appending songs to the edit list, the CSV export against a golden file, deleting songs
// with the questions and the operator's level, and the refresh of the visible rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <filesystem>

#include "app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/app/remote_wiring.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/app/studio_link_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/main/progress_window.h"
#include "remote/main/question_window.h"
#include "remote/songs/csv_export_window.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_fixture.h"
#include "remote/songs/songlist_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
// The song counts expected in the filter cases and the bounds 1..20480 in the log check hold for
// this number of songs, so a change here means working those out again.
constexpr std::int32_t kSongs = 20480;

// Each test runs a program of its own in its own temporary folder, on a fresh copy of the same
// archive. SetUp starts the program first, then puts the archive file into its download folder and
// loads it by hand. Tests drive the command bar buttons or call the window's handlers directly,
// and read the result from the list models, the program state and the log file. The raw pointers
// win, songs and window belong to the program and end with it.
class SongArchiveWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Built once for the suite. Tests change the loaded records or the file in their own
        // folder, not these bytes, so one test's deletions do not reach the next.
        archive_bytes = new std::vector<std::uint8_t>(test::fixture_archive_file(kSongs));
    }
    static void TearDownTestSuite() {
        delete archive_bytes;
        archive_bytes = nullptr;
    }
    void SetUp() override {
        // Qt's test mode moves the standard paths to test locations, so a run leaves the user's
        // own settings alone.
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("songlist");
        // Read before the program is made, so that TearDown can put the same folder back.
        previous_app_ = app_folder();
        app_ = folder_->path() + "app/";
        program = make_remote_program(test::quiet_program_options(app_));
        // A fatal failure in SetUp skips the test's body, but TearDown still runs, so it has to
        // cope with a program that did not start.
        ASSERT_TRUE(program->start());
        win = program->main_window();
        songs = program->part<ProgramSongArchive>();
        ASSERT_NE(songs, nullptr);
        window = songs->window();
        ASSERT_NE(window, nullptr);
        test::write_bytes(app_ + "Download/VornaSongs.dat", *archive_bytes);
        // The load has to succeed before a test reads rows: the expected counts and texts come
        // from this archive.
        ASSERT_EQ(songs->archive()->load_song_archive(), SongArchiveLoad::loaded);
        win->maintab()->show();  // as while connected
        // List 20 lies on page 1, and a widget counts as visible when its parents are shown too.
        // Without this page the visibility checks would fail.
        win->show_page(1);
        test::pump();
    }
    void TearDown() override {
        // The answerer is set for the whole process and may hold references to a test's local
        // variables, which are gone by now, so it is cleared before the program goes down.
        set_question_answerer(nullptr);
        // The program ends while its folder is still the application folder; the old folder comes
        // back after that.
        program.reset();
        set_app_folder(previous_app_);
    }
    std::string text(int n) const { return program->texts().text(n); }
    // Reads the whole log file anew at each call, so a check sees lines written just before it.
    std::string log() const { return test::read_text(debug_log_path()); }
    // List 20 holds the full archive and list 21 the result of a search.
    SongListModel& rows(int list) { return *window->model(list); }
    // Gives -1 for a song without a row, which the delete and refresh tests rely on.
    int row_of(int list, std::int32_t song) { return rows(list).row_of(song); }
    // Columns count from 1 here and from 0 in the model: cell(20, 4, 7) reads model column 6 of
    // the row that shows song 4.
    std::string cell(int list, std::int32_t song, int column) {
        return from_qstring(rows(list).text(row_of(list, song), column - 1));
    }
    // Presses a command bar button with the mouse and lets the pending events run, so the effects
    // can be checked after the call. A missing button ends this helper with a failure but not the
    // calling test.
    void click(int button) {
        CommandButton* b = program->command_bars().button(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b->icon(), Qt::LeftButton);
        test::pump();
    }

    static std::vector<std::uint8_t>* archive_bytes;
    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_, app_;
    std::unique_ptr<RemoteProgram> program;
    MainWindow* win = nullptr;
    ProgramSongArchive* songs = nullptr;
    SongListWindow* window = nullptr;
};

std::vector<std::uint8_t>* SongArchiveWindowTest::archive_bytes = nullptr;

TEST_F(SongArchiveWindowTest, TheArchiveFillsList20InArtistOrderWithTheTextsOfTheRecords) {
    ListView* all = program->playlistview()(20);
    ASSERT_EQ(all, window->list(20)) << "list 20 is element 20 of playlistview";
    EXPECT_TRUE(win->page(1)->isAncestorOf(all));
    EXPECT_TRUE(all->isVisible());
    EXPECT_FALSE(window->list(21)->isVisible());
    ASSERT_EQ(rows(20).row_count(), kSongs);
    EXPECT_EQ(all->rows().column_count(), 47);
    // Compares neighbouring rows in steps of 97, that is 0 with 1, 97 with 98 and so on: 212 pairs
    // instead of 20,479. Case is ignored, as in the list's order.
    for (int r = 1; r < kSongs; r += 97) {
        const QString a = rows(20).text(r - 1, 0), b = rows(20).text(r, 0);
        ASSERT_LE(QString::compare(a, b, Qt::CaseInsensitive), 0) << r;
    }
    EXPECT_EQ(rows(20).text(0, 0), "Artist 0");

    // Song 4: Intro 9 s, End 184 s, 1954, Dance, language 1; song 3 has an Outro below 1 s.
    EXPECT_EQ(cell(20, 4, 1), "Artist 4");
    EXPECT_EQ(cell(20, 4, 2), "Song 4");
    // The name is looked up in the configuration, so the check does not depend on the wording of
    // the language list.
    EXPECT_EQ(cell(20, 4, 3), program->state().config.language_list.name(1));
    EXPECT_EQ(cell(20, 4, 4), "Dance");
    EXPECT_EQ(cell(20, 4, 7), "1954");
    EXPECT_EQ(cell(20, 4, 8), "--:09");
    EXPECT_EQ(cell(20, 4, 9), "--:30");
    EXPECT_EQ(cell(20, 4, 10), "--:14");
    // 184 s are 3 minutes and 4 seconds; the hour that is not needed shows as a dash.
    EXPECT_EQ(cell(20, 4, 11), "-:03:04");
    EXPECT_EQ(cell(20, 3, 10), "") << "Outro below 1 s";
    EXPECT_EQ(cell(20, 4, 12), "") << "no first day";
    EXPECT_EQ(cell(20, 4, 16), "   4");
    EXPECT_EQ(cell(20, 65, 33), "Alias A+Alias B");
    EXPECT_EQ(cell(20, 4, 39), "00004");
    EXPECT_EQ(rows(20).icon(row_of(20, 4)), 1);
    EXPECT_EQ(rows(20).icon(row_of(20, 16)), 50) << "a video song";
    EXPECT_EQ(rows(20).cell_colours(row_of(20, 10), 0).text, colour_green) << "a hit-list song";
    // The row's tag is the song number as plain text, without the padding of columns 16 and 39.
    EXPECT_EQ(rows(20).tag(row_of(20, 4)), "4");

    // The refresh writes the caption the main window shows on this page.
    songs->aggiornalistacanzoni_Timer();
    // rfind with position 0 can match at the start alone, so this checks that the caption begins
    // with the text and the count.
    EXPECT_EQ(window->caption().toStdString().rfind(text(70) + ": 20480", 0), 0u)
        << window->caption().toStdString();
    EXPECT_NE(win->form()->windowTitle().indexOf(QStringLiteral(": 20480")), -1);
}

TEST_F(SongArchiveWindowTest, TheFiltersFindTheSongsTheirRulesSay) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything and get
        // the window as their argument.
        void (*set)(SongListWindow& w);
        int count;
    };
    // The lower-case artist and the genre in capitals show that case does not matter. Filters set
    // together must all hold: artist 7 alone gives 440 songs and the years from 1990 give 293, but
    // both together give 5.
    const Case cases[] = {
        {"artist", [](SongListWindow& w) { w.search_box(0)->setText("artist 7"); }, 440},
        {"genre in capitals",
         [](SongListWindow& w) { w.combo("cbricercagenere", 1)->setCurrentText("ROCK"); }, 3072},
        {"year from 1990", [](SongListWindow& w) { w.combo("cbricercaanno", 0)->setCurrentText("1990"); },
         293},
        {"year up to 1990", [](SongListWindow& w) { w.combo("cbricercaanno", 1)->setCurrentText("1990"); },
         12012},
        {"years 2000 to 1995",
         [](SongListWindow& w) {
             // The first box holds the later year here; the case fixes the count for a range
             // entered in that order.
             w.combo("cbricercaanno", 0)->setCurrentText("2000");
             w.combo("cbricercaanno", 1)->setCurrentText("1995");
         },
         1752},
        {"hour band + 5", [](SongListWindow& w) { w.combo("cbricercafasce")->setCurrentText("+ 5"); }, 19626},
        {"hour band - 23", [](SongListWindow& w) { w.combo("cbricercafasce")->setCurrentText("- 23"); }, 853},
        {"weekday + Monday", [](SongListWindow& w) { w.combo("cbricercasettimana")->setCurrentIndex(2); },
         17554},
        {"weekday - Sunday", [](SongListWindow& w) { w.combo("cbricercasettimana")->setCurrentIndex(8); },
         2925},
        {"hit list and video",
         [](SongListWindow& w) {
             // A click toggles the box, so this ticks it only because button 51 was pressed before
             // the case.
             w.check("solohitlist")->click();
             w.check("solovideo")->click();
         },
         256},
        {"artist and year",
         [](SongListWindow& w) {
             w.search_box(0)->setText("Artist 7");
             w.combo("cbricercaanno", 0)->setCurrentText("1990");
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Button 51 comes before each case so that its count stands for its own filters and not
        // for those left by the case before. Button 50 then starts the search.
        click(51);
        c.set(*window);
        click(50);
        ASSERT_TRUE(window->list(21)->isVisible());
        EXPECT_EQ(rows(21).row_count(), c.count);
        EXPECT_EQ(window->visible_list(), 21);
    }
    EXPECT_NE(log().find(text(82) + " - "), std::string::npos) << "each search is logged";

    // Nothing found: the progress window says so and the full list stays.
    click(51);
    // No title contains this text. An empty result must not replace the full list with an empty
    // one.
    window->search_box(1)->setText("zzz");
    click(50);
    EXPECT_FALSE(window->list(21)->isVisible());
    EXPECT_TRUE(window->list(20)->isVisible());
    EXPECT_EQ(from_qstring(program->progress()->label()->text()), text(81));

    // Only punctuation and quotes: nothing is searched, and the log says why.
    click(51);
    // Not an empty box, but nothing in it can be searched for, so list 20 stays in view.
    window->search_box(0)->setText(".*[(\"");
    click(50);
    EXPECT_EQ(window->visible_list(), 20);
    EXPECT_NE(log().find("holds no letter or digit to search for"), std::string::npos);

    // The search follows the operator's typing.
    click(51);
    // Button 50 is not pressed here: the search starts by itself after the keys, hence the wait of
    // up to 3 seconds.
    QTest::keyClicks(window->search_box(1), "Song 1024");
    ASSERT_TRUE(test::pump_until([&] { return window->visible_list() == 21; }, 3000));
    // Song 1024 itself and songs 10240 to 10249 contain the typed text: 1 + 10 = 11.
    EXPECT_EQ(rows(21).row_count(), 11);
    // Offscreen it can happen that no widget has the focus, and that is accepted too; focus on
    // another widget is not.
    EXPECT_TRUE(window->search_box(1)->hasFocus() || !QApplication::focusWidget()) << "typing keeps its box";
}

TEST_F(SongArchiveWindowTest, AppendPutsTheSelectedSongsAfterTheLastElementInTheirOrder) {
    RemoteState& state = program->state();
    // Elements count from 1. Five songs, 101 to 105, fill the list so that 6 is the first empty
    // element.
    for (std::size_t p = 1; p <= 5; ++p) {
        state.lists.edit_list[p].kind = element_kind::song;
        state.lists.edit_list[p].song_index = 100 + static_cast<std::int32_t>(p);
    }
    state.lists.current_list = 1;
    ListView* all = window->list(20);
    all->set_selected(0, true);
    all->set_selected(1, true);
    // Taken before the click, since the expected order is the order of the rows.
    const std::int32_t first = rows(20).song_of(0), second = rows(20).song_of(1);
    click(53);
    EXPECT_EQ(state.lists.edit_list[6].song_index, first);
    EXPECT_EQ(state.lists.edit_list[7].song_index, second);
    EXPECT_EQ(state.lists.edit_list[8].kind, element_kind::empty);
    // Appending must leave the elements before it as they were.
    EXPECT_EQ(state.lists.edit_list[5].song_index, 105);
    EXPECT_TRUE(all->selected_rows().empty()) << "each added row is deselected";
    EXPECT_EQ(win->shown_page(), 2);
}

TEST_F(SongArchiveWindowTest, TheCsvExportOfTheSearchResultMatchesTheGoldenFile) {
    std::vector<std::string> opened;
    // The opener records the path instead of starting an outside program. Its call also tells the
    // test below that the file is ready.
    songs->set_shell_opener([&opened](const std::string& p) { opened.push_back(p); });
    window->search_box(1)->setText("Song 1007");
    click(50);
    // Song 1007 and songs 10070 to 10079, so row 10 used below is the last one.
    ASSERT_EQ(rows(21).row_count(), 11);
    ListView* found = window->list(21);
    for (int r : {0, 3, 10}) found->set_selected(r, true);
    window->songlist_MenuEvent(501);
    CsvExportWindow* csv = songs->csv_export_window();
    ASSERT_NE(csv->focsvcolonne(), nullptr);
    EXPECT_EQ(csv->list(), 21);
    EXPECT_EQ(csv->column_box(13), nullptr) << "a column without caption has no box";
    for (int column : {1, 2, 7, 11, 28}) csv->column_box(column)->click();
    QTest::mouseClick(csv->focsvcolonne()->control<QPushButton>("cmdcsvcolonne"), Qt::LeftButton);
    // Both conditions are needed: before the export begins exporting() may be false as well, and
    // opened[0] is read right after.
    ASSERT_TRUE(test::pump_until([&] { return !csv->exporting() && !opened.empty(); }, 5000));
    const std::string expected = std::string(VORNA_FIXTURES_DIR) + "/songs/song_export.csv";
    const std::vector<std::uint8_t> written = test::read_bytes(opened[0]);
    // On a mismatch the written file is kept in the output folder, where it can be compared with
    // the golden one.
    if (written != test::read_bytes(expected))
        test::write_bytes(std::string(VORNA_TEST_OUTPUT_DIR) + "/song_export.actual.csv", written);
    EXPECT_EQ(written, test::read_bytes(expected)) << opened[0];
    EXPECT_NE(opened[0].find("/CSV/" + cut_and_trim(text(1014)) + "_"), std::string::npos);
    // Column 7 was ticked for list 21, yet the choice is asked of list 20: the two lists share
    // their columns.
    const CsvColumnChoices choices(program->state().config.csv_column_choices.all());
    EXPECT_TRUE(choices.chosen(20, 7)) << "list 20 takes list 21's choice";

    // The choice comes back in the window, and select-all twice leaves no box ticked.
    window->songlist_MenuEvent(501);
    ASSERT_NE(csv->focsvcolonne(), nullptr);
    EXPECT_TRUE(csv->column_box(7)->isChecked());
    // With some boxes ticked and others not, the first call ticks them all and the second clears
    // them all.
    csv->cmdstampacolonna_Click();
    EXPECT_TRUE(csv->column_box(47)->isChecked()) << "every box, up to the last column";
    csv->cmdstampacolonna_Click();
    EXPECT_FALSE(csv->column_box(7)->isChecked());
    EXPECT_FALSE(csv->column_box(47)->isChecked());
}

TEST_F(SongArchiveWindowTest, DeletingSongsAsksEachAndNeedsTheSecondLevel) {
    std::vector<std::string> asked;
    int answer = 11;
    // Both variables are captured by reference: the test changes answer between runs, and asked
    // counts the questions of the current run once it is cleared.
    set_question_answerer([&](const QuestionRequest& q) {
        asked.push_back(q.text);
        return answer;
    });
    ListView* all = window->list(20);
    for (int r : {0, 1, 2}) all->set_selected(r, true);
    // The song numbers are noted now, because deleting moves other songs into these rows.
    const std::int32_t a = rows(20).song_of(0), b = rows(20).song_of(1), c = rows(20).song_of(2);
    window->listadellecanzoni_Timer(20, 4);
    // Three songs are selected but one question comes: the yes to the first meets the refusal for
    // level 0, and the run ends there.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Artist 0 - "), std::string::npos) << asked[0];
    EXPECT_NE(log().find(text(1176)), std::string::npos) << "level 0: refused";
    // A record that still has its file name still holds its song.
    EXPECT_TRUE(read_field(program->state().archive.songs[static_cast<std::size_t>(a)].file_name) != "");
    EXPECT_TRUE(all->isEnabled());

    program->part<ProgramStudioLink>()->link().session().login_level = 2;
    asked.clear();
    answer = 13;  // keep the first ...
    // The three rows are still selected from the refused run. Answer 13 keeps the song asked about
    // and goes on to the next.
    window->listadellecanzoni_Timer(20, 5);
    ASSERT_EQ(asked.size(), 3u) << "one question per song";
    EXPECT_NE(asked[0].find(text(188)), std::string::npos) << "command 5 names the studio's disk";
    EXPECT_EQ(rows(20).row_count(), kSongs);

    asked.clear();
    answer = 12;  // ... then yes to all
    // Selected anew, so the run does not depend on what the one before left selected.
    for (int r : {0, 1, 2}) all->set_selected(r, true);
    window->listadellecanzoni_Timer(20, 4);
    EXPECT_EQ(asked.size(), 1u) << "yes to all asks no more";
    EXPECT_EQ(rows(20).row_count(), kSongs - 3);
    // A deleted song has lost its row as well as the file name in its record; the other records
    // keep their numbers.
    for (std::int32_t song : {a, b, c}) {
        EXPECT_EQ(row_of(20, song), -1);
        EXPECT_EQ(read_field(program->state().archive.songs[static_cast<std::size_t>(song)].file_name), "");
    }
    EXPECT_NE(log().find("Erasing Artist 0 - "), std::string::npos);
    EXPECT_TRUE(all->isEnabled()) << "the lists are enabled again";

    asked.clear();
    answer = 14;
    for (int r : {0, 1}) all->set_selected(r, true);
    window->listadellecanzoni_Timer(20, 4);
    EXPECT_EQ(asked.size(), 1u) << "the fourth button stops at once";
    // Still 20,477 rows: with answer 14 not even the first selected song goes.
    EXPECT_EQ(rows(20).row_count(), kSongs - 3);
}

TEST_F(SongArchiveWindowTest, TheRefreshWritesOnlyChangedVisibleRowsAndDropsTemporarySongs) {
    const std::int32_t top = rows(20).song_of(0), below = rows(20).song_of(1);
    // Brings the visible rows in line with their records first, so that the next refresh of row 0
    // has nothing to write.
    songs->aggiornalistacanzoni_Timer();
    EXPECT_FALSE(rows(20).refresh_row(0)) << "a row that shows its song as it is";
    song_record& s = program->state().archive.songs[static_cast<std::size_t>(top)];
    // Changes the record alone. The row learns of it through refresh_row, which returns true when
    // it wrote something.
    write_field(s.title, "Changed");
    EXPECT_TRUE(rows(20).refresh_row(0));
    EXPECT_EQ(rows(20).text(0, 1), "Changed");
    // State -1 marks a temporary song.
    program->state().archive.songs[static_cast<std::size_t>(below)].record_state = -1;
    songs->aggiornalistacanzoni_Timer();
    EXPECT_EQ(row_of(20, below), -1) << "a temporary song leaves at the next refresh";
    EXPECT_EQ(rows(20).row_count(), kSongs - 1);

    // 20480 + 50 = 20530, past the last song: the call must log it and leave the list alone.
    window->refresh_song_list_item(20, kSongs + 50);
    EXPECT_NE(log().find("refresh_song_list_item: song 20530 is outside 1..20480"), std::string::npos);
    // This song already has its row, so the count stays at 20,479.
    window->add_song_list_item(20, top);
    EXPECT_EQ(rows(20).row_count(), kSongs - 1) << "a song gets one row";
}

TEST_F(SongArchiveWindowTest, ColumnWidthsFollowTheFlagsAndTheSavedWidthsAndMirrorBetweenTheLists) {
    RemoteState& state = program->state();
    auto& shown = state.config.studio_settings->song_column_shown;
    // Columns 1 to 30 are shown and 31 to 47 hidden.
    for (int c = 1; c <= 47; ++c) shown[c] = c <= 30 ? 1 : 0;
    // The saved widths count columns from 1 and the list from 0, so column 2 here is
    // column_width_twips(1) below.
    state.config.list_column_widths[SettingsState::column_width_index(20, 2)] = 4000;
    state.config.list_column_widths[SettingsState::column_width_index(20, 4)] = -77777;  // another version's
    window->impostacolonnecanzoni();
    ListView* all = window->list(20);
    ListView* found = window->list(21);
    // Widths are set in whole pixels, and a pixel is 15 twips at 96 dpi, so the value read back
    // may differ a little.
    EXPECT_NEAR(all->column_width_twips(1), 4000, 20);
    EXPECT_NEAR(all->column_width_twips(3), 1200, 20) << "a width of another version gives the default";
    EXPECT_NE(log().find("Saved width -77777 of song column 4"), std::string::npos);
    // Index 30 is column 31, the first hidden one.
    EXPECT_LE(all->column_width_px(30), 1) << "a hidden column";
    EXPECT_EQ(all->header()->sectionResizeMode(30), QHeaderView::Fixed) << "cannot be widened";
    EXPECT_EQ(all->header()->sectionResizeMode(0), QHeaderView::Interactive);

    // A resize in either list sets the same column in the other. The width is also saved under
    // list 20, though list 21 was the one changed.
    found->setColumnWidth(4, 222);
    EXPECT_EQ(all->column_width_px(4), 222) << "list 20 follows list 21";
    EXPECT_EQ(state.config.list_column_widths[SettingsState::column_width_index(20, 5)],
              found->column_width_twips(4));
    all->setColumnWidth(5, 150);
    EXPECT_EQ(found->column_width_px(5), 150);
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

// A song column's width and a CSV column choice the operator made come back at the next start.
TEST_F(SongArchiveWindowTest, SongColumnWidthsAndCsvChoicesComeBackAtTheNextStart) {
    ListView* all = window->list(20);
    all->setColumnWidth(1, 333);
    // Read back from the list, because the 333 pixels are saved in twips.
    const int twips = all->column_width_twips(1);
    // The object works on the configuration's own data, so a choice set through this temporary
    // stays after it is gone.
    CsvColumnChoices(program->state().config.csv_column_choices.all()).set(20, 7, true);
    program->finish();
    // From here on win, songs and window no longer point to anything; the rest of the test asks
    // the new program for its parts.
    program.reset();

    // The same folder as before, so the second program reads what the first one saved.
    program = make_remote_program(test::quiet_program_options(app_));
    ASSERT_TRUE(program->start());
    SongListWindow* again = program->part<ProgramSongArchive>()->window();
    RemoteState& state = program->state();
    EXPECT_EQ(state.config.list_column_widths[SettingsState::column_width_index(20, 2)], twips);
    // Only list 20 was resized; list 21 has the width through the mirroring.
    EXPECT_EQ(state.config.list_column_widths[SettingsState::column_width_index(21, 2)], twips);
    EXPECT_TRUE(CsvColumnChoices(program->state().config.csv_column_choices.all()).chosen(20, 7));
    // A hidden column is at most a pixel wide, so column 2 has to be shown before its width can be
    // compared.
    state.config.studio_settings->song_column_shown[2] = 1;
    again->impostacolonnecanzoni();
    EXPECT_EQ(again->list(20)->column_width_twips(1), twips);
    EXPECT_EQ(again->list(21)->column_width_twips(1), twips);
}

}  // namespace
}  // namespace vorna
