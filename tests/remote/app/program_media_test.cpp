// VornaStudioRemote on its wired subsystems with the audio engine on a scripted sound system
// (offscreen): a radio stream's title travels from the kit's meta sync to the pre-listen window and
// its server's headers into the URL entry; a song file without a trailer becomes a song through the
// engine's media opening; the about window's report names the cards' devices and counts the kit's
// handles.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>

#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "app_test_support.h"
#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/app/audio_subsystem.h"
#include "remote/app/components_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/settings/about_window.h"
#include "remote/songs/song_archive.h"
#include "support/qt_test_support.h"
#include "support/radio_station.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// The pre-listen window as far as the stream titles need it: its title box. It takes the place of the
// program's own, which is provided once every part is attached.
class TitleBoxPrelisten final : public Subsystem, public PrelistenWindow {
public:
    // Keeps no reference to the program; the one link this part makes is the port provided in
    // wire().
    void attach(RemoteProgram&) override {}
    void wire(RemoteProgram& program) override { program.ports().provide<PrelistenWindow>(*this); }
    // Built at the first call and returned unchanged after that, so the box that
    // show_stream_title() fills is the one title() reads.
    QWidget* window() override {
        if (!window_) {
            window_ = std::make_unique<QWidget>();
            make_control<QLineEdit>(window_.get(), "nuovonome");
        }
        return window_.get();
    }
    // From here on, the overrides with an empty body drop their call; what a test can read back
    // from this part is the title box.
    void apri_preascolto(const playout_element&, int) override {}
    void show_prelisten_cover(const std::string&) override {}
    void draw_cue_markers() override {}
    void lookup_shortcut() override {}
    void play_shortcut() override {}
    void imgmidstream_KeyPress(int, int) override {}
    void save_before_offer(const std::string&) override {}
    // Goes through window(), so a title that arrives before anything else asked for the window
    // creates it together with its box.
    void show_stream_title(const std::string& title) override {
        if (auto* box = find_control<QLineEdit>(window(), "nuovonome")) box->setText(to_qstring(title));
    }
    void composers_received(int) override {}
    void enable_composer_lookup() override {}
    void show_prelisten_page(int) override {}
    bool midstream_page_shown() override { return false; }
    void set_midstream_text(const std::string&) override {}
    // Gives an empty text both while no window exists and while the box is blank. The found box is
    // used unchecked because window() creates the two together.
    std::string title() const {
        return window_ ? from_qstring(find_control<QLineEdit>(window_.get(), "nuovonome")->text()) : "";
    }

private:
    std::unique_ptr<QWidget> window_;
};

// Runs the program on the scripted backend. The backend and the temporary folder belong to the
// fixture, the subsystems to the program, so engine_ and prelisten_ are borrowed pointers that end
// with program.reset() in TearDown.
class ProgramMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt's test mode moves the standard paths to test locations, away from the user's own
        // settings and data.
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("media");
        // Saved before the program is made, so that TearDown can put back the folder that was set
        // before this test.
        previous_app_ = app_folder();
        app_ = folder_->path() + "app/";
        // The devices are in place before the program starts. Their order matters: the about
        // window test expects the first one as device 0, reached by device code 1.
        backend_.set_endpoints({audio::test::endpoint("Studio Monitor", false, true),
                                audio::test::endpoint("Desk Mic", true, true, 44100, 1)});
        ProgramOptions o = test::quiet_program_options(app_);
        apply_program_settings(o);
        WiringOptions wiring;
        // The wiring gets a bare pointer to the fixture's member, so backend_ has to outlive the
        // program.
        wiring.audio.kit.backend = &backend_;
        Subsystems s = wired_subsystems(o, std::move(wiring));
        auto prelisten = std::make_unique<TitleBoxPrelisten>();
        // The pointer is taken before the move, since the unique_ptr is empty once the subsystem
        // list owns the part.
        prelisten_ = prelisten.get();
        s.add(std::move(prelisten));
        // The options are moved last because apply_program_settings() and wired_subsystems() still
        // work on them above.
        program = std::make_unique<RemoteProgram>(std::move(o), std::move(s));
        ASSERT_TRUE(program->start());
        engine_ = program->part<ProgramAudio>()->engine();
        ASSERT_NE(engine_, nullptr);
    }
    void TearDown() override {
        // The program goes first, while the backend it points to and the folders it works in still
        // exist.
        program.reset();
        set_app_folder(previous_app_);
        // The short folder is made on demand by the tests that write media, so its name stays
        // empty in the others.
        if (!short_folder_.empty()) fs::remove_all(short_folder_);
    }
    // Read from disk at each call, so a check sees the lines written up to that moment.
    std::string log() const { return test::read_text(debug_log_path()); }
    audio::AudioKit& kit() { return engine_->kit(); }
    RemoteAudio& core() { return engine_->core(); }
    ProgramSongArchive& songs() { return *program->part<ProgramSongArchive>(); }
    // An encoded copy of a 440 Hz tone (ffmpeg arguments after the input).
    std::string encoded(const std::string& name, double seconds, const std::vector<std::string>& args) {
        // Made once per test and then reused, so several encoded files of one test share a folder.
        if (short_folder_.empty()) short_folder_ = test::make_short_folder("vpm");
        const std::string wav = short_folder_ + "tone.wav";
        audio::test::write_wav(wav, audio::test::sine(440.0, seconds));
        const std::string out = short_folder_ + name;
        EXPECT_TRUE(audio::test::ffmpeg_encode(wav, out, args));
        // The source tone is removed so that the encoded file stands alone in the folder. A failed
        // encoding is reported by the EXPECT above, yet the path is still returned.
        fs::remove(wav);
        return out;
    }

    // Declared ahead of program, so it is destroyed after it even where TearDown did not reset the
    // program.
    audio::ScriptedAudioBackend backend_;
    RemoteAudioEngine* engine_ = nullptr;
    TitleBoxPrelisten* prelisten_ = nullptr;
    std::unique_ptr<RemoteProgram> program;
    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_, app_, short_folder_;
};

TEST_F(ProgramMediaTest, ARadioStreamsTitleReachesThePrelistenWindowAndItsHeadersTheUrlEntry) {
    if (!audio::test::have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    // Four seconds at 128 kbit/s make about 64,000 bytes of audio for the station to send between
    // its title blocks.
    const std::string mp3 = encoded("radio.mp3", 4.0, {"-c:a", "libmp3lame", "-b:a", "128k"});
    // The title at the start is known when the stream opens; the one of the seventh block is a change.
    test::RadioStation station(test::read_bytes(mp3), {{0, "Opening"}, {6, "Night Drive - Loopback"}},
                               "icy-name: Loopback FM\r\nicy-br: 128\r\nicy-genre: Jazz\r\n"
                               "icy-description: Late night\r\nicy-url: http://radio.invalid/\r\n");
    const audio::Handle stream = kit().stream_create_url(station.url(), audio::stream_float);
    ASSERT_NE(stream, 0u) << audio::audio_error_text(audio::AudioKit::last_error());
    // Set before playing, because a title reaches the window only when its stream is the
    // pre-listen channel.
    core().play().prelisten_channel = stream;
    // The 5 ties the stream to url_table[5], the entry whose fields are checked at the end.
    ASSERT_TRUE(core().set_stream_meta_syncs(stream, 5));
    url_entry& entry = program->state().media.url_table[5];
    write_field(entry.name, "My station");  // a name the operator gave stays
    ASSERT_TRUE(kit().channel_play(stream, false));

    // The kit's meta sync, WM_APP_STREAM_META, the tags read from the kit, a position sync a moment
    // later, WM_APP_STREAM_TITLE, the title box.
    ASSERT_TRUE(test::pump_until([&] { return prelisten_->title() == "Night Drive - Loopback"; }, 10000))
        << prelisten_->title() << "\n"
        << log();
    // Holds the latest reading, which is that of the changed title by now, not of "Opening".
    const StreamTagResult& read = songs().last_stream_tags();
    EXPECT_EQ(read.title, "Night Drive - Loopback");
    EXPECT_FALSE(read.shown_at_once) << "an MP3 stream's title waits for its audio";
    EXPECT_DOUBLE_EQ(read.delay_seconds, 0.2) << "the kit tells no buffered bytes: the shortest delay";
    // The header's text "128" arrives as a number. The name sent was "Loopback FM", which must not
    // replace the one already in the entry.
    EXPECT_EQ(entry.bitrate, 128);
    EXPECT_EQ(read_field(entry.name), "My station");
    EXPECT_EQ(read_field(entry.genre), "Jazz");
    EXPECT_EQ(read_field(entry.info_texts[1]), "Late night");
    EXPECT_EQ(read_field(entry.info_texts[4]), "http://radio.invalid/");
    kit().channel_free(stream);
}

TEST_F(ProgramMediaTest, AnOpusStreamsTitleIsShownAtOnceAndOnlyForThePrelistenChannel) {
    if (!audio::test::have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    const std::string opus = encoded(
        "voice.opus", 1.0, {"-c:a", "libopus", "-metadata", "artist=Anna", "-metadata", "title=Blue"});
    // Two handles on the same file carry identical tags, so the handle alone decides whether a
    // title is shown. Both are decoding channels, which are read without being played.
    const audio::Handle other =
        kit().stream_create_file(opus, 0, 0, audio::stream_decode | audio::stream_float);
    const audio::Handle heard =
        kit().stream_create_file(opus, 0, 0, audio::stream_decode | audio::stream_float);
    ASSERT_NE(other, 0u);
    ASSERT_NE(heard, 0u);
    core().play().prelisten_channel = heard;

    songs().read_stream_tags(other, 0);  // as the stream opener reads once itself
    // Artist and title are joined with " - ": "Anna" and "Blue" give "Anna - Blue".
    EXPECT_EQ(songs().last_stream_tags().title, "Anna - Blue");
    EXPECT_TRUE(songs().last_stream_tags().shown_at_once);
    EXPECT_EQ(prelisten_->title(), "") << "not the pre-listen channel";

    songs().read_stream_tags(heard, 0);
    // No events are pumped between the reading and this check, so a title that was merely posted
    // would fail it.
    EXPECT_EQ(prelisten_->title(), "Anna - Blue") << "without waiting for the event loop";

    // A freed handle has no tags to read: the result must turn empty instead of keeping "Anna -
    // Blue" from the reading before, and the log must name the handle.
    kit().channel_free(other);
    songs().read_stream_tags(other, 0);
    EXPECT_EQ(songs().last_stream_tags().title, "");
    EXPECT_NE(log().find("Error: Unable to read metadata from " + std::to_string(other)), std::string::npos);
    kit().channel_free(heard);
}

TEST_F(ProgramMediaTest, ASongFileWithoutATrailerIsOpenedByTheEngineAndTheArraysFollowTheTable) {
    if (!audio::test::have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    RemoteState& state = program->state();
    SongArchive& archive = *songs().archive();
    const std::string songs_file = folder_->path() + "VornaSongs.dat";
    std::vector<std::uint8_t> file = test::song_archive_file({{"Alpha", "One"}, {"Beta", "Two"}});
    file.resize(file.size() + 1036, 0);  // record 3 is free
    test::write_bytes(songs_file, file);
    // A leftover value that loading has to wipe; the loop below expects zeros throughout.
    state.archive.rotation_candidates[1] = 7;
    // none.dat was never written, and the load still has to report success.
    ASSERT_EQ(archive.load_song_archive_files(songs_file, folder_->path() + "none.dat"),
              SongArchiveLoad::loaded);
    // Three records, two songs and the free one, give four entries because index 0 is counted too.
    for (const auto* array :
         {&state.archive.rotation_candidates, &state.archive.rotation_scores, &state.archive.imported_songs})
        EXPECT_EQ(*array, std::vector<std::int32_t>(4, 0)) << "erased and sized 0..3";

    const std::string mp3 = encoded(
        "take1.mp3", 2.0,
        {"-c:a", "libmp3lame", "-metadata", "artist=Tagged Artist", "-metadata", "title=Tagged Title"});
    // parent_path() drops the closing slash, so it is added again.
    const std::string folder = fs::path(mp3).parent_path().string() + "/";
    // The song import's worker adds the song while the user-interface thread serves its events.
    auto added = std::async(std::launch::async, [&] { return archive.nuova_canzone(folder, "take1.mp3"); });
    // Polls with a zero wait, so the event loop keeps turning. A plain get() here would block the
    // thread whose events the worker may need.
    ASSERT_TRUE(test::pump_until(
        [&] { return added.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 20000));
    const std::int32_t index = added.get();
    // The new song takes the free record 3 instead of lengthening the table. The check is an
    // ASSERT since that record is read next.
    ASSERT_EQ(index, 3) << log();
    const song_record& song = state.archive.songs[3];
    EXPECT_EQ(read_field(song.file_name), "take1.mp3");
    EXPECT_EQ(read_field(song.artist), "Tagged Artist") << "the file's own tags, read as the media opened";
    EXPECT_EQ(read_field(song.title), "Tagged Title");
    // MP3 is stored in whole frames of 1152 samples, about 0.026 s at 44.1 kHz, so the length may
    // differ from 2.0 s by a frame or two.
    EXPECT_NEAR(song.cue_points.original_length, 2.0, 0.06);
    EXPECT_NEAR(song.cue_points.end, 2.0, 0.06);
    EXPECT_EQ(log().find("no media opener"), std::string::npos);
    // A negative result means that no song was added, whereas a success returns the record's
    // index.
    EXPECT_EQ(archive.nuova_canzone(folder, "take1.mp3"), -3) << "the same file again";
}

// The render's voice intro is logged with its file and its properties in the words the element lists
// give them.
TEST_F(ProgramMediaTest, AVoiceIntrosLogLineNamesItsPropertiesInTheListsWords) {
    short_folder_ = test::make_short_folder("vpm");
    audio::test::write_wav(short_folder_ + "voice.wav", audio::test::sine(300.0, 1.0));
    // A reference into the engine's own state: the handle that syncproc() stores there is read
    // back below through voice.stream.
    playout_element& voice = core().play().render_voice_intro;
    voice = playout_element{};
    voice.kind = element_kind::media_file;
    write_field(voice.second_text, short_folder_);
    write_field(voice.file_name, "voice.wav");
    voice.element_properties.play_mode = 5;
    voice.element_properties.volume = 0.3f;
    // Calls the sync handler directly, so the intro starts without a playing channel having to
    // reach a sync position.
    core().syncproc(0, sync_code::voice_intro);
    ASSERT_TRUE(core().live(voice.stream)) << log();
    const std::string start = "Start Voice Intro: " + short_folder_ + "voice.wav - ";
    const std::string text = log();
    const std::size_t at = text.find(start);
    ASSERT_NE(at, std::string::npos) << text;
    // The search starts at the found line, so an earlier mention of the same handle cannot match.
    const std::size_t end = text.find(" - Handle:" + std::to_string(voice.stream), at);
    ASSERT_NE(end, std::string::npos) << text.substr(at, 200);
    // Cuts out what lies between the two markers. With the line at 100, a start text of 40
    // characters and the handle at 175, it takes 35 characters from 140.
    const std::string properties = text.substr(at + start.size(), end - at - start.size());
    EXPECT_NE(properties.find(cut_and_trim(program->state().config.texts.text(260))), std::string::npos)
        << properties;  // play mode 5
}

TEST_F(ProgramMediaTest, TheAboutWindowsReportNamesTheCardsDevicesAndCountsTheKitsHandles) {
    RemoteState& state = program->state();
    // Card 11 is the one reported as the monitor and card 8 the one reported as the recorder,
    // where device code -1 reads "Webcast".
    card_record& monitor = state.audio.vornacard[11];
    monitor.card_device_code = 1;
    monitor.card_channel_pairs = 2;
    monitor.card_buffer_choice = 2;
    state.audio.vornacard[8].card_device_code = -1;
    auto& components = *program->part<ProgramComponents>();
    // Builds the window anew at each call, so the text shows the handles of that moment. A missing
    // box gives an empty text.
    auto report = [&] {
        components.build_about_window();
        auto* box = find_control<QPlainTextEdit>(components.about_window()->form(), "tbsoftwareinfo");
        return box ? from_qstring(box->toPlainText()) : std::string();
    };
    // Returns the text from the given start up to the line end. On a last line without one,
    // find_first_of() gives npos and substr() runs to the end.
    auto line = [](const std::string& text, const std::string& start) {
        const std::size_t at = text.find(start);
        return at == std::string::npos ? std::string() : text.substr(at, text.find_first_of("\r\n", at) - at);
    };
    // Skips the four characters of "  A:", and stoi() stops at the first character that is no
    // digit. A missing count gives -1, and the comparison below then fails, as -1 is not -1 + 1.
    auto audio_count = [&](const std::string& text) {
        const std::string status = line(text, "Status: ");
        const std::size_t a = status.find("  A:");
        return a == std::string::npos ? -1 : std::stoi(status.substr(a + 4));
    };

    // Taken as the baseline, since the running engine may hold handles of its own; the test
    // compares the difference, not a fixed count.
    const std::string before = report();
    // Device code 1 is the first endpoint of the sound system, listed from 0.
    EXPECT_EQ(line(before, "Monitor Device: "),
              "Monitor Device: 0 - Studio Monitor - 48KHz - ch1/2 - Buffer Normal")
        << before;
    EXPECT_EQ(line(before, "Recorder Device: "), "Recorder Device: Webcast");
    EXPECT_NE(line(before, "Status: ").find("  V:0 - "), std::string::npos) << before;

    const audio::Handle extra = kit().stream_create_silent(44100, 2, audio::stream_decode, 1.0);
    ASSERT_NE(extra, 0u);
    EXPECT_EQ(audio_count(report()), audio_count(before) + 1);
    core().play().prelisten.mixer_channel = extra;  // the pre-listen video's channel on the device
    EXPECT_NE(line(report(), "Status: ").find("  V:1 - "), std::string::npos);
    // Cleared before the handle is freed, so the pre-listen state does not keep a dead channel.
    core().play().prelisten.mixer_channel = 0;
    kit().channel_free(extra);
}

}  // namespace
}  // namespace vorna
