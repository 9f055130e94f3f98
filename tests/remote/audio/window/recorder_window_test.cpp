// The manual recorder in the running program (offscreen): opened from the playlist menu, recording
// from the kit's test input block by block on the test's clock through its command bar, with both
// silence trims (a take of 2 s silence, 3 s tone and 4 s silence gives 3 s of tone, measured by
// decoding the file), the recorded length in the studio's list, the question about an existing
// file, the preset that matches a file, the file names the presets give, a full disk, and a recording
// from a PulseAudio null sink's monitor where PulseAudio is installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTest>

#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/audio/test_input.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/app/app_test_support.h"
#include "remote/app/audio_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/audio/audio_texts.h"
#include "remote/main/question_window.h"
#include "remote/playlists/insert_popups.h"
#include "remote/playlists/playlistview_window.h"
#include "remote/records/element_ops.h"
#include "remote/settings/allerta_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using audio::Handle;

constexpr int kTick = 4410;  // 0.1 s of the test input, the meter timer's pull

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<test::TempFolder>("recorder");
        media_ = test::make_short_folder("vrec");
        inner_.set_endpoints({audio::test::endpoint("Speakers", false, true, 44100, 2)});
        audio::TestInputOptions input =
            *audio::parse_test_signal("silence 2; tone 440 3 0.8; silence 4 once");
        input.real_time = false;
        test_input_ = std::make_unique<audio::TestInputBackend>(&inner_, input);
        started_ = std::make_unique<test::StartedProgram>(
            folder_->path() + "app/", test_input_.get(), true, [this](ProgramOptions& o) {
                o.chooser_dialogs = [this](QWidget*) {
                    return std::make_unique<test::AnsweringDialogs>(&chosen_);
                };
            });
        ASSERT_TRUE(started_->started());
        program_ = &**started_;
        audio_ = program_->part<ProgramAudio>();
        audio_->aggiornameter()->set_enabled(false);  // the test runs its ticks itself
        card(8).card_device_code = 2;                 // the test input, after the speakers
    }
    void TearDown() override {
        set_question_answerer({});
        started_.reset();
        fs::remove_all(media_);
    }

    card_record& card(int n) { return program_->state().audio.vornacard[static_cast<std::size_t>(n)]; }
    settings_record& settings() { return *program_->state().config.settings; }
    ManualRecorder& recorder() { return *audio_->recorder(); }
    Form* window() { return audio_->recorder_window()->form(); }
    template <class W>
    W* control(const char* name, int index = no_index) {
        return window()->control<W>(name, index);
    }
    std::string text(int n) { return cut_and_trim(program_->texts().text(n)); }
    bool core_live_input() {
        RemoteAudio& core = audio_->engine()->core();
        return core.live(core.play().recorder_input);
    }

    // The playlist menu's "record" (code 15) at place 1 of the edit list.
    void open_recorder() {
        program_->state().lists.current_list = 1;
        program_->state().lists.insert_position = 1;
        program_->part<ProgramPlaylists>()->playlistmenu(15);
        ASSERT_TRUE(audio_->recorder_window() && window()->isVisible());
    }
    // The operator clicks a command-bar button of the window; what it posts meanwhile runs too.
    void click(int number) {
        CommandButton* b = audio_->recorder_window()->button(number);
        ASSERT_TRUE(b);
        QTest::mouseClick(b->icon(), Qt::LeftButton);
        test::pump();
    }
    // The file command with the chooser answering path: the file becomes path with the preset's
    // extension.
    void choose_file(const std::string& path) {
        chosen_ = {path};
        click(154);
        ASSERT_TRUE(test::pump_until([&] { return recorder().target().rfind(path_folder(path), 0) == 0; }));
    }
    void choose_preset(int preset) {
        auto* list = control<QComboBox>("listaprofilirecm");
        const int at = list->findData(preset);
        ASSERT_GE(at, 0) << preset;
        list->setCurrentIndex(at);
        emit list->activated(at);
    }
    // One tick of the meter timer after 0.1 s more of the test input; the clicks it posts run.
    void tick() {
        test_input_->deliver(kTick);
        clock_.advance_ms(100);
        audio_->aggiornameter()->fire();
        test::pump();
    }
    audio::test::Pcm decode(const std::string& path) {
        audio::AudioKit& kit = audio_->engine()->kit();
        const Handle s = kit.stream_create_file(path, 0, 0, audio::stream_decode | audio::stream_float);
        EXPECT_NE(s, 0u) << path;
        audio::test::Pcm got = audio::test::read_all(kit, s);
        kit.channel_free(s);
        return got;
    }

    ManualClock clock_;
    ScopedClock scoped_clock_{clock_};
    audio::ScriptedAudioBackend inner_;
    std::unique_ptr<audio::TestInputBackend> test_input_;
    ProgramAudio* audio_ = nullptr;
    std::unique_ptr<test::StartedProgram> started_;
    RemoteProgram* program_ = nullptr;
    std::unique_ptr<test::TempFolder> folder_;
    std::vector<std::string> chosen_;
    std::string media_;
};

// 2 s of silence, 3 s of tone, 4 s of silence; the start trim waits for the tone, the end trim stops
// after 3 s of silence: the file holds the tone from its start, 3 s long, and then the silence the
// end trim waited for. The take's length goes into the studio's list.
TEST_F(RecorderTest, BothTrimsGiveAFileOfTheToneAndItsLengthGoesIntoTheStudiosList) {
    open_recorder();
    EXPECT_EQ(from_qstring(window()->windowTitle()), text(513));
    EXPECT_EQ(control<QLabel>("recmdurata")->text(), "-:--:--");
    EXPECT_TRUE(core_live_input());
    choose_preset(23);  // MP3 128k
    choose_file(media_ + "take");
    EXPECT_EQ(recorder().file_name(), "take.mp3");
    EXPECT_EQ(control<QLabel>("labelrecmnomefile")->text(), "take.mp3");
    EXPECT_EQ(tag(control<QLabel>("labelrecmnomefile")), media_ + "take.mp3");
    // The edit list holds the file already: its length follows the take.
    playout_element& listed = program_->state().lists.edit_list[1];
    init_object(listed);
    listed.kind = element_kind::media_file;
    write_field(listed.file_name, "take.mp3");

    for (const char* box : {"chksilenzioinizio", "chksilenziofine"})
        if (!control<QCheckBox>(box)->isChecked()) QTest::mouseClick(control<QCheckBox>(box), Qt::LeftButton);
    control<QSlider>("recmsilenzio")->setValue(3);
    EXPECT_EQ(settings().recorder_silence_start, 1);
    EXPECT_EQ(settings().recorder_silence_end, 1);
    EXPECT_EQ(settings().recorder_silence_threshold, 3);
    EXPECT_EQ(control<QLabel>("lbrecmsilenzio")->text().toStdString(), text(712) + " 3");

    click(150);
    EXPECT_TRUE(recorder().recording());
    EXPECT_TRUE(audio_->recorder_window()->button(150)->toggled()) << "the record button is red";
    EXPECT_FALSE(control<QComboBox>("listaprofilirecm")->isEnabled());
    const audio::SinkHandle sink = recorder().encoder();
    ASSERT_NE(sink, 0u);
    EXPECT_EQ(audio_->engine()->kit().sink_is_active(sink), audio::sink_paused) << "waiting for sound";
    int ticks = 0;
    for (; ticks < 150 && recorder().recording(); ++ticks) {
        tick();
        if (ticks == 25) {
            EXPECT_EQ(audio_->engine()->kit().sink_is_active(sink), audio::sink_running);
            EXPECT_NE(control<QLabel>("recmdurata")->text(), "-:--:--");
            EXPECT_GT(control<QProgressBar>("vumeter", 4)->value(), 20000) << "the level of the tone";
        }
    }
    ASSERT_FALSE(recorder().recording()) << "the end trim stopped the take";
    EXPECT_NEAR(ticks, 80, 3) << "2 s of silence, 3 s of tone, 3 s of silence";
    EXPECT_TRUE(test::log_mentions("Encode STOP - 1"));
    EXPECT_TRUE(control<QComboBox>("listaprofilirecm")->isEnabled());
    const std::string png = test::output_dir() + "recorder_window.png";
    ASSERT_TRUE(grab_to_png(window(), png));

    const audio::test::Pcm got = decode(media_ + "take.mp3");
    const std::int64_t first = audio::test::first_above(got, 0.2f);
    std::int64_t last = -1;
    for (std::int64_t f = got.frames() - 1; f >= 0; --f)
        if (std::fabs(got.at(f, 0)) >= 0.2f) {
            last = f;
            break;
        }
    ASSERT_GE(first, 0);
    EXPECT_LT(first, 0.15 * 44100) << "the start trim cut the leading silence";
    EXPECT_NEAR(static_cast<double>(last - first) / 44100.0, 3.0, 0.15) << "the tone";
    EXPECT_NEAR(static_cast<double>(got.frames()) / 44100.0, 6.0, 0.3) << "the tone and the 3 s of silence";
    EXPECT_NEAR(audio::test::zero_cross_frequency(got, first + 4410, last - 4410), 440.0, 3.0);
    EXPECT_NEAR(listed.cue_points.end, got.frames() / 44100.0, 0.1);
    EXPECT_FLOAT_EQ(listed.cue_points.original_length, listed.cue_points.end);
}

// Record on an existing file: Cancel records nothing and leaves it; Yes writes it anew.
TEST_F(RecorderTest, AnExistingFileIsOnlyWrittenAnewAfterYes) {
    open_recorder();
    choose_preset(45);  // WAV
    choose_file(media_ + "old.wav");
    test::write_text(media_ + "old.wav", "the previous take");
    std::vector<std::string> asked;
    int answer = 13;  // Cancel
    set_question_answerer([&](const QuestionRequest& q) {
        asked.push_back(q.text);
        return answer;
    });
    click(150);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], text(594) + " " + media_ + "old.wav ?");
    EXPECT_FALSE(recorder().recording());
    EXPECT_EQ(test::read_text(media_ + "old.wav"), "the previous take");

    answer = 11;  // Yes
    settings().recorder_silence_start = 0;
    settings().recorder_silence_end = 0;
    click(150);
    ASSERT_TRUE(recorder().recording());
    for (int i = 0; i < 30; ++i) tick();
    click(152);
    EXPECT_FALSE(recorder().recording());
    const audio::test::Pcm got = decode(media_ + "old.wav");
    EXPECT_NEAR(static_cast<double>(got.frames()) / 44100.0, 3.0, 0.15);
}

// The preset of an existing file, and the extensions the presets give a chosen name.
TEST_F(RecorderTest, PresetsFollowTheFileAndGiveTheFileItsExtension) {
    open_recorder();
    const auto tone = [&](const std::string& name, const std::string& bitrate) {
        const std::string wav = media_ + "tone.wav";
        audio::test::write_wav(wav, audio::test::sine(440.0, 1.0));
        EXPECT_TRUE(audio::test::ffmpeg_encode(wav, media_ + name, {"-c:a", "libmp3lame", "-b:a", bitrate}));
        return media_ + name;
    };
    if (!audio::test::have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    settings().recorder_profile = 45;
    EXPECT_TRUE(recorder().recorder_match_file_format(tone("a128.mp3", "128k")));
    EXPECT_EQ(settings().recorder_profile, 23) << "MP3 128k stereo";
    EXPECT_EQ(control<QComboBox>("listaprofilirecm")->currentData().toInt(), 23);
    EXPECT_FALSE(recorder().recorder_match_file_format(tone("a160.mp3", "160k")));
    EXPECT_EQ(settings().recorder_profile, 23) << "no preset of 160 kbit/s: unchanged";
    struct NewFile {
        const char* name;
        int preset;
    };
    for (const NewFile& n : {NewFile{"new.mp3", 24}, NewFile{"new.opus", 9}, NewFile{"new.m4a", 39},
                             NewFile{"new.flac", 43}, NewFile{"new.xyz", 45}}) {
        EXPECT_TRUE(recorder().recorder_match_file_format(media_ + n.name)) << n.name;
        EXPECT_EQ(settings().recorder_profile, n.preset) << n.name;
    }

    choose_preset(45);
    choose_file(media_ + "song.wav");
    EXPECT_EQ(recorder().file_name(), "song.wav");
    choose_preset(23);
    EXPECT_EQ(recorder().file_name(), "song.mp3");
    EXPECT_EQ(recorder().target(), media_ + "song.mp3");
    choose_preset(39);  // AAC 192k
    choose_file(media_ + "take 1");
    EXPECT_EQ(recorder().file_name(), "take 1.m4a");
    choose_file(media_ + "my.take");
    EXPECT_EQ(recorder().file_name(), "my.m4a");
}

// A disk that fills during the take: the message, the take ends, the file that was there stays and
// no part of the new one is left under any name.
TEST_F(RecorderTest, AFullDiskEndsTheTakeAndKeepsTheFileThatWasThere) {
    const std::string disk = media_ + "small/";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here (" << std::strerror(errno) << ")";
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount(at.c_str()); }
    } unmount{disk};
    open_recorder();
    choose_preset(45);  // WAV: 172 kB a second
    choose_file(disk + "take.wav");
    const std::string previous(20000, 'p');
    test::write_text(disk + "take.wav", previous);
    set_question_answerer([](const QuestionRequest&) { return 11; });
    settings().recorder_silence_start = 0;
    settings().recorder_silence_end = 0;
    click(150);
    ASSERT_TRUE(recorder().recording());
    for (int i = 0; i < 30 && recorder().recording(); ++i) tick();
    EXPECT_FALSE(recorder().recording()) << "the failed write ended the take";
    EXPECT_TRUE(test::log_mentions(text(513) + " - Error on the recording")) << "the message";
    EXPECT_EQ(test::read_text(disk + "take.wav"), previous);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"take.wav"});
}

// The program ends during a take: the take is finished first, so its file is complete.
TEST_F(RecorderTest, TheProgramsEndFinishesATake) {
    open_recorder();
    choose_preset(23);
    choose_file(media_ + "ending");
    settings().recorder_silence_start = 0;
    settings().recorder_silence_end = 0;
    click(150);
    for (int i = 0; i < 25; ++i) tick();
    ASSERT_TRUE(recorder().recording());
    program_->vornaremotefine(0);
    EXPECT_FALSE(recorder().recording());
    EXPECT_TRUE(test::log_mentions("Encode STOP - 1"));
    const audio::test::Pcm got = [&] {
        audio::AudioKit kit;  // the program's kit is gone with its end
        const Handle s =
            kit.stream_create_file(media_ + "ending.mp3", 0, 0, audio::stream_decode | audio::stream_float);
        EXPECT_NE(s, 0u);
        return audio::test::read_all(kit, s);
    }();
    EXPECT_NEAR(static_cast<double>(got.frames()) / 44100.0, 2.5, 0.15);
}

// The take goes into the edit list at the insert target with the chosen play mode, and the window
// closes; opened again on that file element (to record it anew) it offers no other codec and no
// other file.
TEST_F(RecorderTest, TheTakeGoesIntoThePlaylistAndCanBeRecordedAgain) {
    open_recorder();
    choose_preset(45);
    choose_file(media_ + "insert.wav");
    settings().recorder_silence_start = 0;
    settings().recorder_silence_end = 0;
    click(150);
    for (int i = 0; i < 30; ++i) tick();
    auto* mode = control<QComboBox>("cbinviaconilmouse");
    ASSERT_EQ(mode->count(), 4);
    mode->setCurrentIndex(2);
    emit mode->activated(2);
    click(156);
    EXPECT_FALSE(recorder().recording());
    EXPECT_FALSE(window()->isVisible());
    const playout_element& placed = program_->state().lists.edit_list[1];
    EXPECT_EQ(placed.kind, element_kind::media_file);
    EXPECT_EQ(read_field(placed.file_name), "insert.wav");
    EXPECT_EQ(read_field(placed.second_text), media_);
    EXPECT_EQ(placed.element_properties.play_mode, 4);
    EXPECT_FLOAT_EQ(placed.element_properties.volume, 1.0f);
    EXPECT_NEAR(placed.duration, 3.0, 0.15) << "measured by the media opener";

    // Recording that element again: menu code 27 on the selected file element.
    ElementListTables& lists = program_->state().lists;
    lists.element_template[3] = placed;
    lists.replace_mode = 27;
    program_->part<ProgramPlaylists>()->playlistmenu(27);
    ASSERT_TRUE(window()->isVisible());
    EXPECT_EQ(recorder().target(), media_ + "insert.wav");
    EXPECT_FALSE(control<QComboBox>("listaprofilirecm")->isVisible());
    EXPECT_FALSE(control<QComboBox>("cbinviaconilmouse")->isVisible());
    EXPECT_FALSE(audio_->recorder_window()->button(154)->icon()->isEnabled());
    EXPECT_FALSE(audio_->recorder_window()->button(156)->icon()->isEnabled());
    EXPECT_TRUE(audio_->recorder_window()->button(150)->icon()->isEnabled());
}

// The edit pop-up's recorder on the end-of-list row: a new take, put into the list at that row.
TEST_F(RecorderTest, OnTheEndOfListRowTheRecorderTileRecordsANewTakeForThatRow) {
    ElementListTables& lists = program_->state().lists;
    lists.current_list = 1;
    lists.insert_position = 1;  // the empty list's end-of-list row
    ASSERT_EQ(lists.edit_list[1].kind, element_kind::empty);
    ProgramPlaylists* playlists = program_->part<ProgramPlaylists>();
    playlists->views()->hooks().show_insert_popup(1);  // the right click's edit pop-up
    InsertPopupWindows* popups = playlists->popup_windows();
    ASSERT_TRUE(popups && popups->frmrimozione() && popups->frmrimozione()->isVisible());
    auto* tile = find_control<CommandIcon>(popups->frmrimozione(), "cmdinserimento", 27);
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile, Qt::LeftButton);
    test::pump();
    ASSERT_TRUE(audio_->recorder_window() && window()->isVisible()) << "the recorder opens";
    EXPECT_TRUE(control<QComboBox>("listaprofilirecm")->isVisible()) << "for a new take";
    EXPECT_EQ(lists.replace_mode, 0);
    choose_preset(45);
    choose_file(media_ + "end.wav");
    settings().recorder_silence_start = 0;
    settings().recorder_silence_end = 0;
    click(150);
    for (int i = 0; i < 20; ++i) tick();
    click(156);
    const playout_element& placed = lists.edit_list[1];
    EXPECT_EQ(placed.kind, element_kind::media_file);
    EXPECT_EQ(read_field(placed.file_name), "end.wav");
    EXPECT_NEAR(placed.duration, 2.0, 0.15);
}

// Without a sound input (card 8 on the program's own mix, which nothing makes here) Record says so
// in the message window and makes no file.
TEST_F(RecorderTest, WithoutASoundInputRecordSaysSoAndWritesNothing) {
    card(8).card_device_code = 0;
    open_recorder();
    EXPECT_FALSE(core_live_input());
    choose_preset(45);
    choose_file(media_ + "nothing.wav");
    click(150);
    EXPECT_FALSE(recorder().recording());
    EXPECT_EQ(recorder().encoder(), 0u);
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_FALSE(fs::exists(media_ + "nothing.wav"));
    EXPECT_EQ(control<QLabel>("recmdurata")->text(), "-:--:--");
    MessageWindow* shown = program_->message_window();
    ASSERT_TRUE(shown && shown->form()->isVisible());
    const std::string message = from_qstring(shown->label()->text());
    EXPECT_NE(message.find(text(kNoRecorderInputText)), std::string::npos) << message;
    EXPECT_NE(message.find("Vorna Ruduze Mix"), std::string::npos) << message;
    EXPECT_TRUE(test::log_mentions("Recorder: no sound input (Vorna Ruduze Mix): nothing is recorded"));
}

// The window closes during a take: the take is finished like a stop and the next opening is idle.
TEST_F(RecorderTest, ClosingDuringATakeFinishesIt) {
    open_recorder();
    choose_preset(45);
    choose_file(media_ + "closing.wav");
    settings().recorder_silence_start = 0;
    click(150);
    for (int i = 0; i < 25; ++i) tick();
    ASSERT_TRUE(recorder().recording());
    window()->close();
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(recorder().recording());
    EXPECT_TRUE(test::log_mentions("Encode STOP - 1"));
    EXPECT_EQ(card(8).mixerhandle, 0u) << "the recording mixer is freed";
    EXPECT_TRUE(fs::exists(media_ + "closing.wav"));
    open_recorder();
    EXPECT_FALSE(recorder().recording());
    EXPECT_NE(card(8).mixerhandle, 0u);
}

// A preset of other channels makes the recording mixer anew and restarts the input on its device
// (the old input was that device's last reader): every take after such a change holds what the input
// gave while it ran, 0.5 s each, never an empty file.
TEST_F(RecorderTest, EveryTakeAfterAChangeOfChannelsHoldsTheInput) {
    open_recorder();
    settings().recorder_silence_start = 0;
    settings().recorder_silence_end = 0;
    for (int take = 0; take < 4; ++take) {
        SCOPED_TRACE(take);
        const int preset = take % 2 == 0 ? 44 : 45;  // WAV mono, WAV stereo
        choose_preset(preset);
        choose_file(media_ + "switch" + std::to_string(take));
        ASSERT_EQ(recorder().target(), media_ + "switch" + std::to_string(take) + ".wav");
        click(150);
        ASSERT_TRUE(recorder().recording());
        for (int i = 0; i < 5; ++i) tick();
        click(152);
        ASSERT_FALSE(recorder().recording());
        const audio::test::Pcm got = decode(recorder().target());
        EXPECT_EQ(got.chans, preset == 44 ? 1 : 2);
        EXPECT_NEAR(static_cast<double>(got.frames()) / 44100.0, 0.5, 0.11);
    }
}

// The installation settings name a test input: the kit lists it after the sound system's devices,
// the recorder's device combo offers it, and it plays on its own clock.
TEST(RecorderTestInputSetting, TheTestInputOfTheSettingsIsOfferedAndRecorded) {
    test::TempFolder folder("setting");
    const std::string media = test::make_short_folder("vset");
    const std::string app = folder.path() + "app/";
    fs::create_directories(app);
    test::write_text(app + "VornaStudioRemote.ini",
                     "[Audio]\nTestInput=silence 0.2 | tone 1000 5 ; a comment\n");
    audio::ScriptedAudioBackend inner;
    inner.set_endpoints({audio::test::endpoint("Speakers", false, true, 44100, 2)});
    auto program = std::make_unique<test::StartedProgram>(app, &inner);
    ASSERT_TRUE(program->started());
    RemoteProgram& running = **program;
    ProgramAudio* audio = running.part<ProgramAudio>();
    EXPECT_TRUE(test::log_mentions("Audio: the test input plays \"silence 0.2 | tone 1000 5\""));
    audio::DeviceInfo info;
    ASSERT_TRUE(audio->engine()->kit().endpoint_get_info(1, info));
    EXPECT_EQ(info.name, "Vorna test input");

    running.state().lists.current_list = 1;
    running.part<ProgramPlaylists>()->playlistmenu(15);
    ASSERT_TRUE(audio->recorder_window());
    auto* combo = audio->recorder_window()->form()->control<QComboBox>("cbaudioselect", 8);
    ASSERT_TRUE(combo);
    const int at = combo->findData(2);
    ASSERT_GE(at, 0) << "the test input is device 2";
    combo->setCurrentIndex(at);
    emit combo->activated(at);
    EXPECT_EQ(running.state().audio.vornacard[8].card_device_code, 2);
    ManualRecorder& recorder = *audio->recorder();
    running.state().config.settings->recorder_silence_start = 0;
    running.state().config.settings->recorder_silence_end = 0;
    recorder.listaprofilirecm_Click(45);
    set_tag(audio->recorder_window()->file_button_face(), media + "clock.wav");
    recorder.recorder_command(154);
    recorder.recorder_command(150);
    ASSERT_TRUE(recorder.recording());
    test::pump_until([] { return false; }, 1200);  // the meter timer pulls what the input's clock gave
    recorder.recorder_command(152);
    audio::AudioKit& kit = audio->engine()->kit();
    const Handle s =
        kit.stream_create_file(media + "clock.wav", 0, 0, audio::stream_decode | audio::stream_float);
    ASSERT_NE(s, 0u);
    const audio::test::Pcm got = audio::test::read_all(kit, s);
    kit.channel_free(s);
    program.reset();
    fs::remove_all(media);
    EXPECT_GT(got.frames(), 22050) << "about a second of the input";
    const std::int64_t tone = audio::test::first_above(got, 0.3f);  // after the input's 0.2 s of silence
    ASSERT_GE(tone, 0);
    EXPECT_NEAR(audio::test::zero_cross_frequency(got, tone, got.frames()), 1000.0, 10.0);
}

// The recorder on this machine's sound system: a PulseAudio server with a null sink, into which
// paplay plays a tone, recorded from the sink's monitor through PortAudio, in real time.
TEST(RecorderOnPulseAudio, RecordsWhatTheNullSinkPlaysFromItsMonitor) {
    if (access("/usr/bin/paplay", X_OK) != 0) GTEST_SKIP() << "paplay (pulseaudio-utils) is not installed";
    audio::test::PulseNullSink pulse;
    if (!pulse.ready()) GTEST_SKIP() << "no PulseAudio server could be started (pulseaudio not installed?)";
    test::TempFolder folder("pulse");
    const std::string media = test::make_short_folder("vpul");
    audio::test::write_wav(media + "tone.wav", audio::test::sine(440.0, 6.0, 44100, 2, 0.6f));
    auto program = std::make_unique<test::StartedProgram>(folder.path() + "app/", nullptr);  // PortAudio
    ASSERT_TRUE(program->started());
    RemoteProgram& running = **program;
    ProgramAudio* audio = running.part<ProgramAudio>();
    audio::AudioKit& kit = audio->engine()->kit();
    int pulse_input = -1;
    for (int i = 0; i < kit.endpoint_count(); ++i) {
        audio::DeviceInfo info;
        if (kit.endpoint_get_info(i, info) && (info.flags & audio::device_input) && info.name == "pulse")
            pulse_input = i;
    }
    if (pulse_input < 0) {
        program.reset();
        fs::remove_all(media);
        GTEST_SKIP() << "PortAudio lists no PulseAudio input";
    }
    running.state().audio.vornacard[8].card_device_code = pulse_input + 1;
    running.state().lists.current_list = 1;
    running.state().lists.insert_position = 1;
    running.part<ProgramPlaylists>()->playlistmenu(15);
    ManualRecorder& recorder = *audio->recorder();
    ASSERT_TRUE(audio->recorder_window());
    running.state().config.settings->recorder_silence_start = 0;
    running.state().config.settings->recorder_silence_end = 0;
    recorder.listaprofilirecm_Click(45);  // WAV
    set_tag(audio->recorder_window()->file_button_face(), media + "monitor.wav");
    recorder.recorder_command(154);
    ASSERT_EQ(recorder.target(), media + "monitor.wav");

    // The sink's monitor is the server's only source; the tone plays into the sink.
    std::vector<std::string> args = {"paplay", "--device=ci_null", media + "tone.wav"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t player = 0;
    ASSERT_EQ(posix_spawn(&player, "/usr/bin/paplay", nullptr, nullptr, argv.data(), environ), 0);
    test::pump_until([] { return false; }, 1500);  // the server takes its first data
    recorder.recorder_command(150);
    ASSERT_TRUE(recorder.recording());
    test::pump_until([] { return false; }, 2500);  // the meter timer pulls the take in real time
    recorder.recorder_command(152);
    kill(player, SIGTERM);
    int status = 0;
    waitpid(player, &status, 0);

    audio::test::Pcm got;
    {
        const Handle s =
            kit.stream_create_file(media + "monitor.wav", 0, 0, audio::stream_decode | audio::stream_float);
        ASSERT_NE(s, 0u);
        got = audio::test::read_all(kit, s);
        kit.channel_free(s);
    }
    program.reset();
    fs::remove_all(media);
    EXPECT_GT(got.frames(), 44100) << "more than a second of the take";
    EXPECT_GT(audio::test::peak(got, 0, got.frames()), 0.3f) << "the tone came through the monitor";
    const std::int64_t loud = audio::test::first_above(got, 0.3f);
    ASSERT_GE(loud, 0);
    EXPECT_NEAR(
        audio::test::zero_cross_frequency(got, loud, std::min<std::int64_t>(got.frames(), loud + 22050)),
        440.0, 10.0);
}

}  // namespace
}  // namespace vorna
