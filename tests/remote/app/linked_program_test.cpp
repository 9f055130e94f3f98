// VornaStudioRemote on its wired subsystems against the studio simulator on loopback (offscreen): the
// operator connects through the panel and sees the session; the studio's package, song records and
// playlists reach the archive and the editor's file list; a new file of the edit list goes to the studio; the
// configuration window opens from the menu; closing while connected asks first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <cstring>
#include <filesystem>

#include "app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/leftovers.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/forms/named_timer.h"
#include "platform/tags/media_files.h"
#include "platform/tags/media_tags.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_cipher.h"
#include "remote/app/configuration_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/app/studio_link_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/main/question_window.h"
#include "remote/playlists/insert_popups.h"
#include "remote/playlists/playlist_editor_window.h"
#include "remote/playlists/playlistview_window.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/command_codes.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// The enciphered form of the password "demo". The simulator is given this form and the frame
// checks expect it at the start of each frame they compare, while connect_and_load types the plain
// word, so a login succeeds only if the program enciphers what was typed to the same bytes.
const std::string kStoredPassword = encipher_text("demo", kDefaultTextCipherKey);

// Gives each test its own temporary folder, a running simulator and a started program that is not
// yet connected. Tests that need a session call connect_and_load first. The program's dialogs are
// replaced by callbacks that record into the fixture's vectors, so nothing waits for a person.
class LinkedProgramTest : public ::testing::Test {
protected:
    // The simulator is started before the program, so that its port is known when connect_and_load
    // types it. A failed assertion here skips the test's body, but TearDown still runs and may
    // meet a null program.
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("linked");
        // The application folder is a setting of the whole process, so the old value is kept
        // before the program gets its own folder, and TearDown puts it back for the tests that
        // follow.
        previous_app_ = app_folder();
        app_ = folder_->path() + "app/";

        // The studio's files: its archive and a playlist; the package adds its configuration block.
        const std::string studio = folder_->path() + "studio/";
        // Creating the Playlist folder also creates the studio folder above it, which the archive
        // written next needs.
        fs::create_directories(studio + "Playlist");
        // The order of the songs matters: slots count from 1, so Alpha is songs[1], Beta songs[2]
        // and Gamma songs[3]. The tests rely on these positions and on the total of 3.
        test::write_bytes(studio + "VornaSongs.dat",
                          test::song_archive_file({{"Alpha", "One"}, {"Beta", "Two"}, {"Gamma", "Three"}}));
        fs::copy_file(std::string(VORNA_FIXTURES_DIR) + "/playlists/edit_list.vornap",
                      studio + "Playlist/edit_list.vornap");
        studiosim::SimOptions so;
        so.password = kStoredPassword;
        so.studio_name = "Studio North";
        so.fixtures_folder = studio;
        so.package_extras["VornaStudiocfg.tmp"] = studiosim::demo_studio_settings_file();
        sim = std::make_unique<studiosim::StudioSim>(so);
        ASSERT_TRUE(sim->start());

        ProgramOptions o = test::quiet_program_options(app_);
        // The callbacks capture the fixture itself, which is sound because TearDown destroys the
        // program while the fixture is still alive.
        o.fatal_message = [this](const std::string& caption, const std::string& text) {
            fatal_messages.push_back(caption + "|" + text);
        };
        // The text comes first and the title second, the reverse of fatal_message, yet both are
        // recorded with the title or caption in front. answer_yes is read when the question is
        // asked, so a test may change it between two questions.
        o.ask_yes_no = [this](const std::string& text, const std::string& title) {
            questions.push_back(title + "|" + text);
            return answer_yes;
        };
        // The dialogs get the address of chosen_paths, not its content at this moment, so a test
        // can fill in the paths long after the program has started.
        o.chooser_dialogs = [this](QWidget*) {
            return std::make_unique<test::AnsweringDialogs>(&chosen_paths);
        };
        program = make_remote_program(std::move(o));
        ASSERT_TRUE(program->start());
        // A borrowed pointer to the main window's form. It must not be used after program.reset().
        win = program->main_window()->form();
    }
    // The program goes first, while the simulator it may be connected to still exists, and the
    // application folder is restored once neither can use it. Resetting an empty pointer does
    // nothing, so a test may take the program down itself.
    void TearDown() override {
        program.reset();
        sim.reset();
        set_app_folder(previous_app_);
    }

    // Searches below the main window only. Controls of the search, pop-up or prelisten windows are
    // looked up with find_control and that window as the root.
    template <class W>
    W* control(const char* name) {
        return find_control<W>(win, name);
    }
    // Expected captions are fetched by number from the program's own texts, so the checks do not
    // depend on the wording that is loaded.
    std::string text(int n) { return program->texts().text(n); }
    std::string log() const { return test::read_text(debug_log_path()); }

    // The operator types the studio into the panel and clicks the connect button; the login reply
    // and the configuration package then arrive.
    void connect_and_load() {
        // "North" is the operator's own name for the studio and differs from the "Studio North"
        // the simulator reports. The first ends up in the name of the upload list,
        // Upload_North.txt, the second in the user label.
        QTest::keyClicks(control<QLineEdit>("tbvornastudionome"), "North");
        QTest::keyClicks(control<QLineEdit>("tbvornastudioip"), "127.0.0.1");
        QTest::keyClicks(control<QLineEdit>("tbvornastudioporta"), QString::number(sim->port()));
        QTest::keyClicks(control<QLineEdit>("tbvornastudiopassword"), "demo");
        control<QPushButton>("cmdconnetto")->click();
        auto* user = control<QLabel>("lbnomeutente");
        // Two waits, because the login reply and the package travel on different connections: the
        // label is filled by the reply, and song_count reaches 3 only when the package's archive
        // has been read.
        ASSERT_TRUE(test::pump_until([&] { return !user->text().isEmpty(); }, 10000));
        ASSERT_TRUE(test::pump_until([&] { return program->state().archive.song_count == 3; }, 10000))
            << log();
    }

    // The first frame of that code from a side connection (not the control connection), waited for
    // while the program keeps serving its events.
    std::optional<studiosim::ReceivedFrame> side_frame(std::uint8_t code) {
        std::optional<studiosim::ReceivedFrame> found;
        // The result of the wait is not used: after ten seconds without a match the optional stays
        // empty, and the callers assert on that.
        test::pump_until(
            [&] {
                // Every pass looks through the frames received so far, so a request that came
                // before the call is found too, such as the package request made during
                // connect_and_load. Client 1 is the control connection.
                for (const studiosim::ReceivedFrame& f : sim->frames())
                    if (f.client != 1 && f.type == CMD_COMMAND && f.code == code) found = f;
                return found.has_value();
            },
            10000);
        return found;
    }

    // Declared first and therefore destroyed last, so the folder is still there while any
    // simulator or program left over is destroyed.
    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_;
    std::string app_;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<RemoteProgram> program;
    Form* win = nullptr;
    std::vector<std::string> chosen_paths;
    std::vector<std::string> fatal_messages;
    std::vector<std::string> questions;
    bool answer_yes = false;
};

TEST_F(LinkedProgramTest, ConnectingThroughThePanelLogsInAndLoadsTheStudiosPackage) {
    connect_and_load();
    EXPECT_EQ(from_qstring(control<QLabel>("lbnomeutente")->text()), text(922) + ": Studio North");
    EXPECT_TRUE(program->main_window()->maintab()->isVisible());

    // The login on the control connection, as the wire carries it.
    const auto login = sim->wait_for_code(CMD_LOGIN);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->client, 1);
    // A frame is the enciphered password, four bars, 0xF8, the command's code and its parameters.
    // Here the code is 0xE9 and the parameters are the program's name and version. The closing
    // "&&&&" is not part of the recorded frame, though it does appear in received_bytes.
    EXPECT_EQ(login->frame,
              kStoredPassword + "||||\xF8\xE9" + "VornaStudioRemote;" + program->identity().version);
    EXPECT_TRUE(login->password_ok);
    // The package on a second connection, with nothing after its code.
    const auto package = side_frame(CMD_CONFIG_PACKAGE);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->frame, kStoredPassword + "||||\xF8\xE1");

    RemoteState& state = program->state();
    EXPECT_EQ(read_field(state.archive.songs[2].artist), "Beta");
    EXPECT_NE(log().find("Read " + app_ + "Download/VornaSongs.dat - 3 songs"), std::string::npos);
    EXPECT_EQ(read_field(state.config.studio_settings->cover_size), "300")
        << "the studio's configuration block";
    EXPECT_TRUE(fatal_messages.empty());
    EXPECT_EQ(log().find("Configuration: load_studio_settings is not built yet"), std::string::npos);

    // The keep-alive: 0xF8 alone between password and terminator.
    const std::size_t before = sim->received_bytes(1).size();
    // Firing the timer by hand avoids waiting for its interval. The byte count taken before it
    // lets substr cut off the login and leave just what the timer sent.
    program->part<ProgramStudioLink>()->serverkeepalive()->fire();
    ASSERT_TRUE(test::pump_until([&] { return sim->received_bytes(1).size() > before; }));
    EXPECT_EQ(sim->received_bytes(1).substr(before), kStoredPassword + "||||\xF8&&&&");
}

TEST_F(LinkedProgramTest, ASongRecordFromTheStudioReplacesTheArchiveSong) {
    connect_and_load();
    RemoteState& state = program->state();
    // Starting from a copy of the stored record leaves the other fields as they were. own_index
    // names the slot to replace, here 2, and the record then travels as its raw bytes, zeros
    // included, which is why the string is built with an explicit length.
    song_record changed = state.archive.songs[2];
    write_field(changed.artist, "Delta");
    write_field(changed.title, "Four");
    changed.own_index = 2;
    std::string raw(reinterpret_cast<const char*>(&changed), sizeof changed);
    ASSERT_TRUE(sim->send_command(1, CMD_SONG_RECORD, raw));
    ASSERT_TRUE(test::pump_until([&] { return read_field(state.archive.songs[2].artist) == "Delta"; }))
        << log();
    EXPECT_EQ(read_field(state.archive.songs[2].title), "Four");
    EXPECT_EQ(read_field(state.archive.songs[1].artist), "Alpha");
    // The count staying at 3 shows that the record took the place of song 2 and was not appended.
    EXPECT_EQ(state.archive.song_count, 3);
}

TEST_F(LinkedProgramTest, APlaylistTheStudioAnnouncesIsListedByTheEditorAndLoadOpensIt) {
    connect_and_load();
    // The announcement carries the file name and its kind, 2 for a playlist. The program answers
    // by asking for the file on a side connection with the same parameters, and the file is listed
    // once it has arrived.
    ASSERT_TRUE(sim->send_command(1, CMD_FILE_AVAILABLE, "edit_list.vornap;2"));
    const auto request = side_frame(CMD_FILE_REQUEST);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->parameters, "edit_list.vornap;2");

    auto& playlists = *program->part<ProgramPlaylists>();
    ListView* files = playlists.editor_window()->elencoplaylist(0);
    ASSERT_NE(files, nullptr);
    // Rows are tagged with the file name, and find_tag gives a negative number while there is no
    // such row.
    ASSERT_TRUE(test::pump_until([&] { return files->rows().find_tag("edit_list.vornap") >= 0; }, 10000))
        << log();
    files->select_only(files->rows().find_tag("edit_list.vornap"));
    CommandButton* load = program->command_bars().button(63);
    ASSERT_NE(load, nullptr);
    QTest::mouseClick(load->icon(), Qt::LeftButton);

    ListView* view = program->playlistview()(1);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(test::pump_until([&] { return view->rows().row_count() >= 15; }, 10000)) << log();
    EXPECT_NE(view->rows().text(1, 2).indexOf("Morning jingle"), -1) << view->rows().text(1, 2).toStdString();
    // Filling the list from a file must not count as an edit, otherwise the next Load would ask
    // about changes nobody made.
    EXPECT_EQ(program->state().lists.edit_list_changed, 0);
    EXPECT_TRUE(program->main_window()->page(2)->isAncestorOf(view));

    // Unsaved changes of the operator: Load asks first, and a dismissed question replaces nothing.
    std::vector<std::string> asked;
    set_question_answerer([&](const QuestionRequest& q) {
        asked.push_back(q.text);
        return 2;
    });
    // An edit is imitated by changing entry 1 and setting the changed flag to -1. Both must
    // survive the dismissed question, which shows that the list was neither reloaded nor marked as
    // saved.
    write_field(program->state().lists.edit_list[1].file_name, "changed.mp3");
    program->state().lists.edit_list_changed = -1;
    QTest::mouseClick(load->icon(), Qt::LeftButton);
    ASSERT_TRUE(test::pump_until([&] { return !asked.empty(); }));
    // The answerer refers to the local vector asked, so it is removed before that vector goes out
    // of scope.
    set_question_answerer(nullptr);
    EXPECT_NE(asked.front().find(text(502)), std::string::npos) << asked.front();
    EXPECT_EQ(program->state().lists.edit_list_changed, -1);
    EXPECT_EQ(read_field(program->state().lists.edit_list[1].file_name), "changed.mp3");
}

// The studio's delete orders: a song (kind 3) leaves the archive, a playlist file (kind 2) leaves its
// folder and the editor's file list.
TEST_F(LinkedProgramTest, TheStudiosDeleteOrdersReachTheSongArchiveAndThePlaylistEditor) {
    connect_and_load();
    RemoteState& state = program->state();
    // The name is copied out before the order is sent. The wait then accepts any other content in
    // slot 2, whether the slot was emptied or another song moved into it.
    const std::string song = read_field(state.archive.songs[2].file_name);
    ASSERT_FALSE(song.empty());
    ASSERT_TRUE(sim->send_delete_order(1, song, 3));
    ASSERT_TRUE(test::pump_until([&] { return read_field(state.archive.songs[2].file_name) != song; }))
        << log();
    EXPECT_FALSE(read_field(state.archive.songs[1].file_name).empty());

    ASSERT_TRUE(sim->send_command(1, CMD_FILE_AVAILABLE, "edit_list.vornap;2"));
    ListView* files = program->part<ProgramPlaylists>()->editor_window()->elencoplaylist(0);
    ASSERT_NE(files, nullptr);
    // The file must be seen in the list before its deletion is ordered. Without this wait the
    // later check for a missing row could pass before the file had ever been listed.
    ASSERT_TRUE(test::pump_until([&] { return files->rows().find_tag("edit_list.vornap") >= 0; }, 10000))
        << log();
    ASSERT_TRUE(sim->send_delete_order(1, "edit_list.vornap", 2));
    ASSERT_TRUE(test::pump_until([&] { return files->rows().find_tag("edit_list.vornap") < 0; })) << log();
    EXPECT_FALSE(std::filesystem::exists(app_ + "Download/Playlist/edit_list.vornap"));
}

TEST_F(LinkedProgramTest, AProgramTakenDownDuringADownloadEndsTheDownloadFirst) {
    connect_and_load();
    // The studio sends the first bytes of the playlist, then nothing more.
    sim->set_handler(CMD_RECEIVE_FILE, [](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        s.send_raw(f.client, std::string(100, 'x'));
    });
    ASSERT_TRUE(sim->send_command(1, CMD_FILE_AVAILABLE, "edit_list.vornap;2"));
    const std::string local = app_ + "Download/Playlist/edit_list.vornap";  // from the package
    const std::string before = test::read_text(local);
    // The bytes go to a temporary name beside it, one the next start would remove after a kill.
    std::string partial;
    ASSERT_TRUE(test::pump_until(
        [&] {
            for (const auto& e : fs::directory_iterator(app_ + "Download/Playlist")) {
                const std::string name = e.path().filename().string();
                // The size must be exactly 100, so the wait ends only when all the bytes sent have
                // reached the disk. The path is kept because the file is checked again after the
                // program is gone.
                if (name.rfind(".edit_list.vornap.part-", 0) == 0 && is_leftover_name(name) &&
                    fs::file_size(e.path()) == 100)
                    partial = e.path().string();
            }
            return !partial.empty();
        },
        10000))
        << log();
    // Taken down without its end procedure, the program closes the download's socket and waits for its
    // thread, which removes what it had received; the copy it had stays.
    program.reset();
    // Checked at once, with no pumping of events: the clean-up has to be finished by the time
    // reset returns.
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(test::read_text(local), before);
}

TEST_F(LinkedProgramTest, AFileInsertedIntoTheEditListIsOfferedAndSentToTheStudio) {
    connect_and_load();
    const std::string media = test::make_short_folder("vlp");  // element folders hold at most 128 bytes
    ASSERT_FALSE(media.empty());
    const std::string content(5000, 'n');
    test::write_text(media + "Morning news.mp3", content);
    RemoteState& state = program->state();
    // The insert goes to list 1 at position 1. These and the dialog's answer are set before the
    // tile is clicked, because the click starts the whole insertion.
    state.lists.current_list = 1;
    state.lists.insert_position = 1;
    chosen_paths = {media + "Morning news.mp3"};
    auto& playlists = *program->part<ProgramPlaylists>();
    playlists.views()->hooks().show_insert_popup(0);
    auto* tile = find_control<CommandIcon>(playlists.popup_windows()->frminserimento(), "cmdinserimento", 1);
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton);  // the audio-file tile: its dialog, then WM_APP+99

    const std::string list = app_ + "Upload_North.txt";
    ASSERT_TRUE(test::pump_until([&] { return fs::exists(list); }));
    // One line for each waiting file: the quoted path, a comma, the number 4 and a line end. The
    // same 4 returns in the offer below, after the bare file name and before the size of 5000
    // bytes.
    EXPECT_EQ(test::read_text(list), "\"" + media + "Morning news.mp3\",4\r\n");
    auto* send_now = control<QPushButton>("cmdtermina");
    ASSERT_TRUE(test::pump_until([&] { return send_now->isVisible(); }));  // the blink timer shows it
    send_now->click();

    const auto offer = side_frame(CMD_FILE_OFFER);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->parameters, "Morning news.mp3;4;5000;16");
    ASSERT_TRUE(test::pump_until([&] { return sim->upload("Morning news.mp3").has_value(); }, 10000));
    EXPECT_EQ(*sim->upload("Morning news.mp3"), content);
    ASSERT_TRUE(test::pump_until([&] { return test::read_text(list).empty(); }))
        << "sent files leave the list";
    fs::remove_all(media);
}

TEST_F(LinkedProgramTest, TheRemoteSearchAsksTheStudioAndListsItsHits) {
    connect_and_load();
    // The studio's answer is the test's own, not the simulator's search of its files.
    sim->set_handler(CMD_REMOTE_SEARCH, [](studiosim::StudioSim&, const studiosim::ReceivedFrame&) {});
    ProgramStudioLink& link = *program->part<ProgramStudioLink>();
    link.show_remote_search_window();  // as the insert pop-up's tile does
    QWidget* window = link.remote_search_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::pump_until([&] { return window->isVisible(); }));
    QTest::keyClicks(find_control<QLineEdit>(window, "tbricercaremota"), "Morning News");
    CommandButton* search = program->command_bars().button(371);
    ASSERT_NE(search, nullptr) << "the window's bar is one of the program's command bars";
    QTest::mouseClick(search->icon(), Qt::LeftButton);

    std::optional<studiosim::ReceivedFrame> asked;
    ASSERT_TRUE(test::pump_until([&] {
        for (const studiosim::ReceivedFrame& f : sim->frames())
            if (f.client == 1 && f.code == CMD_REMOTE_SEARCH) asked = f;
        return asked.has_value();
    }));
    EXPECT_EQ(asked->parameters, "morning news") << "lower case, as the studio searches";

    // Each hit is a folder and a file name joined by a semicolon, and 0xFB separates the hits. The
    // literal is split after \xFB because the C that follows is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    ASSERT_TRUE(sim->send_command(1, CMD_REMOTE_SEARCH,
                                  "C:\\News\\;morning news.mp3\xFB"
                                  "C:\\News\\;old.mpl"));
    ASSERT_TRUE(sim->send_command(1, CMD_REMOTE_SEARCH_MORE, "D:\\Jingles\\;morning jingle.mp3"));
    ASSERT_TRUE(sim->send_command(1, CMD_REMOTE_SEARCH_END));
    ListView* hits = find_control<ListView>(window, "playlistview", 6);
    ASSERT_NE(hits, nullptr);
    // Three hits are sent in two messages, and two rows remain because old.mpl is dropped. The hit
    // of the second message therefore lands in row 1.
    ASSERT_TRUE(test::pump_until([&] { return hits->rows().row_count() == 2; })) << log();
    EXPECT_EQ(hits->rows().text(0, 0), "C:\\News\\");
    EXPECT_EQ(hits->rows().text(0, 1), "morning news.mp3");
    EXPECT_EQ(hits->rows().text(1, 1), "morning jingle.mp3") << "minilists are left out";
}

// On the random-files page a ticked hit becomes a new category: sent to the studio, and a ticked row of
// list 22 that stays after the list is refilled.
TEST_F(LinkedProgramTest, AHitInsertedOnTheRandomFilesPageIsSentAndListedTicked) {
    const std::string name = "morning jingle.mp3";
    fs::create_directories(folder_->path() + "studio/Jingles");
    // This test keeps the simulator's own search, so the file has to exist below the studio's
    // folder for the search to find it.
    test::write_text(folder_->path() + "studio/Jingles/" + name, std::string(4000, 'j'));
    connect_and_load();
    program->main_window()->show_page(3);
    ListView* list22 = find_control<ListView>(win, "playlistview", 22);
    ASSERT_NE(list22, nullptr);
    // The count is compared with this starting value, so the test does not depend on how many
    // categories the list already holds.
    const int rows_before = list22->rows().row_count();
    ProgramStudioLink& link = *program->part<ProgramStudioLink>();
    link.show_remote_search_window();
    QWidget* window = link.remote_search_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::pump_until([&] { return window->isVisible(); }));
    QTest::keyClicks(find_control<QLineEdit>(window, "tbricercaremota"), "jingle");
    QTest::mouseClick(program->command_bars().button(371)->icon(), Qt::LeftButton);
    ListView* hits = find_control<ListView>(window, "playlistview", 6);
    int hit = -1;
    ASSERT_TRUE(test::pump_until(
        [&] {
            for (int r = 0; r < hits->rows().row_count() && hit < 0; ++r)
                if (hits->rows().text(r, 1).toStdString() == name) hit = r;
            return hit >= 0;
        },
        10000))
        << log();
    hits->rows().set_checked(hit, true);
    QTest::mouseClick(program->command_bars().button(370)->icon(), Qt::LeftButton);

    std::optional<studiosim::ReceivedFrame> sent;
    ASSERT_TRUE(test::pump_until(
        [&] {
            for (const studiosim::ReceivedFrame& f : sim->frames())
                if (f.client == 1 && f.code == CMD_RANDOM_CATEGORY) sent = f;
            return sent.has_value();
        },
        10000))
        << log();
    random_category_record sent_record{};
    // Copies no more than the smaller of the two sizes: a short frame leaves the rest of the
    // record zero, and a long one cannot write past its end.
    std::memcpy(&sent_record, sent->parameters.data(), std::min(sent->parameters.size(), sizeof sent_record));
    EXPECT_EQ(read_field(sent_record.entry_name), name);
    EXPECT_EQ(sent_record.entry_kind, 4);

    std::int32_t index = -1;
    const auto table = program->state().random.random_table.all();
    // The search starts at slot 1 and passes over slots whose kind is 0, so an index above 0 means
    // the category was found. That index, written as text, is the tag of its row in list 22.
    for (std::size_t i = 1; i < table.size() && index < 0; ++i)
        if (table[i].entry_kind != 0 && read_field(table[i].entry_name) == name) index = static_cast<std::int32_t>(i);
    ASSERT_GT(index, 0);
    // Lets events still queued run, so that the rows are checked after the refill and the tick has
    // to have survived it.
    test::pump();
    EXPECT_EQ(list22->rows().row_count(), rows_before + 1);
    const int row = list22->rows().find_tag(std::to_string(index));
    ASSERT_GE(row, 0) << "the new category has its row";
    EXPECT_TRUE(list22->is_selected(row)) << "ticked";
    EXPECT_EQ(list22->rows().icon(row), 1);
}

TEST_F(LinkedProgramTest, MenuConfigurationOpensTheConfigurationWindowAlsoWhileNotConnected) {
    QAction* configuration = nullptr;
    // The entry is found by its object name, "101", rather than by its caption, which comes from
    // the loaded texts. No test step connects to the studio before it is triggered.
    for (QAction* top : program->main_window()->menu_bar()->actions())
        for (QAction* a : top->menu()->actions())
            if (a->objectName() == "101") configuration = a;
    ASSERT_NE(configuration, nullptr);
    configuration->trigger();
    auto& config = *program->ports().find<ProgramConfiguration>();
    ASSERT_NE(config.window(), nullptr);
    Form* form = config.window()->form();
    ASSERT_TRUE(test::pump_until([&] { return form && form->isVisible(); }));
    EXPECT_EQ(from_qstring(form->windowTitle()), text(19));
    EXPECT_EQ(config.window()->cfgtab()->count(), 4);

    // The keyboard page holds the keys back from the shortcuts; the other pages do not.
    config.window()->select_page(2);
    // The key is the same in all three calls, so the answers can differ only through the page that
    // is selected or the window that is asked about.
    EXPECT_TRUE(config.holds_back_shortcut(form, 0x70));
    config.window()->select_page(1);
    EXPECT_FALSE(config.holds_back_shortcut(form, 0x70));
    EXPECT_FALSE(config.holds_back_shortcut(win, 0x70)) << "only that window";
}

TEST_F(LinkedProgramTest, ClosingWhileConnectedAsksFirst) {
    connect_and_load();
    const std::string question = "VornaStudioRemote|" + text(22) + " VornaStudioRemote ?";
    answer_yes = false;
    win->close();
    test::pump();
    // Exactly one question after the first close and two after the second: a refusal is not
    // remembered, and closing again asks again.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], question);
    EXPECT_EQ(program->close_request(), "") << "No keeps the program running";

    answer_yes = true;
    win->close();
    test::pump();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(program->close_request(), "1");
}

TEST_F(LinkedProgramTest, AStudioWithoutTheCoverLetsThePrelistenWindowShowTheCoverOfTheSongsTag) {
    VORNA_REQUIRE_FFMPEG();
    connect_and_load();
    // Song 1's file (Alpha - One.mp3) in a short folder, its tag holding a picture.
    const std::string folder = test::make_short_folder();
    const std::string media = folder + "Alpha - One.mp3";
    test::make_tone(media, {});
    // Filler bytes behind the four that open a JPEG file. The picture is only carried from the tag
    // to a file and is not a complete image.
    std::vector<std::uint8_t> picture(2000, 0x11);
    picture[0] = 0xFF, picture[1] = 0xD8, picture[2] = 0xFF, picture[3] = 0xE0;
    MediaTagUpdate update;
    update.pictures = std::vector<TagPicture>{{"image/jpeg", 3, u"", picture}};
    ASSERT_TRUE(write_media_tags(media, update));
    // The element is built by hand: song_index 1 ties it to Alpha in the archive, while the folder
    // and file name point to the tone made above, whose tag holds the picture.
    playout_element song{};
    song.kind = element_kind::song;
    song.song_index = 1;
    write_field(song.second_text, folder);
    write_field(song.file_name, "Alpha - One.mp3");
    PrelistenWindow* prelisten = program->ports().find<PrelistenWindow>();
    ASSERT_NE(prelisten, nullptr);
    prelisten->apri_preascolto(song, 0);
    ASSERT_TRUE(prelisten->window() && prelisten->window()->isVisible());
    auto* cover = find_control<QLabel>(prelisten->window(), "immaginecanzone");
    ASSERT_NE(cover, nullptr);

    // The studio answers the cover request with "----".
    ASSERT_TRUE(sim->send_command(1, CMD_COVER_REQUEST, ";----"));
    // The label's tag holds the path below the application folder, written with backslashes, and
    // the cover takes the song's file name with .jpg in place of .mp3. The file itself is checked
    // separately, with forward slashes.
    const std::string expected = "\\Download\\Pictures\\Alpha - One.jpg";
    EXPECT_TRUE(test::pump_until([&] { return tag(cover) == expected; }, 10000)) << tag(cover);
    EXPECT_TRUE(fs::exists(app_ + "Download/Pictures/Alpha - One.jpg"));
    EXPECT_EQ(log().find("cover from the tag is not built yet"), std::string::npos);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vorna
