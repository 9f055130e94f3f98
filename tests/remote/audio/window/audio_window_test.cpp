// The audio engine inside the running main program (offscreen): the start-up's audio steps, syncs
// that reach Win_1_MessageProc through the hub with their numbers, and the main window's meters
// moving while the pre-listen card plays on a scripted device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProgressBar>
#include <QStandardPaths>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "prelisten_tone.h"
#include "remote/app/audio_subsystem.h"
#include "remote/audio/audio_texts.h"
#include "remote/audio/meters_window.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/settings/allerta_window.h"
#include "support/test_support.h"

namespace vorna {
namespace {

using audio::Handle;

class AudioInProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("program");
        previous_app_ = app_folder();
        audio::EndpointDescription speakers;
        speakers.name = "Speakers";
        speakers.id = "out:Speakers";
        speakers.is_default = true;
        backend_.set_endpoints(sound_card_ ? std::vector<audio::EndpointDescription>{speakers}
                                           : std::vector<audio::EndpointDescription>{});
        Subsystems s;
        AudioEngineOptions audio;
        if (scripted_) {
            audio.kit.null_clock = audio::NullClock::offline;
            audio.kit.backend = &backend_;
        }
        auto part = std::make_unique<ProgramAudio>(audio);
        ProgramAudio& program_audio = *part;
        s.add(std::move(part));
        ProgramOptions o;
        o.app_folder = folder_->path() + "app/";
        o.font_message = [](const std::string&, const std::string&) {};
        program_ = std::make_unique<RemoteProgram>(std::move(o), std::move(s));
        ASSERT_TRUE(program_->start());
        engine_ = program_audio.engine();
        ASSERT_TRUE(engine_);
        core_ = &engine_->core();
        program_->state().config.studio_settings->default_fade_seconds = 1.0f;
        core_->refresh_timing();
    }
    void TearDown() override {
        program_.reset();
        if (!media_.empty()) std::filesystem::remove_all(media_);
        set_app_folder(previous_app_);
    }
    void events(int ms = 20) {
        for (int i = 0; i < ms; ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The device takes 10 ms of sound, as a sound card would.
    void play_period() {
        std::vector<float> block(441 * 2);
        backend_.pull("out:Speakers", block.data(), 441);
    }
    bool logged(const std::string& text) const {
        return test::read_text(debug_log_path()).find(text) != std::string::npos;
    }
    card_record& card(int n) { return program_->state().audio.vornacard[static_cast<std::size_t>(n)]; }
    // A sine on the pre-listen card.
    playout_element& play_on_prelisten() { return test::play_tone_on_prelisten(*core_, media_); }

    audio::ScriptedAudioBackend backend_;
    bool scripted_ = true;    // false: the machine's sound system and device 0 on its real-time clock
    bool sound_card_ = true;  // false: the scripted sound system lists no device
    RemoteAudioEngine* engine_ = nullptr;
    RemoteAudio* core_ = nullptr;
    std::unique_ptr<RemoteProgram> program_;
    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_;
    std::string media_;
};

TEST_F(AudioInProgramTest, StartUpStartsTheEngineTheMasterMixerAndThePrelistenOutput) {
    EXPECT_TRUE(core_->live(core_->play().master_mixer));
    EXPECT_EQ(engine_->kit().channel_is_active(core_->play().master_mixer), audio::active_playing);
    EXPECT_EQ(card(11).card_device_code, 1);  // no devices file yet: the default output
    EXPECT_TRUE(core_->live(card(11).mixerhandle));
    EXPECT_TRUE(engine_->kit().endpoint_is_started(0));
    EXPECT_TRUE(logged("Audio kit version: "));
    EXPECT_TRUE(logged("vornacard(11).mixerhandle = " + std::to_string(card(11).mixerhandle)));
    QWidget* meters = find_control<QWidget>(program_->main_window()->form(), "frmeters");
    ASSERT_TRUE(dynamic_cast<MetersPanel*>(meters));
    const QLabel* user = program_->main_window()->lbnomeutente();
    EXPECT_EQ(meters->x(), user->x() + user->width() + 10)
        << "the meters stand beside lbnomeutente in the band";
    EXPECT_GT(user->x(), 0);
    // The end procedure's audio steps.
    const Handle master = core_->play().master_mixer;
    program_->vornaremotefine(0);
    EXPECT_FALSE(core_->live(master));
    EXPECT_TRUE(logged("BASS_StreamFree vornacard(CARDMASTER).mixerhandle 0"));
    EXPECT_TRUE(logged("BASS_Free 1"));
}

TEST_F(AudioInProgramTest, SyncsReachTheMessageProcedureWithTheirNumbers) {
    playout_element& song = play_on_prelisten();
    audio::AudioKit& kit = engine_->kit();
    // A cue sync 50 ms in: when the device has played past it, the hub has run syncproc with the
    // channel and code, which fades the song to zero over the default fade.
    ASSERT_NE(kit.channel_set_sync(song.stream, audio::sync_position,
                                   kit.channel_seconds_to_bytes(song.stream, 0.05), core_->cue_sync_proc(),
                                   sync_code::cue_fade_to_zero),
              0u);
    const auto level = [&] {
        float v = -1;
        kit.mixer_channel_get_envelope_pos(song.stream, audio::envelope_volume, &v);
        return v;
    };
    for (int i = 0; i < 400 && !(level() > 0.0f && level() < 0.95f); ++i) {
        play_period();
        events(1);
    }
    EXPECT_EQ(core_->get_channel_user_data(song.stream).fade_state, fade_state::fading);
    EXPECT_GT(level(), 0.0f);
    EXPECT_LT(level(), 0.95f);

    // WM_APP+6 with the channel (now no longer the pre-listen one, which is never removed this way):
    // faded out over the default fade and removed.
    core_->play().prelisten_channel = 0;
    post_message(WM_APP_FADE_CHANNEL, 0, static_cast<std::intptr_t>(song.stream));
    events(20);
    EXPECT_EQ(core_->get_channel_user_data(song.stream).fade_state, fade_state::removing);
    for (int i = 0; i < 400 && kit.mixer_channel_get_mixer(song.stream) != 0; ++i) {
        play_period();
        events(1);
    }
    EXPECT_EQ(kit.mixer_channel_get_mixer(song.stream), 0u);

    // WM_APP+95: a device notice, logged by WASAPINOTIFYPROC.
    program_->state().config.texts.set(848, "Audio device");
    program_->state().config.texts.set(546, "disabled");
    RemoteAudio::wasapi_notify_relay(audio::notice_disabled, 0);
    events(20);
    EXPECT_TRUE(logged("Audio device - 0 - Speakers disabled"));
}

TEST_F(AudioInProgramTest, TheMetersMoveWhileThePrelistenCardPlays) {
    auto* panel =
        dynamic_cast<MetersPanel*>(find_control<QWidget>(program_->main_window()->form(), "frmeters"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->vumeter()(6)->value(), 0);
    play_on_prelisten();
    NamedTimer* meter_timer = program_->part<ProgramAudio>()->aggiornameter();
    ASSERT_TRUE(meter_timer);
    std::vector<int> seen;
    for (int i = 0; i < 300 && panel->vumeter()(6)->value() < 20000; ++i) {
        play_period();
        meter_timer->fire();
        events(1);
    }
    const int left = panel->vumeter()(6)->value();
    EXPECT_NEAR(left, 0.8 * 32768, 600);  // the sine's peak over the last 20 ms
    EXPECT_NEAR(panel->vumeter()(7)->value(), left, 600);
    const std::string png = std::string(VORNA_TEST_OUTPUT_DIR) + "/meters.png";
    ASSERT_TRUE(grab_to_png(program_->main_window()->form(), png));
    const QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull());
    // The bar is green from its left end to its value.
    QProgressBar* bar = panel->vumeter()(6);
    const QPoint inside =
        bar->mapTo(program_->main_window()->form(), QPoint(bar->width() / 4, bar->height() / 2));
    EXPECT_EQ(shot.pixelColor(inside).green(), 255);
}

// The program on a machine without a sound card: the pre-listen output plays on the kit's null output,
// the message window says so once, and what the pre-listen plays moves and shows on the meters as
// on a sound card.
class NoSoundCardTest : public AudioInProgramTest {
protected:
    void SetUp() override {
        sound_card_ = false;
        AudioInProgramTest::SetUp();
    }
};

TEST_F(NoSoundCardTest, ThePrelistenPlaysOnTheNullOutputAndTheOperatorIsToldOnce) {
    const std::int32_t null = core_->null_output_code();
    ASSERT_GE(null, 1);
    EXPECT_EQ(card(11).card_device_code, null);
    MessageWindow* shown = program_->message_window();
    ASSERT_TRUE(shown && shown->form()->isVisible());
    const std::string text = shown->label()->text().toStdString();
    EXPECT_NE(text.find("Vorna null output (no sound)"), std::string::npos) << text;
    EXPECT_NE(text.find(program_->texts().text(kNullOutputText)), std::string::npos) << text;
    shown->form()->hide();

    auto* panel =
        dynamic_cast<MetersPanel*>(find_control<QWidget>(program_->main_window()->form(), "frmeters"));
    ASSERT_TRUE(panel);
    playout_element& song = play_on_prelisten();
    NamedTimer* meter_timer = program_->part<ProgramAudio>()->aggiornameter();
    audio::AudioKit& kit = engine_->kit();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(kit.advance(0.01));
        meter_timer->fire();
        events(1);
    }
    EXPECT_NEAR(kit.channel_bytes_to_seconds(song.stream, kit.channel_get_position(song.stream)), 1.0, 0.15);
    EXPECT_NEAR(panel->vumeter()(6)->value(), 0.8 * 32768, 600);
    EXPECT_NEAR(panel->vumeter()(7)->value(), 0.8 * 32768, 600);
    // Brought up again, nothing more is said.
    core_->init_card(11);
    events(20);
    EXPECT_FALSE(shown->form()->isVisible());
}

// The program on this machine's sound system (PortAudio; no sound card needed): device 0 runs on its
// clock, and without an output device the pre-listen output plays on the null output in real time.
class AudioOnTheMachineTest : public AudioInProgramTest {
protected:
    void SetUp() override {
        scripted_ = false;
        AudioInProgramTest::SetUp();
    }
};

TEST_F(AudioOnTheMachineTest, StartsPlaysDeviceZeroAndEnds) {
    const Handle master = core_->play().master_mixer;
    ASSERT_TRUE(core_->live(master));
    const std::int64_t before = engine_->kit().channel_get_position(master);
    events(200);
    EXPECT_GT(engine_->kit().channel_get_position(master), before);  // the null device pulls it
    if (card(11).card_device_code == core_->null_output_code()) {
        playout_element& song = play_on_prelisten();
        const std::int64_t at = engine_->kit().channel_get_position(song.stream);
        events(300);
        const double moved = engine_->kit().channel_bytes_to_seconds(
            song.stream, engine_->kit().channel_get_position(song.stream) - at);
        EXPECT_GT(moved, 0.2) << "the null output takes the pre-listen on its real-time clock";
    }
    program_->vornaremotefine(0);
    EXPECT_FALSE(core_->live(master));
}

}  // namespace
}  // namespace vorna
