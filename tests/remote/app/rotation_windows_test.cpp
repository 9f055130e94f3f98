// The rotation's windows in the running program (offscreen): the random-song window counts what the
// engine counts for the fixture archive as its combos and boxes change and inserts the request; a
// media file added on the random-files page gets its category in the editor, goes to the studio
// simulator (the record, the trailer, the file) and shows on the page; the random-file chooser puts a
// random-file element into the edit list. Each window is saved as a picture in the test's output.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <optional>

#include "app_test_support.h"
#include "platform/audio/audio_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/app/rotation_subsystem.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/app/studio_link_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/playlists/element_lists.h"
#include "remote/records/command_codes.h"
#include "remote/records/list_numbers.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/random_category_window.h"
#include "remote/rotation/random_file_chooser_window.h"
#include "remote/rotation/random_file_commands.h"
#include "remote/rotation/random_files_window.h"
#include "remote/rotation/random_song_window.h"
#include "remote/rotation/song_rotation.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_columns.h"
#include "remote/songs/song_fixture.h"
#include "remote/songs/tag_trailer_io.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

const std::string kStoredPassword = encipher_text("demo", kDefaultTextCipherKey);

class RotationWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("rotwin");
        previous_app_ = app_folder();
        app_ = folder_->path() + "app/";
        const std::string studio = folder_->path() + "studio/";
        fs::create_directories(studio);
        test::write_bytes(studio + "VornaSongs.dat", test::song_archive_file({{"Alpha", "One"}}));
        std::vector<std::uint8_t> catalogue(kRandomFileSize, 0);
        const float version = 8.5f;
        std::memcpy(catalogue.data(), &version, sizeof version);
        test::write_bytes(studio + "VornaRandom.dat", catalogue);
        studiosim::SimOptions so;
        so.password = kStoredPassword;
        so.fixtures_folder = studio;
        so.package_extras["VornaStudiocfg.tmp"] = studiosim::demo_studio_settings_file();
        sim = std::make_unique<studiosim::StudioSim>(so);
        ASSERT_TRUE(sim->start());
        ProgramOptions o = test::quiet_program_options(app_);
        o.chooser_dialogs = [this](QWidget*) {
            return std::make_unique<test::AnsweringDialogs>(&chosen_paths);
        };
        program = make_remote_program(std::move(o));
        ASSERT_TRUE(program->start());
        rotation = program->part<ProgramRotation>();
        ASSERT_NE(rotation, nullptr);
        playlists = program->part<ProgramPlaylists>();
        ASSERT_NE(playlists, nullptr);
        win = program->main_window();
        win->maintab()->show();  // as while connected
    }
    void TearDown() override {
        program.reset();
        sim.reset();
        set_app_folder(previous_app_);
    }
    std::string log() const { return test::read_text(debug_log_path()); }
    void click(int button) {
        CommandButton* b = program->command_bars().button(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b->icon(), Qt::LeftButton);
        test::pump();
    }
    void connect_to_studio() {
        test::connect_to_local_studio(*program, sim->port());
        ASSERT_TRUE(test::pump_until([&] { return program->state().archive.song_count == 1; }, 10000))
            << log();
        test::pump();
    }
    // The first frame with the code after that sequence, the event loop running meanwhile.
    std::optional<studiosim::ReceivedFrame> frame_after(std::uint8_t code, std::uint64_t after) {
        std::optional<studiosim::ReceivedFrame> found;
        test::pump_until(
            [&] {
                for (const studiosim::ReceivedFrame& f : sim->frames())
                    if (f.sequence > after && f.code == code) {
                        found = f;
                        return true;
                    }
                return false;
            },
            5000);
        return found;
    }
    // The playlist menu's random-song window, to insert at place 1 of the edit list.
    RandomSongWindow& open_song_window() {
        ElementListTables& lists = program->state().lists;
        lists.current_list = 1;
        lists.insert_position = 1;
        lists.replace_mode = 0;
        playlists->playlistmenu(10);
        return rotation->song_window();
    }
    // The engine's count for a request the test makes, at the window's place.
    std::int32_t engine_count(const playout_element& request) {
        const ElementListTables& l = program->state().lists;
        return program->ports().find<SongRotation>()->count_matching_songs(l.current_list, l.insert_position,
                                                                           request);
    }
    void choose(QComboBox* c, const QString& text) {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
        test::pump();
    }
    // Entry i of the catalogue: a media file valid at every hour, with one code.
    random_category_record& category(std::int32_t i, const std::string& name, const std::string& code) {
        random_category_record& r = program->state().random.random_table[static_cast<std::size_t>(i)];
        r.entry_kind = 4;
        write_field(r.entry_name, name);
        write_field(r.category_codes[0], code);
        r.entry_rule = {0xFFFFFF, 127, 4095, 0, 0};
        return r;
    }
    void save_picture(QWidget* w, const std::string& name) {
        w->repaint();
        EXPECT_TRUE(grab_to_png(w, test::output_dir() + name + ".png"));
    }

    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_, app_;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<RemoteProgram> program;
    std::vector<std::string> chosen_paths;
    ProgramRotation* rotation = nullptr;
    ProgramPlaylists* playlists = nullptr;
    MainWindow* win = nullptr;
};

TEST_F(RotationWindowsTest, TheRandomSongWindowCountsWhatTheEngineCountsAndInsertsTheRequest) {
    test::write_bytes(app_ + "Download/VornaSongs.dat", test::fixture_archive_file(2000));
    ProgramSongArchive* songs = program->part<ProgramSongArchive>();
    ASSERT_EQ(songs->archive()->load_song_archive(), SongArchiveLoad::loaded);
    ElementListTables& lists = program->state().lists;
    RandomSongWindow& w = open_song_window();
    ASSERT_NE(w.frmcanzonecasuale(), nullptr);
    EXPECT_TRUE(w.frmcanzonecasuale()->isVisible());
    auto shown_count = [&] { return w.count_label()->text().toInt(); };
    playout_element request{};
    request.kind = element_kind::genre_request;
    const std::int32_t all = engine_count(request);
    EXPECT_GT(all, 1000);
    EXPECT_EQ(shown_count(), all);

    choose(w.combo(2), "Dance");
    write_field(request.code_a1, "Dance");
    const std::int32_t dance = engine_count(request);
    EXPECT_GT(dance, 0);
    EXPECT_LT(dance, all / 4);
    EXPECT_EQ(shown_count(), dance);

    choose(w.combo(8), "2000");
    request.year_from = 2000;
    const std::int32_t since_2000 = engine_count(request);
    EXPECT_LT(since_2000, dance);
    EXPECT_EQ(shown_count(), since_2000);

    // A last year below the first goes back to "all", which counts up to this year.
    choose(w.combo(9), "1990");
    EXPECT_EQ(w.combo(9)->currentIndex(), 0);
    EXPECT_EQ(shown_count(), since_2000);

    // The hit-list box recounts; its caption turns green.
    QTest::mouseClick(w.check(1), Qt::LeftButton);
    test::pump();
    request.song_flags = 0x1;
    EXPECT_EQ(shown_count(), engine_count(request));
    EXPECT_LT(shown_count(), since_2000);
    EXPECT_EQ(w.check_label(1)->palette().color(QPalette::WindowText), QColor(0, 255, 0));

    // Enter in the title box recounts with the condition.
    w.box(22)->setText("Song 1");
    QTest::keyClick(w.box(22), Qt::Key_Return);
    test::pump();
    write_field(request.conditions, ";;Song 1");
    EXPECT_EQ(shown_count(), engine_count(request));
    save_picture(w.frmcanzonecasuale(), "random_song_window");

    click(161);
    const playout_element& e = lists.edit_list[1];
    EXPECT_EQ(e.kind, element_kind::genre_request);
    EXPECT_EQ(read_field(e.code_a1), "Dance");
    EXPECT_EQ(static_cast<int>(e.year_from), 2000);
    EXPECT_EQ(e.song_flags & 0x1u, 0x1u);
    EXPECT_EQ(read_field(e.conditions), ";;Song 1");
    EXPECT_FALSE(w.frmcanzonecasuale()->isVisible());

    // The reset on the next opening: every combo back, the boxes empty, the count of all again.
    playlists->playlistmenu(10);
    EXPECT_EQ(w.combo(2)->currentText().toStdString(), "Dance") << "the window keeps its controls";
    click(160);
    EXPECT_EQ(w.combo(2)->currentIndex(), 0);
    EXPECT_EQ(w.box(22)->text(), QString());
    EXPECT_FALSE(w.check(1)->isChecked());
    EXPECT_EQ(shown_count(), all);
}

TEST_F(RotationWindowsTest, TheAllEntriesAndRangeLabelsNameTheirOwnThing) {
    connect_to_studio();
    RandomSongWindow& w = open_song_window();
    ASSERT_NE(w.frmcanzonecasuale(), nullptr);
    // The first entry of the language, genre, year and BPM choices: "All", one word that fits each.
    for (int c : {0, 2, 8, 9, 12, 13}) EXPECT_EQ(w.combo(c)->itemText(0).toStdString(), "All") << c;
    EXPECT_EQ(w.combo(10)->itemText(0).toStdString(), "-");
    auto label = [&](int i) {
        return find_control<QLabel>(w.frmcanzonecasuale(), "labelrichiestagenere", i)->text().toStdString();
    };
    EXPECT_EQ(label(8), "Year range:");
    EXPECT_EQ(label(9), "to:");
    EXPECT_EQ(label(10), "Rating range:");
    EXPECT_EQ(label(12), "BPM range:");

    // The song list's filters, and its language column: a song without a language shows none.
    QWidget* main = win->form();
    EXPECT_EQ(find_control<QComboBox>(main, "cbricercalingua")->itemText(0).toStdString(), "All");
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(find_control<QComboBox>(main, "cbricercagenere", g)->itemText(0).toStdString(), "All") << g;
    EXPECT_EQ(find_control<QComboBox>(main, "cbricercaanno", 0)->itemText(0).toStdString(), "---");
    const SongTables& archive = program->state().archive;
    ASSERT_EQ(archive.songs[1].language, 0);
    const SongColumnContext context{program->texts(), program->state().config.language_list, false, 0.0};
    EXPECT_EQ(song_column_text(archive.songs[1], 1, 3, context), "");
}

TEST_F(RotationWindowsTest, AFileAddedOnThePageGetsItsCategoryGoesToTheStudioAndShows) {
    connect_to_studio();
    win->show_page(3);
    test::pump();
    RandomFilesWindow& page = rotation->files_window();
    ASSERT_NE(page.editacasuali(), nullptr);
    EXPECT_TRUE(win->page(3)->isAncestorOf(page.editacasuali()));
    EXPECT_EQ(program->playlistview()(list_number::random_files), page.list());

    // The operator chooses a jingle in the file dialog of button 80.
    const std::string source = folder_->path() + "source/";
    fs::create_directories(source);
    audio::test::write_wav(source + "jingle.wav", audio::test::sine(440, 2.0));
    chosen_paths = {source + "jingle.wav"};
    const std::uint64_t before = sim->frames().empty() ? 0 : sim->frames().back().sequence;
    click(80);
    ASSERT_TRUE(
        test::pump_until([&] { return program->state().random.random_table[1].entry_kind == 4; }, 5000))
        << log();
    const random_category_record& entry = program->state().random.random_table[1];
    EXPECT_EQ(read_field(entry.entry_name), "jingle.wav");
    EXPECT_NEAR(entry.entry_duration, 2.0f, 0.05f);
    EXPECT_TRUE(fs::exists(app_ + "Download/Random/jingle.wav"));
    const auto first = frame_after(CMD_RANDOM_CATEGORY, before);
    ASSERT_TRUE(first) << log();

    // The category editor opened for it: the operator gives it two codes.
    RandomCategoryWindow& editor = rotation->category_window();
    ASSERT_NE(editor.freditacasuale(), nullptr);
    EXPECT_TRUE(editor.freditacasuale()->isVisible());
    EXPECT_EQ(editor.opened_for(), 1);
    editor.code_box(0)->setEditText("JINGLE");
    editor.code_box(1)->setEditText("MORNING");
    QTest::mouseClick(editor.remove_duplicate(), Qt::LeftButton);
    save_picture(editor.freditacasuale(), "random_category_editor");
    const std::uint64_t edited = sim->frames().back().sequence;
    editor.ok_button()->click();
    test::pump();
    EXPECT_FALSE(editor.freditacasuale()->isVisible());
    EXPECT_EQ(read_field(entry.category_codes[0]), "JINGLE");
    EXPECT_EQ(entry.remove_duplicate, 1);

    // The studio gets the record with the codes, the trailer and the file itself.
    const auto record = frame_after(CMD_RANDOM_CATEGORY, edited);
    ASSERT_TRUE(record) << log();
    ASSERT_EQ(record->parameters.size(), sizeof(random_category_record));
    random_category_record sent{};
    std::memcpy(&sent, record->parameters.data(), sizeof sent);
    EXPECT_EQ(read_field(sent.category_codes[1]), "MORNING");
    EXPECT_EQ(sent.own_index, 1);
    const auto tag = frame_after(CMD_TAG, edited);
    ASSERT_TRUE(tag) << log();
    EXPECT_EQ(tag->parameters.rfind("jingle.wav;", 0), 0u);
    // The queued file goes when the operator sends the uploads.
    ASSERT_NE(win->cmdtermina(), nullptr);
    win->cmdtermina()->click();
    ASSERT_TRUE(test::pump_until([&] { return sim->upload_size("jingle.wav") > 0; }, 10000)) << log();
    tag_trailer t{};
    EXPECT_EQ(read_tag_trailer(app_ + "Download/Random/jingle.wav", t), -1);
    EXPECT_EQ(read_field(t.tag_genre1), "JINGLE");

    // The page shows the entry with its codes.
    ListView* list = page.list();
    ASSERT_EQ(list->rows().row_count(), 1);
    EXPECT_EQ(list->rows().text(0, 0), "jingle.wav");
    EXPECT_EQ(list->rows().text(0, 1), "JINGLE");
    EXPECT_EQ(list->rows().text(0, 2), "MORNING");
    EXPECT_EQ(list->rows().tag(0), "1");
    EXPECT_NE(page.caption().find("1"), std::string::npos);
    save_picture(win->form(), "random_files_page");

    // The editor open again, and meanwhile the studio puts another file into that entry: OK leaves
    // the studio's entry alone.
    rotation->commands().pulsanticasuali(0);
    ASSERT_TRUE(editor.freditacasuale()->isVisible());
    random_category_record other = entry;
    write_field(other.entry_name, "other.mp3");
    write_field(other.category_codes[0], "STUDIO");
    other.own_index = 1;
    ASSERT_TRUE(sim->send_payload(
        1, std::string("\xF8\xE6", 2) + std::string(reinterpret_cast<const char*>(&other), sizeof other)));
    ASSERT_TRUE(test::pump_until([&] { return page.list()->rows().text(0, 0) == "other.mp3"; }, 5000))
        << log();
    editor.code_box(0)->setEditText("LOCAL");
    editor.ok_button()->click();
    test::pump();
    EXPECT_EQ(read_field(entry.category_codes[0]), "STUDIO");
    EXPECT_NE(log().find("jingle.wav: the studio deleted or replaced this entry meanwhile"),
              std::string::npos);

    // A file whose name is an entry already: refused before anything is copied over the entry's file.
    audio::test::write_wav(source + "other.mp3", audio::test::sine(220, 1.0));
    test::write_text(app_ + "Download/Random/other.mp3", "the entry's own file");
    chosen_paths = {source + "other.mp3"};
    click(80);
    test::pump();
    EXPECT_EQ(test::read_text(app_ + "Download/Random/other.mp3"), "the entry's own file");
    EXPECT_EQ(program->state().random.random_table[2].entry_kind, 0);
}

TEST_F(RotationWindowsTest, TheListIsWrittenAgainWhereItWasChangedElsewhere) {
    for (std::int32_t i = 1; i <= 3; ++i) category(i, "f" + std::to_string(i) + ".mp3", "");
    RandomFilesWindow& page = rotation->files_window();
    page.casuali_display(true);
    ListModel& rows = page.list()->rows();
    ASSERT_EQ(rows.row_count(), 3);
    // A row's text changed and the rows sorted by another column, outside the refresh.
    rows.set_row_text(1, "changed;elsewhere");
    rows.sort_rows(3, false);
    page.casuali_display(false);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rows.text(r, 0).toStdString(), "f" + rows.tag(r) + ".mp3") << r;
    // The link's disconnect clears the list: the next refresh fills it again.
    rows.clear_rows();
    page.casuali_display(false);
    EXPECT_EQ(rows.row_count(), 3);
    EXPECT_EQ(page.caption(), program->texts().text(588) + "3 " + program->texts().text(24));

    // Enter in the search box searches (button 86 then carries its mark); 87 shows every row again.
    page.search_box()->setText("F2");
    QTest::keyClick(page.search_box(), Qt::Key_Return);
    test::pump();
    ASSERT_EQ(rows.row_count(), 1);
    EXPECT_EQ(rows.tag(0), "2");
    EXPECT_TRUE(page.search_marked());
    click(87);
    EXPECT_EQ(rows.row_count(), 3);
    EXPECT_FALSE(page.search_marked());
    EXPECT_EQ(page.search(), "");
}

// The studio folder accepted in the program's remote folders window reaches the box of the window
// that asked, and is remembered for the next opening.
TEST_F(RotationWindowsTest, TheStudioFolderAcceptedInTheFoldersWindowFillsTheChoosersBox) {
    playlists->playlistmenu(5);
    RandomFileChooserWindow& chooser = rotation->chooser();
    ProgramStudioLink& link = *program->part<ProgramStudioLink>();
    link.show_remote_folders_window(2, "");
    QWidget* folders = link.remote_folders_window();
    ASSERT_NE(folders, nullptr);
    EXPECT_TRUE(folders->isVisible());
    link.link().search().set_remote_folder_path("C:\\Beds\\");
    auto* accept = folders->findChild<QPushButton*>("cmdaccettacartellaremota");
    ASSERT_NE(accept, nullptr);
    accept->click();
    EXPECT_EQ(chooser.folder_box()->text(), "C:\\Beds\\");
    EXPECT_FALSE(folders->isVisible());
    EXPECT_EQ(read_field(program->state().config.settings->last_folder[39]), "C:\\Beds\\");
}

// The folder buttons of the chooser and of the random-song window open the studio's folders window
// for their own box.
TEST_F(RotationWindowsTest, EachFolderButtonOpensTheFoldersWindowWhoseAcceptFillsItsOwnBox) {
    ProgramStudioLink& link = *program->part<ProgramStudioLink>();
    struct Case {
        int menu_code;
        const char* button;
        std::string folder;
    };
    for (const Case& c : {Case{5, "cmdcasualedacartella", "C:\\Beds\\"},
                          Case{10, "cmdcanzonedacartella", "D:\\Songs\\Rock\\"}}) {
        playlists->playlistmenu(c.menu_code);
        QWidget* window = c.menu_code == 5 ? static_cast<QWidget*>(rotation->chooser().sceltacasuali())
                                           : rotation->song_window().frmcanzonecasuale();
        ASSERT_NE(window, nullptr) << c.button;
        find_control<QPushButton>(window, c.button)->click();
        QWidget* folders = link.remote_folders_window();
        ASSERT_NE(folders, nullptr) << c.button;
        EXPECT_TRUE(folders->isVisible()) << c.button;
        link.link().search().set_remote_folder_path(c.folder);
        folders->findChild<QPushButton*>("cmdaccettacartellaremota")->click();
        QLineEdit* box =
            c.menu_code == 5 ? rotation->chooser().folder_box() : rotation->song_window().folder_box();
        EXPECT_EQ(box->text().toStdString(), c.folder) << c.button;
    }
    EXPECT_EQ(rotation->chooser().folder_box()->text().toStdString(), "C:\\Beds\\") << "each box its own";
}

TEST_F(RotationWindowsTest, TheChooserPutsARandomFileElementIntoTheEditList) {
    for (std::int32_t i = 1; i <= 3; ++i)
        category(i, "j" + std::to_string(i) + ".mp3", i == 3 ? "NEWS" : "JIN").entry_duration =
            static_cast<float>(10 * i);
    ElementListTables& lists = program->state().lists;
    lists.current_list = 1;
    lists.insert_position = 1;
    lists.replace_mode = 0;
    lists.element_template[3] = playout_element{};

    playlists->playlistmenu(5);
    RandomFileChooserWindow& chooser = rotation->chooser();
    ASSERT_NE(chooser.sceltacasuali(), nullptr);
    EXPECT_TRUE(chooser.sceltacasuali()->isVisible());
    EXPECT_GE(chooser.request(2)->findText("JIN"), 0);
    EXPECT_GE(chooser.request(5)->findText("NEWS"), 0);
    chooser.request(2)->setEditText("JIN");
    test::pump();
    EXPECT_EQ(chooser.count_label()->text(), "2");
    save_picture(chooser.sceltacasuali(), "random_file_chooser");
    // The studio folder accepted in the folders window goes to the box of the window that asked.
    rotation->remote_folder_chosen(2, "C:\\Beds\\");
    EXPECT_EQ(chooser.folder_box()->text(), "C:\\Beds\\");
    EXPECT_NE(rotation->song_window().folder_box() ? rotation->song_window().folder_box()->text() : QString(),
              "C:\\Beds\\");

    click(165);
    const playout_element& e = lists.edit_list[1];
    ASSERT_EQ(e.kind, element_kind::random_file) << log();
    EXPECT_EQ(read_field(e.code_a1), "JIN");
    EXPECT_FLOAT_EQ(e.duration, 10.0f) << "the shortest of the entries it may draw";
    EXPECT_FALSE(chooser.sceltacasuali()->isVisible());
    // The edit list shows it with the element lists' description.
    Playlists& element_lists = *playlists->element_lists();
    playout_element copy = e;
    element_lists.descrivioggetto(copy);
    const std::string description = element_lists.element_description.line_text;
    EXPECT_NE(description.find("JIN"), std::string::npos) << description;
    ListView* edit = program->playlistview()(list_number::edit);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(test::pump_until([&] { return edit->rows().row_count() > 0; }));
    bool shown = false;
    for (int c = 0; c < edit->rows().column_count() && !shown; ++c)
        shown = edit->rows().text(0, c).toStdString().find("JIN") != std::string::npos;
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace vorna
