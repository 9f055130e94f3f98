// The element lists of VornaStudioRemote bound to the rest of the running program (offscreen): the
// audio engine's streams, outputs and texts in the descriptions and list operations, the edit list's
// filter in its window, the playlist menu's media header, and the studio's lists and elements arriving
// over the link from the studio simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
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
#include "remote/app/playlists_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/audio/audio_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlistview_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// One second of a 440 Hz tone as a 16-bit stereo WAV at 44.1 kHz.
std::vector<std::uint8_t> tone_wav() {
    constexpr int kRate = 44100, kFrames = 44100;
    std::vector<std::uint8_t> b(44 + kFrames * 4, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) { encode_le<std::uint32_t>(b.data() + at, v); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { encode_le<std::uint16_t>(b.data() + at, v); };
    std::memcpy(b.data(), "RIFF", 4);
    put32(4, static_cast<std::uint32_t>(b.size() - 8));
    std::memcpy(b.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, kRate);
    put32(28, kRate * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(b.data() + 36, "data", 4);
    put32(40, kFrames * 4);
    for (int i = 0; i < kFrames; ++i) {
        const auto v =
            static_cast<std::int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / kRate));
        put16(44 + static_cast<std::size_t>(i) * 4, static_cast<std::uint16_t>(v));
        put16(46 + static_cast<std::size_t>(i) * 4, static_cast<std::uint16_t>(v));
    }
    return b;
}

class PlaylistsWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("plwiring");
        previous_app_ = app_folder();
        app_ = folder_->path() + "app/";
        ProgramOptions o;
        o.app_folder = app_;
        o.settle_ms = 0;
        o.font_message = [](const std::string&, const std::string&) {};
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.ask_yes_no = [](const std::string&, const std::string&) { return false; };
        o.chooser_dialogs = [this](QWidget*) {
            return std::make_unique<test::AnsweringDialogs>(&chosen_paths);
        };
        program = make_remote_program(std::move(o));
        ASSERT_TRUE(program->start());
        media_ = test::make_short_folder("vpw");
        ASSERT_FALSE(media_.empty());
        test::write_bytes(media_ + "tone.wav", tone_wav());
    }
    void TearDown() override {
        program.reset();
        set_app_folder(previous_app_);
        if (!media_.empty()) fs::remove_all(media_);
    }

    ProgramPlaylists& playlists() {
        return dynamic_cast<ProgramPlaylists&>(*program->subsystems().playlists);
    }
    Playlists& lists() { return *playlists().element_lists(); }
    RemoteState& state() { return program->state(); }
    audio::AudioKit& kit() {
        RemoteAudioEngine* engine = remote_audio_engine(program->subsystems().audio.get());
        EXPECT_NE(engine, nullptr);
        return engine->kit();
    }
    // A decoding stream of the test tone in the program's audio kit.
    audio::Handle open_tone() {
        const audio::Handle h = kit().stream_create_file(media_ + "tone.wav", 0, 0, audio::stream_decode);
        EXPECT_NE(h, 0u);
        return h;
    }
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

TEST_F(PlaylistsWiringTest, DescriptionsTakeTheEnginesOutputsCardsStreamsAndTheSongLanguages) {
    // Output 1 is the card with its device, channel pairs and buffer.
    card_record& card = state().vornacard[1];
    card.card_device_code = 3;
    write_field(card.card_device_name, "Desk speakers");
    card.card_channel_pairs = 0x2;
    card.card_buffer_choice = 2;
    playout_element out = element(5, "Output");
    out.sub_type = 1;
    lists().descrivioggetto(out);
    EXPECT_EQ(lists().element_description.line_text.rfind("EXT1 / Desk speakers", 0), 0u)
        << lists().element_description.line_text;
    EXPECT_NE(lists().element_description.info_text.find("Desk speakers - ch1/2 - Buffer Normal"),
              std::string::npos)
        << lists().element_description.info_text;

    // A song shows the name of its language.
    state().language_list.names[7] = "Italiano";
    song_record& s = state().songs[1];
    write_field(s.artist, "Alpha");
    write_field(s.title, "One");
    write_field(s.file_name, "Alpha - One.mp3");
    s.own_index = 1;
    s.language = 7;
    state().song_count = 1;
    playout_element song = element(3, "Alpha - One.mp3");
    song.song_index = 1;
    lists().descrivioggetto(song);
    EXPECT_EQ(lists().element_description.info_text.rfind("Italiano", 0), 0u)
        << lists().element_description.info_text;

    // A file element with an open stream names the stream's source; once the stream is gone it does not.
    playout_element file = element(4, "tone.wav");
    file.stream = open_tone();
    playout_element copy = file;
    lists().descrivioggetto(copy);
    EXPECT_NE(lists().element_description.info_text.find(media_ + "tone.wav"), std::string::npos)
        << lists().element_description.info_text;
    kit().channel_free(file.stream);
    copy = file;
    lists().descrivioggetto(copy);
    EXPECT_EQ(lists().element_description.info_text.find(media_ + "tone.wav"), std::string::npos);
}

TEST_F(PlaylistsWiringTest, AnInsertIntoThePlayerListFreesTheStreamOfTheElementItPushesDown) {
    playout_element prepared = element(4, "tone.wav");
    prepared.stream = open_tone();
    prepared.mixer_channel = prepared.stream;
    prepared.item_flags |= item_flag::prepared;
    state().player_list[1] = prepared;
    state().current_list = 0;
    lists().oggetto_inserisci(0, 1, element(4, "news.mp3"));

    EXPECT_EQ(read_field(state().player_list[1].file_name), "news.mp3");
    const playout_element& pushed = state().player_list[2];
    EXPECT_EQ(read_field(pushed.file_name), "tone.wav");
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
    state().live_list[1] = playing;
    state().live_list[2] = idle;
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
    kit().channel_free(playing.stream);
    kit().channel_free(mixer);
}

}  // namespace
}  // namespace vorna
