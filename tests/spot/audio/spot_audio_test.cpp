// The spot program's audio engine on a scripted sound system: which cards start-up brings up on a
// machine with and without devices, and a spot that plays on the no-sound device with its fades.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <memory>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/hub/recording_sink.h"
#include "platform/text/fixed_field.h"
#include "remote/records/window_messages.h"
#include "spot/audio/spot_audio.h"
#include "spot/audio/spot_cards.h"
#include "spot/main/spot_globals.h"
#include "support/qt_test_support.h"
#include "support/radio_station.h"
#include "support/test_support.h"

namespace vorna {
namespace {

using audio::Handle;
using audio::test::Pcm;

class SpotAudioTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        app_ = test::make_short_folder("vsa");
        ASSERT_FALSE(app_.empty());
        std::filesystem::create_directories(app_ + "Debug");
        std::filesystem::create_directories(app_ + "Temp");
        set_app_folder(app_);
        inizializza_globali(state);
        studio_settings_block& s = *state.config.studio_settings;
        s.fade_in_seconds = 1.0f;
        s.default_fade_seconds = 2.0f;
        s.studio_sample_rate = 44100;
    }
    void TearDown() override {
        audio_.reset();
        std::error_code ec;
        if (!HasFailure()) std::filesystem::remove_all(app_, ec);
        AppFolderFixture::TearDown();
    }
    // The program's audio on a machine with these devices, started as the start-up does.
    void start(std::vector<audio::EndpointDescription> devices, bool real_time = false) {
        backend_.set_endpoints(std::move(devices));
        AudioEngineOptions o;
        o.kit.null_clock = real_time ? audio::NullClock::real_time : audio::NullClock::offline;
        o.kit.backend = &backend_;
        AudioServices services;
        services.show_message = [this](const std::string&, const std::string& text, int) {
            messages.push_back(text);
        };
        ElementVideoServices video;
        video.extra_options = {{"vo", "null"}, {"audio-fallback-to-null", "yes"}};
        video.is_stream_address = [](const std::string& p) { return p.rfind("av://", 0) == 0; };
        video.post_wakeup = [this](std::uint32_t v) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, v] {
                    if (audio_ && audio_->video()) audio_->video()->mpvcodaeventi(v);
                },
                Qt::QueuedConnection);
        };
        audio_ = std::make_unique<SpotAudio>(SpotAudioTables::of(state), o, services, std::move(video));
        audio_->start("VornaSpotRemote test");
    }
    card_record& card(int n) { return state.audio.vornacard[static_cast<std::size_t>(n)]; }
    // A media element of a WAV of `seconds` at a level of 0.5, in the program folder, opened and kept.
    playout_element opened_level(const std::string& name, double seconds) {
        Pcm level;
        level.samples.assign(static_cast<std::size_t>(seconds * 44100) * 2, 0.5f);
        audio::test::write_wav(app_ + name, level, true);
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.second_text, app_);
        write_field(e.file_name, name);
        return e;
    }
    RemoteAudio& engine() { return audio_->engine(); }
    audio::AudioKit& kit() { return audio_->kit(); }

    SpotState state;
    std::vector<std::string> messages;
    audio::ScriptedAudioBackend backend_;
    // What a card's mixer played; it outlives the kit that writes into it.
    audio::test::RecordingSink heard;
    std::unique_ptr<SpotAudio> audio_;
    std::string app_;
};

TEST_F(SpotAudioTest, WithoutAnyDeviceThePrelistenCardPlaysOnTheNoSoundDevice) {
    start({});
    EXPECT_EQ(card(card_index::prelisten_output).card_device_code, 0);
    const Handle mixer = card(card_index::prelisten_output).mixerhandle;
    ASSERT_TRUE(engine().live(mixer));
    EXPECT_EQ(kit().channel_is_active(mixer), audio::active_playing);
    EXPECT_EQ(card(card_index::recorder_input).card_device_code, 0);  // no input to take
    EXPECT_TRUE(engine().live(engine().play().master_mixer));
    // Brought up again (a device change in the configuration), the card is ready on a fresh mixer.
    EXPECT_EQ(engine().init_card(card_index::prelisten_output), 1);
    EXPECT_TRUE(engine().live(card(card_index::prelisten_output).mixerhandle));
    EXPECT_FALSE(engine().live(mixer));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SpotAudioTest, CardsOnTheNoSoundDeviceMoveToTheDefaultDevices) {
    // Only the cards the spot program lists are touched; card 11 at 0 moves (the main program's
    // stays), card 8 takes the default input.
    card(card_index::prelisten_output).card_device_code = 0;
    card(card_index::recorder_input).card_device_code = 0;
    start({audio::test::endpoint("Speakers", false, true, 44100),
           audio::test::endpoint("Mic", true, true, 44100)});
    const std::int32_t out = card(card_index::prelisten_output).card_device_code;
    const std::int32_t in = card(card_index::recorder_input).card_device_code;
    ASSERT_GE(out, 1);
    ASSERT_GE(in, 1);
    EXPECT_NE(engine().descrivideviceaudio(out).find("Speakers"), std::string::npos);
    EXPECT_NE(engine().descrivideviceaudio(in).find("Mic"), std::string::npos);
    EXPECT_TRUE(engine().live(card(card_index::prelisten_output).mixerhandle));
    for (const SpotCardRole& role : kSpotCards) {
        if (!role.brought_up_at_start) {
            EXPECT_EQ(card(role.card).mixerhandle, 0u) << role.card;
        }
    }
}

TEST_F(SpotAudioTest, ASpotPlaysOnTheNoSoundDeviceWithItsFades) {
    start({});
    playout_element e = opened_level("spot.wav", 4);
    ASSERT_NE(engine().sound_header1(e, media_flag::open | media_flag::keep_stream, false), 0);
    EXPECT_FLOAT_EQ(e.cue_points.end, 4.0f);

    // Card 11 on the no-sound device: what it plays is heard there, block by block.
    ASSERT_NE(kit().sink_attach(card(card_index::prelisten_output).mixerhandle, &heard, 0), 0u);
    engine().mixerattach(card_index::prelisten_output, kAttachAutoFree, 0.0f, 1.0f, 1.0f, e);  // 1 s fade-in
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(kit().advance(0.01));
    engine().myfadeinout(e.stream, -1.0f, 0.0f, 1.0f);  // 1 s fade to silence at 2 s
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(kit().advance(0.01));
    const Pcm out = heard.take();
    ASSERT_GE(out.frames(), 3 * 44100);
    const std::pair<double, float> expected[] = {{0.25, 0.125f}, {0.5, 0.25f}, {0.9, 0.45f}, {1.5, 0.5f},
                                                 {2.25, 0.375f}, {2.5, 0.25f}, {2.9, 0.05f}, {3.2, 0.0f}};
    for (const auto& [t, v] : expected)
        EXPECT_NEAR(out.at(static_cast<std::int64_t>(t * 44100), 0), v, 0.003) << t << " s";
}

TEST_F(SpotAudioTest, ACardOnTheNoSoundDeviceBringsTheMasterCardUp) {
    start({});
    card(12).card_device_code = 0;
    playout_element e = opened_level("short.wav", 1);
    ASSERT_NE(engine().sound_header1(e, media_flag::open | media_flag::keep_stream, false), 0);
    ASSERT_EQ(card(card_index::CARDMASTER).mixerhandle, 0u);
    engine().mixerattach(12, kAttachAutoFree, 1.0f, 1.0f, 0.0f, e);
    const Handle master = card(card_index::CARDMASTER).mixerhandle;
    ASSERT_TRUE(engine().live(master));
    EXPECT_EQ(kit().mixer_channel_get_mixer(e.stream), master);
}

TEST_F(SpotAudioTest, AnOverlayPlaysAtTheStudiosLevelAndFadesOutOverItsFadeTime) {
    state.config.studio_settings->default_volume = 0.4f;
    state.config.studio_settings->default_fade_seconds = 1.0f;
    start({});
    playout_element e = opened_level("jingle.wav", 6);
    ASSERT_NE(kit().sink_attach(card(card_index::prelisten_output).mixerhandle, &heard, 0), 0u);
    const Handle overlay = audio_->start_midstream_overlay(e);
    ASSERT_NE(overlay, 0u);
    EXPECT_EQ(e.element_properties.play_mode, 5);
    EXPECT_FLOAT_EQ(e.element_properties.volume, 0.4f);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(kit().advance(0.01));
    audio_->fade_out_overlay(overlay);
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(kit().advance(0.01));
    const Pcm out = heard.take();
    ASSERT_GE(out.frames(), 2 * 44100);
    const float playing = out.at(static_cast<std::int64_t>(0.9 * 44100), 0);
    EXPECT_GT(playing, 0.05f) << "the overlay is heard";
    EXPECT_NEAR(playing, 0.5f * engine().voice_intro_volume(e), 0.003);
    EXPECT_NEAR(out.at(static_cast<std::int64_t>(1.5 * 44100), 0), playing / 2, 0.01) << "half-way down";
    EXPECT_NEAR(out.at(static_cast<std::int64_t>(2.2 * 44100), 0), 0.0f, 0.001);
    EXPECT_EQ(kit().mixer_channel_get_mixer(overlay), 0u);
}

TEST_F(SpotAudioTest, AVideoPlaysThroughTheMediaPlayerAndItsSoundOnThePrelistenCard) {
    start({}, true);
    ElementVideo& video = *audio_->video();
    ASSERT_NE(video.video_clock(), 0u) << "the video clock starts with the audio";
    playout_element e{};
    e.kind = element_kind::stream;
    bool answered = false, playing = false;
    video.MPVPlayerInit(e, "av://lavfi:testsrc=s=160x120:r=25[out0];sine=f=1000:sample_rate=48000[out1]", -1,
                        [&](bool p) {
                            answered = true;
                            playing = p;
                        });
    ASSERT_NE(e.stream, 0u);
    ASSERT_NE(e.mixer_channel, 0u);
    // The sound plays on the pre-listen card, which plays on the no-sound device.
    ASSERT_NE(kit().sink_attach(card(card_index::prelisten_output).mixerhandle, &heard, 0), 0u);
    engine().mixerattach(card_index::prelisten_output, 0, 1.0f, 1.0f, 0.0f, e);
    EXPECT_EQ(kit().mixer_channel_get_mixer(e.stream), card(card_index::prelisten_output).mixerhandle);
    video.MPVComandoPlay(e, true);
    ASSERT_TRUE(test::pump_until([&] { return answered; }, 20000));
    EXPECT_TRUE(playing);
    // The player's own sound joined the master mixer, silent there: the element's stream is heard.
    EXPECT_EQ(kit().mixer_channel_get_mixer(e.mixer_channel), engine().play().master_mixer.load());
    EXPECT_EQ(e.video_width, 160);
    EXPECT_EQ(e.video_height, 120);
    ASSERT_TRUE(test::pump_until([&] { return heard.frames() >= 3 * 44100; }, 20000));
    const Pcm out = heard.take();
    // The sine of the source (the pipe may drop a block on a busy machine: 3 % either way).
    EXPECT_GT(audio::test::rms(out, out.frames() - 44100, out.frames()),
              0.05f);  // the source's sine peaks at 1/8
    EXPECT_NEAR(audio::test::zero_cross_frequency(out, out.frames() - 44100, out.frames()), 1000.0, 30.0);
    kit().channel_free(e.stream);
    ASSERT_TRUE(test::pump_until([&] { return video.players().count() == 0; }, 10000));
}

TEST_F(SpotAudioTest, ALoopbackStreamPlaysWithItsTitles) {
    if (!audio::test::have_ffmpeg()) GTEST_SKIP() << "no ffmpeg to encode the station's audio";
    RecordingSink posted;
    posted.install();
    start({}, true);
    audio::test::write_wav(app_ + "radio.wav", audio::test::sine(440, 6.0));
    ASSERT_TRUE(audio::test::ffmpeg_encode(app_ + "radio.wav", app_ + "radio.mp3",
                                           {"-c:a", "libmp3lame", "-b:a", "128k"}));
    test::RadioStation station(test::read_bytes(app_ + "radio.mp3"),
                               {{0, "Opening"}, {3, "Loopback FM - Night Drive"}},
                               "icy-name: Loopback FM\r\nicy-genre: Jazz\r\n", 4000);
    constexpr std::int32_t kEntry = 5;
    std::optional<Handle> stream;
    audio_->streams()->open_url_stream(station.url(), kEntry, [&](std::uint32_t s) { stream = s; });
    ASSERT_TRUE(test::pump_until([&] { return stream.has_value(); }, 15000));
    ASSERT_NE(*stream, 0u);
    playout_element e{};
    e.kind = element_kind::stream;
    e.stream = *stream;
    engine().mixerattach(card_index::prelisten_output, 0, 1.0f, 1.0f, 0.0f, e);
    ASSERT_EQ(kit().mixer_channel_get_mixer(*stream), card(card_index::prelisten_output).mixerhandle);
    // The main window's part: the tags of each change, the titles as their audio plays.
    const auto serve = [&] {
        for (const RecordedMessage& m : posted.take()) {
            if (m.number == WM_APP_STREAM_META)
                audio_->read_stream_tags(static_cast<Handle>(m.wparam), static_cast<std::int32_t>(m.lparam));
            else if (m.number == WM_APP_STREAM_TITLE)
                audio_->show_stream_title(static_cast<Handle>(m.wparam), m.text);
        }
        return audio_->shown_stream_title() == "Loopback FM - Night Drive";
    };
    ASSERT_TRUE(test::pump_until(serve, 15000)) << audio_->shown_stream_title();
    const url_entry& entry = state.media.url_table[kEntry];
    EXPECT_EQ(read_field(entry.genre), "Jazz");
    EXPECT_EQ(read_field(entry.name), "Loopback FM");
    kit().channel_free(*stream);
}

}  // namespace
}  // namespace vorna
