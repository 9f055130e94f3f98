// A second program made of the modules VornaStudioRemote shares with the spot program, on a state of
// its own and without any window: it logs in to the studio simulator, takes a song record the studio
// sends into its song archive, describes the song as an element, saves and reads that element back as
// a playlist, and opens a media file on its audio engine; its rotation takes the studio's random-file
// categories and turns a random-song request into a song of its archive.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/audio/audio_test_support.h"
#include "platform/core/clock.h"
#include "platform/hub/recording_sink.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "remote/audio/remote_audio_engine.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"
#include "remote/records/command_codes.h"
#include "remote/records/element_ops.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/rotation_engine.h"
#include "remote/songs/song_archive.h"
#include "remote/studiolink/link_host.h"
#include "remote/studiolink/studio_link.h"
#include "support/playlist_models.h"
#include "support/test_support.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program's state: the slices it shares with the main program, and no more.
struct SecondProgramState {
    SettingsState config;
    LinkTables link;
    SongTables archive;
    ElementListTables lists;
    BreakTables breaks;
    RandomTables random;
    MediaTables media;
    AudioTables audio;
    PrelistenTables prelisten;
};

// The program has no windows: the link's host keeps to its neutral defaults (what it would do later
// it does at once).
class QuietHost final : public LinkHost {};

class SharedModulesTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        sink.install();
        init_object(state.lists.element_template[0]);
        studiosim::SimOptions o;
        o.password = encipher_text("demo", kDefaultTextCipherKey);
        o.studio_name = "Studio South";
        sim = std::make_unique<studiosim::StudioSim>(o);
        ASSERT_TRUE(sim->start());
        link = std::make_unique<StudioLink>(state.link, state.config, host);
        archive = std::make_unique<SongArchive>(state.archive, state.config);
        // The song commands go straight to the archive: no part of the program stands between.
        link->set_command(CMD_SONG_RECORD,
                          [this](const LinkCommand& c) { archive->handle_song_record(c.parameters); });
    }
    void TearDown() override {
        link.reset();
        sim.reset();
        AppFolderFixture::TearDown();
    }

    // Serves the sockets kit's events as a program's message loop would.
    bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (auto m = sink.wait_for(WM_APP_SOCKET_EVENT, 20ms))
                link->connection_slots().tcp_get(m->wparam);
        }
        return true;
    }

    SecondProgramState state;
    RecordingSink sink;
    QuietHost host;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<StudioLink> link;
    std::unique_ptr<SongArchive> archive;
};

TEST_F(SharedModulesTest, LogsInTakesASongRecordDescribesSavesAndPlaysIt) {
    // The login, as an operator would give the studio.
    ConnectionPanel& panel = link->panel();
    panel.tbvornastudionome_Change("South");
    panel.tbvornastudioip_Change("127.0.0.1");
    panel.tbvornastudioporta_KeyUp(std::to_string(sim->port()));
    panel.tbvornastudiopassword_Change("demo");
    panel.connect_or_disconnect();
    ASSERT_TRUE(pump_until([&] { return (link->connection_slots().flags(0) & slot_flag::logged_in) != 0; }));
    EXPECT_EQ(link->session().server_studio_name, "Studio South");

    // A song record of the studio replaces song 2 of the archive.
    song_record song{};
    write_field(song.artist, "Delta");
    write_field(song.title, "Four");
    write_field(song.file_name, "tone.wav");
    song.own_index = 2;
    ASSERT_TRUE(sim->send_command(1, CMD_SONG_RECORD,
                                  std::string(reinterpret_cast<const char*>(&song), sizeof song)));
    ASSERT_TRUE(pump_until([&] { return read_field(state.archive.songs[2].artist) == "Delta"; }));

    // The song as an element of the edit list, described as the lists show it.
    const std::string media = test::make_short_folder("shared");
    audio::test::write_wav(media + "tone.wav", audio::test::sine(440.0, 1.5, 44100, 2, 0.5f));
    playout_element e = state.lists.element_template[0];
    e.kind = element_kind::song;
    e.song_index = 2;
    write_field(e.file_name, "tone.wav");
    write_field(e.second_text, media);
    test::PlaylistModels<SecondProgramState> lists(state, test::ListRules::none);
    lists.lists.descrivioggetto(e);
    EXPECT_EQ(lists.lists.element_description.line_text, "Delta - Four");

    // The audio engine opens its media: the length comes from the file.
    AudioEngineOptions audio;
    audio.kit.null_clock = audio::NullClock::offline;
    RemoteAudioEngine engine(AudioEngineTables::of(state), audio);
    ASSERT_NE(engine.core().sound_header1(e, media_flag::open, true), 0);
    EXPECT_NEAR(e.duration, 1.5, 0.05);

    // Saved as a playlist and read back into another list, byte for byte.
    state.lists.edit_list[1] = e;
    write_field(state.lists.playlist_headers[1].playlist_name, "South.vornap");
    PlaylistFiles& files = lists.files;
    fs::create_directories(app() + "Download/Playlist");
    ASSERT_TRUE(files.save_playlist_file(PlaylistSaveRequest{1, "", false, ""}));
    ASSERT_EQ(files.load_playlist_file(0, "", "South.vornap"), 1);
    EXPECT_EQ(read_field(state.lists.player_list[1].file_name), "tone.wav");
    EXPECT_EQ(state.lists.player_list[1].song_index, 2);
    fs::remove_all(media);
}

TEST_F(SharedModulesTest, TheRotationTakesTheStudiosCategoriesAndChoosesSongsOnTheSameSlices) {
    RandomCatalogue catalogue(state.random, state.config.texts, app());
    link->set_command(CMD_RANDOM_CATEGORY,
                      [&catalogue](const LinkCommand& c) { catalogue.handle_random_category(c.parameters); });
    ConnectionPanel& panel = link->panel();
    panel.tbvornastudionome_Change("South");
    panel.tbvornastudioip_Change("127.0.0.1");
    panel.tbvornastudioporta_KeyUp(std::to_string(sim->port()));
    panel.tbvornastudiopassword_Change("demo");
    panel.connect_or_disconnect();
    ASSERT_TRUE(pump_until([&] { return (link->connection_slots().flags(0) & slot_flag::logged_in) != 0; }));
    random_category_record r{};
    r.entry_kind = 4;
    write_field(r.entry_name, "id.mp3");
    r.own_index = 9;
    ASSERT_TRUE(
        sim->send_command(1, CMD_RANDOM_CATEGORY, std::string(reinterpret_cast<const char*>(&r), sizeof r)));
    ASSERT_TRUE(pump_until([&] { return read_field(state.random.random_table[9].entry_name) == "id.mp3"; }));

    // A request of the edit list becomes the one song of its genre.
    state.archive.songs.assign(3, song_record{});
    state.archive.song_count = 2;
    for (int i = 1; i <= 2; ++i) {
        song_record& s = state.archive.songs[static_cast<std::size_t>(i)];
        write_field(s.artist, i == 1 ? "Alpha" : "Beta");
        write_field(s.title, i == 1 ? "One" : "Two");
        write_field(s.file_name, i == 1 ? "one.mp3" : "two.mp3");
        write_field(s.genre1, i == 1 ? "pop" : "jazz");
        s.validity_rule = {0xFFFFFF, 127, 4095, 1, 0};
    }
    playout_element& request = state.lists.edit_list[1];
    request.kind = element_kind::genre_request;
    write_field(request.code_a1, "jazz");
    SeededRandom random(1);
    RandomFolderPicker folders(app() + "Temp/Random/", app_clock(), random);
    RotationEngine rotation(RotationEngineTables::of(state), app_clock(), random, folders);
    EXPECT_EQ(rotation.CanzoneTrasformaGenere(1, 1, 0), 0);
    EXPECT_EQ(state.lists.edit_list[1].kind, element_kind::song);
    EXPECT_EQ(state.lists.edit_list[1].song_index, 2);
}

}  // namespace
}  // namespace vorna
