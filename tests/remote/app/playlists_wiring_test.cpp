// The element lists of VornaStudioRemote bound to the rest of the running program (offscreen): the
// audio engine's streams, outputs and texts in the descriptions and list operations, the edit list's
// filter in its window, the playlist menu's media header, and the studio's lists and elements arriving
// over the link from the studio simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <cstring>
#include <filesystem>

#include "app_test_support.h"
#include "platform/audio/audio_kit.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_cipher.h"
#include "remote/app/audio_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/app/studio_link_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_editor_window.h"
#include "remote/playlists/playlistview_window.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/remote_search.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// One second of a 440 Hz tone as a 16-bit stereo WAV at 44.1 kHz.
std::vector<std::uint8_t> tone_wav() {
    // The data part takes 44100 frames of 4 bytes, 176400 bytes, behind a 44-byte header. The
    // whole buffer is therefore 176444 bytes, and the RIFF size field, which leaves out its own
    // first 8 bytes, holds 176436.
    constexpr int kRate = 44100, kFrames = 44100;
    std::vector<std::uint8_t> b(44 + kFrames * 4, 0);
    // WAV numbers are little-endian. Encoding them explicitly keeps the file the same whatever the
    // byte order of the machine that runs the test.
    auto put32 = [&](std::size_t at, std::uint32_t v) { encode_le<std::uint32_t>(b.data() + at, v); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { encode_le<std::uint16_t>(b.data() + at, v); };
    std::memcpy(b.data(), "RIFF", 4);
    put32(4, static_cast<std::uint32_t>(b.size() - 8));
    std::memcpy(b.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, kRate);
    // Bytes per second: 44100 frames of 2 channels with 2 bytes each give 176400. A reader can
    // derive the length from this, so it must agree with the rate above and the block size of 4
    // below.
    put32(28, kRate * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(b.data() + 36, "data", 4);
    put32(40, kFrames * 4);
    for (int i = 0; i < kFrames; ++i) {
        const auto v =
            static_cast<std::int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / kRate));
        // Both channels get the same sample: frame i starts at 44 + 4i, with the left value there
        // and the right one 2 bytes on. The cast to unsigned keeps the bit pattern of negative
        // samples, and the peak of 8000 stays well inside the 16-bit range.
        put16(44 + static_cast<std::size_t>(i) * 4, static_cast<std::uint16_t>(v));
        put16(46 + static_cast<std::size_t>(i) * 4, static_cast<std::uint16_t>(v));
    }
    return b;
}

// Starts a whole program for each test in a temporary folder of its own. The tests write straight
// into the program's state, call the list operations and read the result from the state, the views
// or the audio kit.
class PlaylistsWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt's standard locations move to test folders before the program is built, so a run does
        // not touch the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("plwiring");
        // Remembered before the program exists, because the application folder is process-wide and
        // TearDown has to put it back for the next test.
        previous_app_ = app_folder();
        app_ = folder_->path() + "app/";
        ProgramOptions o = test::quiet_program_options(app_);
        // The lambda hands out a pointer to chosen_paths, a member declared after program and so
        // destroyed before it. TearDown resets program first, which keeps the pointer valid as
        // long as the program lives.
        o.chooser_dialogs = [this](QWidget*) {
            return std::make_unique<test::AnsweringDialogs>(&chosen_paths);
        };
        program = make_remote_program(std::move(o));
        ASSERT_TRUE(program->start());
        media_ = test::make_short_folder("vpw");
        // An empty path would make the next line write tone.wav into the current directory, so the
        // set-up stops here instead.
        ASSERT_FALSE(media_.empty());
        test::write_bytes(media_ + "tone.wav", tone_wav());
    }
    void TearDown() override {
        // The program goes first, while the application folder is still its own and the media
        // files it may hold open still exist. GoogleTest also calls this after a fatal failure in
        // SetUp, hence the test for an empty media_ below.
        program.reset();
        set_app_folder(previous_app_);
        if (!media_.empty()) fs::remove_all(media_);
    }

    // The part is dereferenced without a check, so this and lists() may be used only once SetUp
    // has started the program.
    ProgramPlaylists& playlists() { return *program->part<ProgramPlaylists>(); }
    Playlists& lists() { return *playlists().element_lists(); }
    RemoteState& state() { return program->state(); }
    audio::AudioKit& kit() {
        ProgramAudio* audio = program->part<ProgramAudio>();
        // ASSERT_NE needs a function returning void, so a missing part is reported here with
        // EXPECT_NE and the next line would still run into the null pointer.
        EXPECT_NE(audio, nullptr);
        return audio->engine()->kit();
    }
    // A decoding stream of the test tone in the program's audio kit.
    audio::Handle open_tone() {
        // A decoding stream plays to no device; its data is pulled by whoever reads it, such as a
        // mixer. That lets these tests run without sound hardware.
        const audio::Handle h = kit().stream_create_file(media_ + "tone.wav", 0, 0, audio::stream_decode);
        EXPECT_NE(h, 0u);
        return h;
    }
    // Value initialisation zeroes the fields not set here, so a new element has no stream, no song
    // index and no flags. The tests use kind 3 for a song, 4 for a file and 5 for an output; kind
    // 0 marks an empty place.
    static playout_element element(int kind, const std::string& name) {
        playout_element e{};
        e.kind = static_cast<std::uint8_t>(kind);
        write_field(e.file_name, name);
        return e;
    }
    std::string log() const { return test::read_text(debug_log_path()); }

    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_;
    std::string app_;
    std::string media_;
    std::unique_ptr<RemoteProgram> program;
    std::vector<std::string> chosen_paths;
};

// Every call of descrivioggetto leaves its result in the shared element_description, replacing the
// one before, so each case is checked before the next element is described.
TEST_F(PlaylistsWiringTest, DescriptionsTakeTheEnginesOutputsCardsStreamsAndTheSongLanguages) {
    // Output 1 is the card with its device, channel pairs and buffer.
    card_record& card = state().audio.vornacard[1];
    card.card_device_code = 3;
    write_field(card.card_device_name, "Desk speakers");
    // The value is a bit mask: 0x2, with bit 1 set, must come out as "ch1/2" in the text checked
    // below, and buffer choice 2 as "Buffer Normal".
    card.card_channel_pairs = 0x2;
    card.card_buffer_choice = 2;
    playout_element out = element(5, "Output");
    // The sub type of an output element selects the card, here the vornacard entry 1 filled above.
    out.sub_type = 1;
    lists().descrivioggetto(out);
    // rfind with start position 0 can match at the beginning alone, so this is a "starts with"
    // test; whatever follows the device name is left open.
    EXPECT_EQ(lists().element_description.line_text.rfind("EXT1 / Desk speakers", 0), 0u)
        << lists().element_description.line_text;
    EXPECT_NE(lists().element_description.info_text.find("Desk speakers - ch1/2 - Buffer Normal"),
              std::string::npos)
        << lists().element_description.info_text;

    // A song shows the name of its language.
    state().config.language_list.names[7] = "Italiano";
    // The chain under test runs from the element's song_index 1 to songs[1], from its language 7
    // to names[7], and so to "Italiano". Slot 0 is left unused, and own_index repeats the slot
    // number.
    song_record& s = state().archive.songs[1];
    write_field(s.artist, "Alpha");
    write_field(s.title, "One");
    write_field(s.file_name, "Alpha - One.mp3");
    s.own_index = 1;
    s.language = 7;
    state().archive.song_count = 1;
    playout_element song = element(3, "Alpha - One.mp3");
    song.song_index = 1;
    lists().descrivioggetto(song);
    EXPECT_EQ(lists().element_description.info_text.rfind("Italiano", 0), 0u)
        << lists().element_description.info_text;

    // A file element with an open stream names the stream's source; once the stream is gone it does not.
    playout_element file = element(4, "tone.wav");
    file.stream = open_tone();
    // The description is given a copy each time, so nothing it does to its argument can change
    // file, whose stream handle is still needed for the free below.
    playout_element copy = file;
    lists().descrivioggetto(copy);
    EXPECT_NE(lists().element_description.info_text.find(media_ + "tone.wav"), std::string::npos)
        << lists().element_description.info_text;
    // Freeing the stream does not change the handle kept in file. The second description therefore
    // meets a non-zero handle that has gone stale, which is a harder case than an element with no
    // stream.
    kit().channel_free(file.stream);
    copy = file;
    lists().descrivioggetto(copy);
    EXPECT_EQ(lists().element_description.info_text.find(media_ + "tone.wav"), std::string::npos);
}

// The element starts as one made ready to play: an open stream, the same handle as mixer channel,
// and the prepared flag. Being pushed from place 1 to place 2 must undo the stream and the flag
// together, or the list would point at a stream that no longer exists.
TEST_F(PlaylistsWiringTest, AnInsertIntoThePlayerListFreesTheStreamOfTheElementItPushesDown) {
    playout_element prepared = element(4, "tone.wav");
    prepared.stream = open_tone();
    prepared.mixer_channel = prepared.stream;
    prepared.item_flags |= item_flag::prepared;
    state().lists.player_list[1] = prepared;
    state().lists.current_list = 0;
    // List 0 is the player list, and the insert goes to place 1, so the old element is expected at
    // place 2.
    lists().oggetto_inserisci(0, 1, element(4, "news.mp3"));

    EXPECT_EQ(read_field(state().lists.player_list[1].file_name), "news.mp3");
    const playout_element& pushed = state().lists.player_list[2];
    EXPECT_EQ(read_field(pushed.file_name), "tone.wav");
    // The device query gives -1 for a handle the engine no longer knows. It is asked with the
    // local copy prepared, since the element in the list has already had its handle set to 0.
    EXPECT_EQ(kit().channel_get_device(prepared.stream), -1) << "the engine freed the stream";
    EXPECT_EQ(pushed.stream, 0u);
    EXPECT_EQ(pushed.item_flags & item_flag::prepared, 0u);
}

TEST_F(PlaylistsWiringTest, DraggingOutOfTheLiveListFreesOnlyTheStreamsNotPlaying) {
    // Element 1's stream plays through a mixer; element 2's is open but idle.
    const audio::Handle mixer = kit().mixer_create(44100, 2, audio::stream_decode);
    ASSERT_NE(mixer, 0u);
    playout_element playing = element(4, "tone.wav"), idle = element(4, "tone.wav");
    playing.stream = open_tone();
    idle.stream = open_tone();
    ASSERT_TRUE(kit().mixer_add_channel(mixer, playing.stream, 0));
    state().lists.live_list[1] = playing;
    state().lists.live_list[2] = idle;
    // Fills the view from the live list, list 2. Places count from 1 and rows from 0, so the
    // elements at places 1 and 2 are selected below as rows 0 and 1.
    lists().display_playlist(2);
    ListView* view = program->playlistview()(2);
    ASSERT_NE(view, nullptr);
    ASSERT_GE(view->rows().row_count(), 2);
    view->set_selected(0, true);
    view->set_selected(1, true);
    // A drag that started in the live list ends with the next click there.
    playlists().views()->view_state().drag_source_list = 2;
    playlists().views()->playlistview_Click(2);

    EXPECT_GE(kit().channel_get_device(playing.stream), 0) << "a stream in a mixer stays";
    EXPECT_EQ(kit().channel_get_device(idle.stream), -1) << "an idle stream is freed";
    // The drag left this stream open on purpose, so the test frees it, and then the mixer it was
    // attached to.
    kit().channel_free(playing.stream);
    kit().channel_free(mixer);
}

// Filtering blanks the description of the rows that do not match and keeps the rows themselves, so
// row 0 stays place 1 throughout and the checks can use fixed row numbers.
TEST_F(PlaylistsWiringTest, TheEditListsFilterBoxAndItsButtonsFilterTheRowsShown) {
    for (int p = 1; p <= 3; ++p)
        state().lists.edit_list[static_cast<std::size_t>(p)] =
            element(4, std::vector<std::string>{"news.mp3", "Morning jingle.mp3", "weather.mp3"}[p - 1]);
    lists().display_playlist(1);
    Form* win = program->main_window()->form();
    auto* box = find_control<QLineEdit>(win, "tbfrfiltroplaylist");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->maxLength(), 60);
    CommandButton* search = program->command_bars().button(140);
    CommandButton* cancel = program->command_bars().button(141);
    ASSERT_TRUE(search && cancel);
    ListView* view = program->playlistview()(1);
    ASSERT_NE(view, nullptr);
    // The description column of rows 0..2 as the operator sees them.
    auto shown = [&] {
        std::vector<std::string> out;
        for (int row = 0; row < 3; ++row) out.push_back(from_qstring(view->rows().text(row, 2)));
        return out;
    };
    // Compares which rows have text with the expected pattern. A row fails when it is empty though
    // expected, or filled though not expected, which are the two cases where both flags are equal.
    auto shows = [&](const std::vector<bool>& expected) {
        const std::vector<std::string> rows = shown();
        for (int row = 0; row < 3; ++row)
            if (rows[static_cast<std::size_t>(row)].empty() == expected[static_cast<std::size_t>(row)])
                return false;
        return true;
    };
    ASSERT_TRUE(shows({true, true, true}));

    // A click on the search button with an empty box leaves the filter off.
    QTest::mouseClick(search->icon(), Qt::LeftButton);
    // Nothing is expected to change here, so there is no condition to wait for; the pending events
    // are handled once and the button is then checked.
    test::pump();
    EXPECT_FALSE(search->toggled());

    // Enter in the box switches the filter on; the text is found in any case.
    box->setFocus();
    QTest::keyClicks(box, "JINGLE");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(test::pump_until([&] { return search->toggled(); })) << log();
    EXPECT_TRUE(shows({false, true, false})) << shown()[0] << "|" << shown()[1] << "|" << shown()[2];
    EXPECT_FALSE(from_qstring(view->rows().text(0, 1)).empty()) << "a filtered row keeps its position";

    // Another text while the filter is on filters by that text.
    box->clear();
    // The spaces around the word must not count, as "weather.mp3" contains none. With the filter
    // already on, this click applies the new text and leaves the button switched on.
    QTest::keyClicks(box, "  weather ");
    QTest::mouseClick(search->icon(), Qt::LeftButton);
    ASSERT_TRUE(test::pump_until([&] { return shows({false, false, true}); }));
    EXPECT_TRUE(search->toggled());

    // An emptied box and the search button switch it off again; so does the cancel button.
    box->clear();
    QTest::mouseClick(search->icon(), Qt::LeftButton);
    ASSERT_TRUE(test::pump_until([&] { return shows({true, true, true}); }));
    EXPECT_FALSE(search->toggled());
    // The box was emptied above, so the typed text is the whole filter. Unlike the search button,
    // cancel switches the filter off while the box still holds text, and it clears the box too, as
    // the last check shows.
    QTest::keyClicks(box, "news");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(test::pump_until([&] { return shows({true, false, false}); }));
    QTest::mouseClick(cancel->icon(), Qt::LeftButton);
    ASSERT_TRUE(test::pump_until([&] { return shows({true, true, true}); }));
    EXPECT_FALSE(search->toggled());
    EXPECT_TRUE(box->text().isEmpty());
}

TEST_F(PlaylistsWiringTest, MenuCode27ReadsTheWorkingFilesMediaHeaderThroughTheEngine) {
    // A reference, so whatever the menu code writes into the working element is seen in the checks
    // below without reading it again.
    playout_element& w = state().lists.element_template[3];
    w = element(4, "tone.wav");
    // The folder goes into second_text and the bare name into file_name; the two joined give the
    // path of the tone. media_ ends in a slash, so no separator has to be added.
    write_field(w.second_text, media_);
    // Cleared so that the length found afterwards can come only from the file: 44100 frames at
    // 44100 Hz make 1.0 second, for the duration and for the end cue alike.
    w.duration = 0;
    state().lists.current_list = 1;
    playlists().playlistmenu(27);
    EXPECT_NEAR(static_cast<float>(w.duration), 1.0f, 0.05f) << log();
    EXPECT_NEAR(w.cue_points.end, 1.0f, 0.05f);
    EXPECT_TRUE(test::log_mentions("Check > " + media_)) << "the engine looked for the file";
}

// The program connected to the studio simulator, whose studio holds a song archive and two playlists.
class StudioListsTest : public PlaylistsWiringTest {
protected:
    // The order matters: the studio folder is filled before the simulator starts, and the
    // simulator listens before the program is started and told to connect.
    void SetUp() override {
        const std::string studio = test::make_short_folder("vps");
        ASSERT_FALSE(studio.empty());
        studio_ = studio;
        fs::create_directories(studio + "Playlist");
        test::write_bytes(studio + "VornaSongs.dat",
                          test::song_archive_file({{"Alpha", "One"}, {"Beta", "Two"}}));
        for (const char* name : {"edit_list.vornap", "player_list.vornap"})
            fs::copy_file(std::string(VORNA_FIXTURES_DIR) + "/playlists/" + name,
                          studio + "Playlist/" + name);
        studiosim::SimOptions so;
        // The simulator takes the password in its enciphered form, while the window below is given
        // the plain text; the link works only if both lead to the same value.
        so.password = stored_password();
        so.fixtures_folder = studio;
        so.package_extras["VornaStudiocfg.tmp"] = studiosim::demo_studio_settings_file();
        sim = std::make_unique<studiosim::StudioSim>(so);
        ASSERT_TRUE(sim->start());
        PlaylistsWiringTest::SetUp();
        // A failed ASSERT in the base SetUp leaves that function alone, not this one. Without this
        // check the lines below could use a program that never started.
        if (HasFatalFailure()) return;
        win = program->main_window()->form();
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudionome"), "North");
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudioip"), "127.0.0.1");
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudioporta"), QString::number(sim->port()));
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudiopassword"), "demo");
        find_control<QPushButton>(win, "cmdconnetto")->click();
        // The archive written above holds two songs, so a count of 2 shows that the connection
        // stands and the archive has arrived. The tests can then send commands at once.
        ASSERT_TRUE(test::pump_until([&] { return state().archive.song_count == 2; }, 10000)) << log();
    }
    void TearDown() override {
        // The program is closed before the simulator it is connected to, and the studio folder is
        // removed last, when neither can still be using it.
        PlaylistsWiringTest::TearDown();
        sim.reset();
        if (!studio_.empty()) fs::remove_all(studio_);
    }
    static std::string stored_password() { return encipher_text("demo", kDefaultTextCipherKey); }
    // The file names of places 1.. of a list up to its first empty place.
    std::vector<std::string> names(const FixedTable<playout_element, kListSlots>& list) {
        std::vector<std::string> out;
        // The bound is tested before the entry is read, so a completely filled list ends at
        // kLastPlace. An element behind a gap would not be reported.
        for (std::size_t p = 1; p <= static_cast<std::size_t>(kLastPlace) && list[p].kind != 0; ++p)
            out.push_back(read_field(list[p].file_name));
        return out;
    }
    // The studio announces a playlist file; the program asks for it and reads it.
    void announce(const std::string& name) {
        // A failed ASSERT here ends this helper alone; the calling test goes on and then fails in
        // its own wait for the row.
        ASSERT_TRUE(sim->send_command(1, CMD_FILE_AVAILABLE, name + ";2"));
    }

    std::string studio_;
    std::unique_ptr<studiosim::StudioSim> sim;
    Form* win = nullptr;
};

TEST_F(StudioListsTest, TheStudiosPlaylistsAreListedAndOpenAsTheEditListButNeverAsThePlayerList) {
    ListView* files = playlists().editor_window()->elencoplaylist(0);
    ASSERT_NE(files, nullptr);
    announce("player_list.vornap");
    ASSERT_TRUE(test::pump_until([&] { return files->rows().find_tag("player_list.vornap") >= 0; }, 10000))
        << log();
    announce("edit_list.vornap");
    ASSERT_TRUE(test::pump_until([&] { return files->rows().find_tag("edit_list.vornap") >= 0; }, 10000))
        << log();
    EXPECT_TRUE(names(state().lists.edit_list).empty()) << "a received playlist waits in the list";

    // A double click on a row loads it (button 63).
    ListView* view = program->playlistview()(1);
    ASSERT_NE(view, nullptr);
    // Emits the view's signal directly instead of sending mouse events. The signal carries no row,
    // so the row has to be selected first, and it must already be listed, which the waits above
    // ensure.
    auto open = [&](const std::string& name) {
        const int row = files->rows().find_tag(name);
        files->select_only(row);
        emit files->double_click();
    };
    open("edit_list.vornap");
    // The view shows one row more than the list has elements: 16 rows for the 15 elements here,
    // and 4 rows for the 3 of the second playlist.
    ASSERT_TRUE(test::pump_until([&] { return view->rows().row_count() == 16; }, 10000)) << log();
    EXPECT_EQ(names(state().lists.edit_list).size(), 15u);
    EXPECT_EQ(read_field(state().lists.playlist_headers[1].playlist_name), "edit_list.vornap");

    // Another playlist replaces the edit list whole; the player list is never filled from the studio.
    open("player_list.vornap");
    ASSERT_TRUE(test::pump_until([&] { return view->rows().row_count() == 4; }, 10000)) << log();
    EXPECT_EQ(names(state().lists.edit_list),
              (std::vector<std::string>{"song2.mp3", "Morning jingle.mp3", "song1.mp3"}));
    // The first playlist filled places 1 to 15 and the second fills 1 to 3. An empty place 4 shows
    // that the old elements were cleared and not just overwritten from the top.
    EXPECT_EQ(state().lists.edit_list[4].kind, 0) << "the places after the list are empty";
    EXPECT_TRUE(names(state().lists.player_list).empty());
}

TEST_F(StudioListsTest, TheStudiosElementAnswerCompletesARemoteSearchHitInTheEditList) {
    // The studio answers the element request with the element's cue points and length.
    sim->set_handler(CMD_ELEMENT, [](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        playout_element e{};
        // The copy is limited to the shorter of the two sizes: a short frame leaves the rest of
        // the element zero, and a long one cannot write past it.
        std::memcpy(&e, f.parameters.data(), std::min(f.parameters.size(), sizeof e));
        e.cue_points.intro = 2.5f;
        e.cue_points.end = 181.5f;
        e.duration = 181.5f;
        e.unused_968[0] = kElementCompleted;
        // The element travels as its raw bytes. The length is passed explicitly because the record
        // contains zero bytes, at which a plain C string would end.
        s.send_command(f.client, CMD_ELEMENT, std::string(reinterpret_cast<const char*>(&e), sizeof e));
    });
    program->main_window()->show_page(2);
    // List 1 with insert position 1 makes edit_list[1] the target, the place the checks below
    // read.
    state().lists.current_list = 1;
    state().lists.insert_position = 1;
    ProgramStudioLink& link = *program->part<ProgramStudioLink>();
    link.show_remote_search_window();
    QWidget* window = link.remote_search_window();
    ASSERT_NE(window, nullptr);
    // The simulator sends one hit, folder and file name parted by a semicolon, and then the end of
    // the search, without waiting for the program to ask. That gives exactly one row in the hit
    // list.
    ASSERT_TRUE(sim->send_command(1, CMD_REMOTE_SEARCH, "D:\\News\\;studio only.mp3"));
    ASSERT_TRUE(sim->send_command(1, CMD_REMOTE_SEARCH_END));
    ListView* hits = find_control<ListView>(window, "playlistview", 6);
    ASSERT_NE(hits, nullptr);
    ASSERT_TRUE(test::pump_until([&] { return hits->rows().row_count() == 1; })) << log();
    // The insert button works on the checked hits, so the row is ticked rather than selected.
    hits->rows().set_checked(0, true);
    CommandButton* insert = program->command_bars().button(370);
    ASSERT_NE(insert, nullptr);
    QTest::mouseClick(insert->icon(), Qt::LeftButton);

    ASSERT_TRUE(test::pump_until([&] { return state().lists.edit_list[1].kind != 0; }, 10000)) << log();
    const playout_element& e = state().lists.edit_list[1];
    EXPECT_EQ(read_field(e.file_name), "studio only.mp3");
    // The hit carried just a folder and a name, so 181.5 and 2.5 can have come only from the
    // handler above. They prove that the studio's answer reached the list.
    EXPECT_FLOAT_EQ(static_cast<float>(e.duration), 181.5f);
    EXPECT_FLOAT_EQ(e.cue_points.intro, 2.5f);
    // Fetches the request the simulator received, to check what was asked as well as what came
    // back. The folder must arrive unchanged, with its closing backslash.
    const auto asked = sim->wait_for_code(CMD_ELEMENT);
    ASSERT_TRUE(asked);
    playout_element sent{};
    std::memcpy(&sent, asked->parameters.data(), std::min(asked->parameters.size(), sizeof sent));
    EXPECT_EQ(read_field(sent.second_text), "D:\\News\\") << "the studio is asked for its own folder";
}

}  // namespace
}  // namespace vorna
