// VornaStudioRemote on its wired subsystems, started in this process on a fresh data folder
// (offscreen): what the operator sees of the song archive, the playlists, the about window, the
// choosers and the command bars, and what the log shows of the start-up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <thread>

#include "app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/records/byte_io.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/zip/zip_archive.h"
#include "remote/app/components_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/audio/encoder_presets.h"
#include "remote/main/main_window.h"
#include "remote/main/question_window.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/insert_popups.h"
#include "remote/playlists/playlistview_window.h"
#include "remote/settings/about_window.h"
#include "remote/settings/message_window.h"
#include "remote/settings/placeholder_texts.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Starts the whole program on an empty data folder and works it as an operator or a studio would:
// through menus, buttons, posted messages and files put in the download folder. The fixture
// replaces what would need a person: fatal messages are collected, yes/no questions are answered
// with no, and choosers return the paths in chosen_paths. Tests then read the program's state, its
// windows and its log. Posted messages take effect only when events() runs the loop, so checks on
// their results come after it. The last test stands outside the fixture because it needs a data
// folder that cannot be created.
class WiredProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("wired");
        // Kept before the program sets its own folder, for TearDown to restore.
        previous_app_ = app_folder();
        app_ = folder_->path() + "app/";
        ProgramOptions o = test::quiet_program_options(app_);
        // The callbacks hold a pointer to this fixture, so the program must not outlive it;
        // TearDown destroys the program first.
        o.fatal_message = [this](const std::string& caption, const std::string& text) {
            fatal_messages.push_back(caption + "|" + text);
        };
        o.ask_yes_no = [](const std::string&, const std::string&) { return false; };
        // The dialogs get the address of chosen_paths and not a copy, so a test can fill the list
        // after the program has started, just before it opens a chooser.
        o.chooser_dialogs = [this](QWidget*) {
            return std::make_unique<test::AnsweringDialogs>(&chosen_paths);
        };
        program = make_remote_program(std::move(o));
        ASSERT_TRUE(program->start());
        win = program->main_window();
    }
    void TearDown() override {
        program.reset();
        set_app_folder(previous_app_);
    }
    // Makes one pass of the event loop per millisecond asked for, each followed by a 1 ms sleep,
    // so events(50) takes at least 50 ms. The sleeps also give timers and other threads time to
    // produce new events.
    void events(int ms = 20) {
        for (int i = 0; i < ms; ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Reads the file afresh on each call; a test that compares positions in the log keeps one
    // copy.
    std::string log() const { return test::read_text(debug_log_path()); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    ProgramPlaylists& playlists() { return *program->part<ProgramPlaylists>(); }

    // A studio file arrived in <App>/Download/ on slot 1: the slot holds its folder as the transfers
    // store it, its name and its kind; then WM_APP+55.
    void receive(const std::string& name, int kind) {
        connection_slot& slot = program->state().link.connection_slots[1];
        write_field(slot.transfer_folder, "\\Download\\");
        write_field(slot.transfer_file_name, name);
        slot.transfer_kind = kind;
        post_message(WM_APP + 55, 1, static_cast<std::intptr_t>(fs::file_size(app_ + "Download/" + name)));
        events(50);
    }

    // Declared before the program, as fatal_messages is, so both still exist while the program is
    // destroyed even without TearDown.
    std::vector<std::string> chosen_paths;
    std::vector<std::string> fatal_messages;
    std::unique_ptr<RemoteProgram> program;
    // Belongs to the program. A test that replaces the program has to fetch the window again.
    MainWindow* win = nullptr;
    std::string app_;
    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_;
};

TEST_F(WiredProgramTest, StartUpLogsTheDiagnosticReportAndTheComponentsAndFillsThePresets) {
    const std::string text = log();
    EXPECT_NE(text.find("Prog version: VornaStudioRemote " + program->identity().version), std::string::npos);
    EXPECT_NE(text.find("App Path: " + app_), std::string::npos) << text;
    EXPECT_NE(text.find("List of outputs:"), std::string::npos);
    EXPECT_NE(text.find("VC_Init: "), std::string::npos) << "the component checks of steps 21-24 ran";
    EXPECT_NE(text.find("yt-dlp"), std::string::npos) << "step 42";
    // A step that has no subsystem behind it logs its name with "is not built yet"; none of these
    // start-up steps may have left that line.
    for (const char* not_there :
         {"Components: init_debug", "Components: check_outside_programs", "Audio engine: fill_encoder_preset",
          "Playlists: display_playlist", "Playlists: build_playlist_editor_window",
          "Configuration: log_output_devices", "Configuration: apply_list_look",
          "Configuration: percorsi_carica", "Configuration: cmdpercorsi_Click",
          "Configuration: pin_thread_to_processor"})
        EXPECT_EQ(text.find(std::string(not_there) + " is not built yet"), std::string::npos) << not_there;
    EXPECT_LT(text.find("Prog version: "), text.find("The shell library for the taskbar"));
    const std::size_t clean_up = text.find("Start folders optimisation");
    ASSERT_NE(clean_up, std::string::npos) << "the folder list's clean-up at every start";
    // Searches from the start line onward, so a completion line found earlier in the log would not
    // count.
    EXPECT_NE(text.find("Folders optimisation completed", clean_up), std::string::npos);

    EXPECT_EQ(descriviencoder(program->state().audio.encoder_preset_table.all(), 23), "MP3 128k");
    EXPECT_EQ(descriviencoder(program->state().audio.encoder_preset_table.all(), 0), "Opus 20k Mono");

    // The element lists expand the text variables of file names for now.
    Playlists* lists = playlists().element_lists();
    ASSERT_NE(lists, nullptr);
    // Both sides take the year from the application clock, so the expected name holds in whatever
    // year the test runs.
    EXPECT_EQ(playlists().placeholders().expand_placeholders("news%yyyy%.mp3", app_clock().now()),
              "news" + vb_format_date(app_clock().now(), "yyyy") + ".mp3");
    // A free break record (time of day 0) is no break at midnight.
    program->state().breaks.sequence_table.assign(3, sequence_record{});
    program->state().breaks.sequence_table[2].time_of_day = 7200;
    EXPECT_EQ(lists->sequenza_trova_da_orario(0), -1);
    EXPECT_EQ(lists->sequenza_trova_da_orario(7200), 2);
}

TEST_F(WiredProgramTest, TheEditListOpensOnThePlaylistPage) {
    fs::create_directories(app_ + "Download/Playlist");
    fs::copy_file(std::string(VORNA_FIXTURES_DIR) + "/playlists/edit_list.vornap",
                  app_ + "Download/Playlist/edit_list.vornap");
    // Set to a changed state first, so the 0 checked below can only come from the load.
    program->state().lists.edit_list_changed = -1;
    const std::optional<int> placed = playlists().load_edit_list("", "edit_list.vornap");
    ASSERT_TRUE(placed.has_value());
    // The load reports 15 places; the view may have more rows than that, hence the weaker check on
    // its row count.
    EXPECT_EQ(*placed, 15);
    EXPECT_EQ(program->state().lists.edit_list_changed, 0);

    ListView* view = program->playlistview()(1);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(win->page(2)->isAncestorOf(view)) << "list 1 stands on the playlist page";
    ASSERT_GE(view->rows().row_count(), 15);
    // Row 1 is the second element and column 2 its text. The name is searched for inside the cell
    // because the cell may hold more than the name.
    EXPECT_NE(view->rows().text(1, 2).indexOf("Morning jingle"), -1) << view->rows().text(1, 2).toStdString();
    EXPECT_EQ(view->rows().text(0, 1), "1") << "the row shows its place";

    win->maintab()->show();  // as while connected
    win->show_page(2);
    events();
    const std::string caption = win->form()->windowTitle().toStdString();
    // The caption is put together from the program's own text 63 and the file name, so it is right
    // in whichever language was loaded.
    EXPECT_NE(caption.find(program->texts().text(63) + " edit_list.vornap"), std::string::npos) << caption;
    const std::string png = std::string(VORNA_TEST_OUTPUT_DIR) + "/main_window_edit_list.png";
    ASSERT_TRUE(grab_to_png(win->form(), png));
    // Loads the picture back, which shows that the file is a readable image and not just that
    // something was written.
    EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());
}

TEST_F(WiredProgramTest, AConfigurationPackageReloadsTheHolidaysAndTheSongArchive) {
    const std::string work = folder_->path() + "package/";
    fs::create_directories(work);
    test::write_bytes(work + "VornaSongs.dat",
                      test::song_archive_file({{"Alpha", "One"}, {"Beta", "Two"}, {"Gamma", "Three"}}));
    // A 4-byte version and sixteen 32-bit day numbers, 68 bytes in all. Days count from 30
    // December 1899; only the first is filled and the other fifteen stay 0.
    std::vector<std::uint8_t> holidays(4 + 16 * 4, 0);
    const auto v = version_bytes(1.81f);
    std::copy(v.begin(), v.end(), holidays.begin());
    encode_le<std::int32_t>(holidays.data() + 4, 46381);  // 25 December 2026
    test::write_bytes(work + "Holidays.cfg", holidays);
    test::write_text(work + "VornaStudiocfg.tmp", studiosim::demo_studio_settings_file());
    const std::string zip = app_ + "Download/VornaConfig.zip";
    // The names inside the archive have no folder part, so the files unpack straight into the
    // folder the program chooses.
    ASSERT_TRUE(create_zip(zip, {{work + "VornaSongs.dat", "VornaSongs.dat"},
                                 {work + "Holidays.cfg", "Holidays.cfg"},
                                 {work + "VornaStudiocfg.tmp", "VornaStudiocfg.tmp"}})
                    .ok);

    // Both package tests use kind 16; it is what makes the program treat the file as a
    // configuration package.
    receive("VornaConfig.zip", 16);
    RemoteState& state = program->state();
    EXPECT_EQ(state.archive.song_count, 3);
    // Songs count from 1: Alpha is 1, Beta 2, Gamma 3. The holiday table below counts from 0.
    EXPECT_EQ(read_field(state.archive.songs[2].artist), "Beta");
    EXPECT_EQ(state.archive.holiday_table[0], 46381);
    const std::string text = log();
    const std::size_t holiday = text.find("Holyday 0 = 25 December");
    // This line names the unpacked file and the count, so it proves that the archive was read from
    // the download folder.
    const std::size_t songs = text.find("Download/VornaSongs.dat - 3 songs");
    ASSERT_NE(holiday, std::string::npos) << text;
    ASSERT_NE(songs, std::string::npos) << text;
    EXPECT_LT(holiday, songs) << "holidays first, then the song archive";
    // The test never makes this folder; the program has to.
    EXPECT_TRUE(fs::is_directory(app_ + "Download/Playlist/Generator"));
    EXPECT_FALSE(logged("Song archive: reload_song_archive is not built yet"));
    EXPECT_FALSE(logged("Playlists: load_customers_and_sequences is not built yet"));
    EXPECT_FALSE(logged("Playlists: aggiornavirgola is not built yet"));
    EXPECT_FALSE(logged("Components: unzip_package is not built yet"));
    EXPECT_EQ(read_field(state.config.studio_settings->cover_size), "300") << "the studio's block is loaded";
    EXPECT_TRUE(fatal_messages.empty());
    // An empty request means that handling the package did not ask the program to close.
    EXPECT_EQ(program->close_request(), "");
}

TEST_F(WiredProgramTest, APackageThatDoesNotUnzipReloadsNothing) {
    const std::string zip = app_ + "Download/Broken.zip";
    // 300 equal bytes hold none of the signatures a zip file needs, so unpacking has to fail. The
    // file arrives with the same kind as a good package and takes the same path up to that point.
    test::write_bytes(zip, std::vector<std::uint8_t>(300, 0x5A));
    // Compared with the count before the message and not with a fixed number, so the test only
    // claims that nothing changed.
    const std::int32_t before = program->state().archive.song_count;
    receive("Broken.zip", 16);
    EXPECT_EQ(program->state().archive.song_count, before);
    EXPECT_FALSE(logged("VornaSongs.dat - "));
    EXPECT_TRUE(program->message_window()->form()->isVisible()) << "the failure is shown";
}

TEST_F(WiredProgramTest, MenuAboutShowsTheAboutWindowWithTheSystemReport) {
    // Looks through the entries one level below the menu bar by object name, which does not change
    // with the language as the caption does.
    QAction* about = nullptr;
    for (QAction* top : win->menu_bar()->actions())
        for (QAction* a : top->menu()->actions())
            if (a->objectName() == "103") about = a;
    ASSERT_NE(about, nullptr);
    about->trigger();
    events();
    auto& components = *program->part<ProgramComponents>();
    ASSERT_NE(components.about_window(), nullptr);
    Form* form = components.about_window()->form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    // Found by type and name; a control with this name but another type would not serve, because
    // the text is read through QPlainTextEdit.
    auto* report = find_control<QPlainTextEdit>(form, "tbsoftwareinfo");
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->toPlainText().startsWith("Prog version: VornaStudioRemote "));
    EXPECT_TRUE(report->toPlainText().contains(QString::fromStdString("App Path: " + app_)));
    // The picture is only kept for looking at; its result is not checked.
    grab_to_png(form, std::string(VORNA_TEST_OUTPUT_DIR) + "/about_window.png");
}

TEST_F(WiredProgramTest, AChosenFileReachesTheControlThatAsked) {
    // The window's client area is the parent and deletes the button.
    auto* button = new QPushButton("choose", win->client());
    std::vector<std::string> seen;
    // Reads the tag at the moment of the click, so the chooser has to store the path first and
    // click the control afterwards. One entry in seen also shows that it clicked just once.
    QObject::connect(button, &QPushButton::clicked, [&] { seen.push_back(tag(button)); });
    chosen_paths = {"/music/a.mp3"};
    ASSERT_NE(program->choosers(), nullptr);
    EXPECT_EQ(program->choosers()->SelectAndOpenFile(window_handle(button)), 1);
    events();
    ASSERT_EQ(seen.size(), 1u);
    // The tag ends with a zero character that is part of its length: 12 characters of path plus
    // one make 13. A comparison with the bare path would fail.
    EXPECT_EQ(seen[0], std::string("/music/a.mp3") + '\0')
        << "the open dialog's result, in the control's tag";
}

TEST_F(WiredProgramTest, TheInsertPopUpsFileTileInsertsTheChosenFileIntoTheEditList) {
    RemoteState& state = program->state();
    // The target has to be set before the pop-up opens: list 1, position 1. That position is
    // edit_list[1] and the view's row 0.
    state.lists.current_list = 1;
    state.lists.insert_position = 1;
    chosen_paths = {"/music/Morning news.mp3"};
    playlists().views()->hooks().show_insert_popup(0);  // as the list view opens it
    InsertPopupWindows* popups = playlists().popup_windows();
    ASSERT_NE(popups, nullptr);
    ASSERT_TRUE(popups->frminserimento() && popups->frminserimento()->isVisible());
    // The tiles share one name and are told apart by their index, here 1.
    auto* tile = find_control<CommandIcon>(popups->frminserimento(), "cmdinserimento", 1);
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton);  // the audio-file tile: its dialog, then WM_APP+99
    events(50);

    // The chosen path is split at its last separator: the name goes to file_name and the folder,
    // with its closing slash, to second_text.
    EXPECT_EQ(read_field(state.lists.edit_list[1].file_name), "Morning news.mp3");
    EXPECT_EQ(read_field(state.lists.edit_list[1].second_text), "/music/");
    ListView* view = program->playlistview()(1);
    ASSERT_NE(view, nullptr);
    ASSERT_GE(view->rows().row_count(), 1);
    EXPECT_NE(view->rows().text(0, 2).indexOf("Morning news"), -1) << view->rows().text(0, 2).toStdString();
    // There is no studio connection in this test, so the new file is reported in the log instead
    // of being queued.
    EXPECT_TRUE(logged("Not queued for the studio: /music/Morning news.mp3"))
        << "new files go to the upload list";
    EXPECT_FALSE(popups->frminserimento()->isVisible());
}

TEST_F(WiredProgramTest, AButtonHandedToTheCommandBarsReachesItsSubsystem) {
    // The page is the button's parent and owns it; the command bars find it again by its number,
    // 71.
    auto* b = new CommandButton(71, win->page(4));
    b->set_caption_text("Stream");
    program->command_bars().add_button(b);
    b->show();
    EXPECT_EQ(program->command_bars().button(71), b);
    // The owner of buttons 71-78 as its subsystem installs it (replacing the one wired, if any).
    std::vector<int> reached;
    // Installed before the click, as the command bars look up the owner of number 71 when the
    // click arrives.
    program->command_targets().set(CommandOwner::url_list,
                                   [&](int number, int) { reached.push_back(number); });
    // The click goes to the icon inside the button, the part that takes the mouse.
    QTest::mouseClick(b->icon(), Qt::LeftButton);
    events();
    EXPECT_TRUE(logged("Click 71: Stream")) << log();
    // Exactly one call with 71: a click passed on twice would leave two entries and fail.
    EXPECT_EQ(reached, std::vector<int>{71});
}

TEST_F(WiredProgramTest, AColumnWidthTheOperatorSetComesBackOnItsColumnAtTheNextStart) {
    ListView* view = program->playlistview()(1);
    ASSERT_NE(view, nullptr);
    ASSERT_GE(view->rows().column_count(), 8);
    view->set_column_width_twips(2, 3000);  // the third column, the element's text
    // The width is read back and not taken as 3000, so the comparisons hold even if the view
    // rounds it to whole pixels.
    const int set = static_cast<int>(view->column_width_twips(2));
    const int second = static_cast<int>(view->column_width_twips(1));
    // The two widths must differ, or widths that came back one column off would go unnoticed.
    ASSERT_NE(set, second);
    program->settings_files()->save_session_state();

    // VornaTemp.dat: version, a zero word, then the widths of list l and column c at l + 31 c, the
    // columns counted from 1 as the list look reads them.
    const auto bytes = test::read_bytes(app_ + "VornaTemp.dat");
    // Room for lists 0 to 30 and columns 0 to 100: 31 * 101 = 3131 values of 4 bytes after the
    // 8-byte head, 12532 bytes at least.
    ASSERT_GE(bytes.size(), 8u + 4u * (31u * 101u));
    // View column 2 is column 3 in the file, so list 1 has it at value 1 + 31 * 3 = 94, byte 8 + 4
    // * 94 = 384. The neighbour, column 2 in the file, is at value 63, byte 260.
    EXPECT_EQ(decode_le<std::int32_t>(bytes.data() + 8 + 4 * (1 + 31 * 3)), set);
    EXPECT_EQ(decode_le<std::int32_t>(bytes.data() + 8 + 4 * (1 + 31 * 2)), second);

    // The first program has to be gone before another starts on the same folder. The view goes
    // with it and is fetched again from the new program.
    program.reset();
    ProgramOptions o = test::quiet_program_options(app_);
    program = make_remote_program(std::move(o));
    ASSERT_TRUE(program->start());
    view = program->playlistview()(1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(static_cast<int>(view->column_width_twips(2)), set);
    EXPECT_EQ(static_cast<int>(view->column_width_twips(1)), second);
}

// <App> below a plain file can never be made (not even by root): the program starts on its defaults,
// says so in the message window with the folder's name, and writes nothing anywhere else.
TEST(UnwritableDataFolderTest, TheProgramStartsAndSaysTheFolderCannotBeWritten) {
    QStandardPaths::setTestModeEnabled(true);
    test::TempFolder folder("unwritable");
    const std::string previous_app = app_folder();
    // The plain file must be there before the program starts; it is what makes the path below it
    // impossible to create.
    test::write_text(folder.file("plain"), "a file, not a folder");
    const std::string app = folder.file("plain/app/");
    ProgramOptions o = test::quiet_program_options(app);
    auto program = make_remote_program(std::move(o));
    ASSERT_TRUE(program->start()) << "the shipped language files carry the start";
    ASSERT_NE(program->message_window(), nullptr);
    const std::string shown = program->message_window()->label()->text().toStdString();
    // The message must hold both the program's text 191 and the folder's path, so the operator can
    // see which folder is meant.
    EXPECT_NE(shown.find(program->texts().text(191)), std::string::npos) << shown;
    EXPECT_NE(shown.find(app), std::string::npos) << shown;
    program->set_close_request("0");
    program.reset();
    EXPECT_TRUE(fs::is_regular_file(folder.file("plain")));
    // Checked after the program is destroyed, so that writes made while closing are covered too.
    EXPECT_EQ(test::read_text(folder.file("plain")), "a file, not a folder");
    set_app_folder(previous_app);
}

}  // namespace
}  // namespace vorna
