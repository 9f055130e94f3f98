// The spot program's audio engine on a scripted sound system: which cards start-up brings up on a
// machine with and without devices (the null output then), and a spot that plays there with its fades.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <filesystem>
#include <memory>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/hub/recording_sink.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/audio_texts.h"
#include "remote/audio/encoder_presets.h"
#include "remote/audio/encoder_start.h"
#include "remote/records/window_messages.h"
#include "spot/audio/spot_audio.h"
#include "spot/audio/spot_cards.h"
#include "spot/audio/spot_encoders.h"
#include "spot/main/spot_globals.h"
#include "spot/settings/spot_placeholders.h"
#include "support/queued_sink.h"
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
        AudioEnginePorts ports;
        ports.messages = &messages;
        ElementVideoSettings video;
        video.extra_options = {{"vo", "null"}, {"audio-fallback-to-null", "yes"}};
        video.stream_prefixes = {"av://"};
        audio_ = std::make_unique<SpotAudio>(SpotAudioTables::of(state), o, ports, std::move(video),
                                             &placeholders, &wakeups);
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
    // The URL element of entry `index`, opened as the stream player opens it; its answer (none when it
    // did not come in time).
    std::optional<bool> connect_url(playout_element& e, std::int32_t index) {
        e = playout_element{};
        e.kind = element_kind::stream;
        e.table_index = index;
        std::optional<bool> valid;
        audio_->UrlConnetti(e, [&](bool v) { valid = v; });
        test::pump_until([&] { return valid.has_value(); }, 15000);
        return valid;
    }
    RemoteAudio& engine() { return audio_->engine(); }
    audio::AudioKit& kit() { return audio_->kit(); }

    SpotState state;
    SpotPlaceholderTexts placeholders{state.config};
    test::QueuedSink wakeups{[this](const AppMessage& m) {
        if (audio_ && audio_->video()) audio_->video()->mpvcodaeventi(static_cast<std::uint32_t>(m.wparam));
    }};
    // The texts of the messages shown.
    struct ShownTexts final : OperatorMessages, std::vector<std::string> {
        void show_message(const std::string&, const std::string& text, int) override { push_back(text); }
        void report_wrong_file_version(const std::string&, float) override {}
    } messages;
    audio::ScriptedAudioBackend backend_;
    // What a card's mixer played; it outlives the kit that writes into it.
    audio::test::RecordingSink heard;
    std::unique_ptr<SpotAudio> audio_;
    std::string app_;
};

TEST_F(SpotAudioTest, WithoutAnyDeviceThePrelistenCardPlaysOnTheNullOutputAndTheOperatorIsTold) {
    state.config.texts.set(kNullOutputText, "No sound card output");
    start({});
    // The null output is the default output of a machine without a sound card.
    const std::int32_t null = engine().null_output_code();
    ASSERT_GE(null, 1);
    EXPECT_EQ(card(card_index::prelisten_output).card_device_code, null);
    const Handle mixer = card(card_index::prelisten_output).mixerhandle;
    ASSERT_TRUE(engine().live(mixer));
    EXPECT_TRUE(kit().endpoint_is_started(null - 1));
    EXPECT_EQ(card(card_index::recorder_input).card_device_code, 0);  // no input to take
    EXPECT_TRUE(engine().live(engine().play().master_mixer));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "0 - Vorna null output (no sound) - 44KHz\r\nNo sound card output");
    // Brought up again (a device change in the configuration), the card is ready on a fresh mixer,
    // and nothing more is said.
    EXPECT_EQ(engine().init_card(card_index::prelisten_output), 1);
    EXPECT_TRUE(engine().live(card(card_index::prelisten_output).mixerhandle));
    EXPECT_FALSE(engine().live(mixer));
    EXPECT_EQ(messages.size(), 1u);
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

TEST_F(SpotAudioTest, ADeviceThatComesOrGoesIsShownToTheOperatorOtherNoticesAreNot) {
    start({audio::test::endpoint("Speakers", false, true, 44100)});
    const std::string name = engine().descrivideviceaudio(1);
    engine().WASAPINOTIFYPROC(audio::notice_default_output, 0);
    engine().WASAPINOTIFYPROC(audio::notice_failed, 0);
    EXPECT_TRUE(messages.empty());
    engine().WASAPINOTIFYPROC(audio::notice_enabled, 0);
    engine().WASAPINOTIFYPROC(audio::notice_disabled, 0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Speakers", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("\r\n" + state.config.texts.text(167)), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("\r\n" + state.config.texts.text(546)), std::string::npos) << messages[1];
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
    // The sine of the source in the third second heard. The player's sound pauses for a moment where the
    // player took the generated source for ended (some 1.4 s in, and again near 2 s), and a busy machine
    // starves the real-time pipe now and then: silences of a millisecond or more are left out, and at
    // least half the second holds the sine.
    const Pcm out = audio::test::without_silences(heard.take(), 2 * 44100, 3 * 44100, 44);
    ASSERT_GT(out.frames(), 44100 / 2);
    EXPECT_GT(audio::test::rms(out, 0, out.frames()), 0.05f);  // the source's sine peaks at 1/8
    EXPECT_NEAR(audio::test::zero_cross_frequency(out, 0, out.frames()), 1000.0, 10.0);
    kit().channel_free(e.stream);
    ASSERT_TRUE(test::pump_until([&] { return video.players().count() == 0; }, 10000));
}

TEST_F(SpotAudioTest, APictureBesideTheSpotIsItsCompanionAtTheVideoOutputCardsPosition) {
    start({}, true);
    card(22).default_properties.video_position = 3;
    playout_element e = opened_level("spot.wav", 3);
    ASSERT_NE(engine().sound_header1(e, media_flag::open | media_flag::keep_stream, false), 0);
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A same-named file of another kind is no companion; a picture is.
    test::write_text(app_ + "spot.txt", "words");
    bool answered = false;
    audio_->video()->aprifilevideo(e, 22, [&](bool) { answered = true; });
    ASSERT_TRUE(test::pump_until([&] { return answered; }, 10000));
    EXPECT_EQ(e.item_flags & kCompanionVideoFlag, 0u);
    std::filesystem::remove(app_ + "spot.txt");
    ASSERT_TRUE(picture.save(QString::fromStdString(app_ + "spot.jpg")));
    answered = false;
    audio_->video()->aprifilevideo(e, 22, [&](bool) { answered = true; });
    ASSERT_TRUE(test::pump_until([&] { return answered; }, 20000));
    EXPECT_NE(e.item_flags & kCompanionVideoFlag, 0u);
    EXPECT_EQ(e.media_type, 2);
    EXPECT_EQ(e.element_properties.video_position, 3);
    EXPECT_EQ(e.video_card, 22);
    kit().channel_free(e.stream);
    ASSERT_TRUE(test::pump_until([&] { return audio_->video()->players().count() == 0; }, 10000));
}

TEST_F(SpotAudioTest, AUrlElementPlaysALoopbackStreamWithItsTitlesAndKeepsItsPasswordOutOfSight) {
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
    // The entry's address without its scheme, with a user and a password.
    constexpr std::int32_t kEntry = 5;
    url_entry& entry = state.media.url_table[kEntry];
    const std::string address = station.url().substr(std::string("http://").size());
    write_field(entry.address, address);
    write_field(entry.user_name, "dj");
    write_field(entry.password, "s3cret-pw");
    playout_element e{};
    const std::optional<bool> valid = connect_url(e, kEntry);
    ASSERT_TRUE(valid.has_value());
    ASSERT_TRUE(*valid);
    ASSERT_TRUE(engine().live(e.stream));
    EXPECT_NE(e.item_flags & 0x4000u, 0u);
    EXPECT_EQ(read_field(e.file_name), station.url()) << "the source is stored without user and password";
    engine().mixerattach(card_index::prelisten_output, 0, 1.0f, 1.0f, 0.0f, e);
    ASSERT_EQ(kit().mixer_channel_get_mixer(e.stream), card(card_index::prelisten_output).mixerhandle);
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
    EXPECT_EQ(read_field(entry.genre), "Jazz");
    EXPECT_EQ(read_field(entry.name), "Loopback FM");
    EXPECT_FALSE(test::log_mentions("s3cret-pw")) << "the password stays out of the log";
    kit().channel_free(e.stream);
}

// An address with text variables opens with them expanded for now (the spot program's rules): the
// station is asked for this year's path, and the element's file names the address that opened.
TEST_F(SpotAudioTest, AUrlElementsAddressOpensWithItsTextVariablesExpanded) {
    if (!audio::test::have_ffmpeg()) GTEST_SKIP() << "no ffmpeg to encode the station's audio";
    start({});
    audio::test::write_wav(app_ + "year.wav", audio::test::sine(440, 3.0));
    ASSERT_TRUE(audio::test::ffmpeg_encode(app_ + "year.wav", app_ + "year.mp3",
                                           {"-c:a", "libmp3lame", "-b:a", "128k"}));
    test::RadioStation station(test::read_bytes(app_ + "year.mp3"), {{0, "Opening"}});
    constexpr std::int32_t kEntry = 6;
    write_field(state.media.url_table[kEntry].address, station.url("/night%yyyy%.mp3"));
    playout_element e{};
    const std::optional<bool> valid = connect_url(e, kEntry);
    ASSERT_TRUE(valid.has_value());
    ASSERT_TRUE(*valid);
    EXPECT_EQ(read_field(e.file_name),
              station.url("/night" + vb_format_date(app_clock().now(), "yyyy") + ".mp3"));
    kit().channel_free(e.stream);
}

TEST_F(SpotAudioTest, AUrlElementOpenedAgainWhileItsStreamPlaysIsNotOpenedAnew) {
    start({});
    playout_element e = opened_level("held.wav", 3);
    ASSERT_NE(engine().sound_header1(e, media_flag::open | media_flag::keep_stream, false), 0);
    const Handle stream = e.stream;
    e.kind = element_kind::stream;
    write_field(state.media.url_table[7].address, "http://127.0.0.1:9/never");
    state.media.url_table[7].kind = 0;
    e.table_index = 7;
    std::optional<bool> valid;
    audio_->UrlConnetti(e, [&](bool v) { valid = v; });
    ASSERT_TRUE(test::pump_until([&] { return valid.has_value(); }, 5000));
    EXPECT_TRUE(*valid);
    EXPECT_EQ(e.stream, stream);
    // Any other kind is left alone.
    playout_element file = opened_level("other.wav", 1);
    valid.reset();
    audio_->UrlConnetti(file, [&](bool v) { valid = v; });
    ASSERT_TRUE(valid.has_value());
    EXPECT_FALSE(*valid);
    EXPECT_EQ(file.item_flags & 0x4000u, 0u);
}

TEST_F(SpotAudioTest, AMidstreamTagOfThePrelistenStreamPlaysItsFileOverItAndTheStopTagFadesIt) {
    state.config.studio_settings->default_volume = 0.5f;
    state.config.studio_settings->default_fade_seconds = 0.5f;
    start({});
    playout_element& p = engine().play().prelisten;
    p = opened_level("song.wav", 8);
    ASSERT_NE(engine().sound_header1(p, media_flag::open | media_flag::keep_stream, false), 0);
    Pcm jingle;
    jingle.samples.assign(static_cast<std::size_t>(4 * 44100) * 2, 0.25f);
    audio::test::write_wav(app_ + "jingle.wav", jingle, true);
    auto& table = state.prelisten.prelisten_midstream;
    table[3].kind = 2;
    write_field(table[3].text, app_ + "jingle.wav");
    table[4].kind = 13;
    // Not yet playing: nothing; another stream's tag: nothing.
    EXPECT_EQ(audio_->run_midstream_tag(p.stream, 3), OverlayOutcome::nothing);
    engine().mixerattach(card_index::prelisten_output, 0, 1.0f, 1.0f, 0.0f, p);
    EXPECT_EQ(audio_->run_midstream_tag(p.stream + 1000, 3), OverlayOutcome::nothing);
    ASSERT_NE(kit().sink_attach(card(card_index::prelisten_output).mixerhandle, &heard, 0), 0u);
    EXPECT_EQ(audio_->run_midstream_tag(p.stream, 3), OverlayOutcome::started);
    const Handle overlay = state.prelisten.overlay_stream;
    ASSERT_TRUE(engine().live(overlay));
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(kit().advance(0.01));
    EXPECT_EQ(audio_->run_midstream_tag(p.stream, 4), OverlayOutcome::faded);
    EXPECT_EQ(state.prelisten.overlay_stream, 0u);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(kit().advance(0.01));
    const Pcm out = heard.take();
    ASSERT_GE(out.frames(), 2 * 44100);
    // The song (0.5) with the jingle (0.25 at the overlay volume 0.5) over it, then the song alone.
    EXPECT_NEAR(out.at(static_cast<std::int64_t>(0.5 * 44100), 0), 0.5f + 0.125f, 0.01);
    EXPECT_NEAR(out.at(static_cast<std::int64_t>(1.75 * 44100), 0), 0.5f, 0.01);
    EXPECT_EQ(kit().mixer_channel_get_mixer(overlay), 0u);
}

// Each program's option table names every MP3 and AAC preset once, with that preset's bitrate and,
// for MP3, its channel mode.
TEST(EncoderOptionTables, EveryMp3AndAacPresetHasItsRowWithItsOwnBitrate) {
    for (const EncoderOptionTable table :
         {EncoderOptionTable(kStudioEncoderOptions), EncoderOptionTable(kSpotEncoderOptions)}) {
        std::vector<int> presets;
        for (const EncoderOptionRow& row : table) {
            SCOPED_TRACE(row.preset);
            presets.push_back(row.preset);
            encoder_preset p{};
            fill_encoder_preset(p, row.preset);
            const std::string options(row.options);
            if (preset_family(row.preset) == PresetFamily::mp3) {
                EXPECT_TRUE(options.ends_with(" -b " + std::to_string(p.bitrate))) << options;
                EXPECT_NE(options.find(p.channels == 1 ? "-m m " : "-m j "), std::string::npos) << options;
                EXPECT_TRUE(row.parametric.empty());
            } else {
                ASSERT_EQ(preset_family(row.preset), PresetFamily::aac);
                EXPECT_TRUE(options.starts_with("--bitrate " + std::to_string(p.bitrate) + "000 --vbr 0 "))
                    << options;
                if (!row.parametric.empty())
                    EXPECT_TRUE(
                        std::string(row.parametric).starts_with(options.substr(0, options.rfind(' '))));
            }
        }
        std::vector<int> expected;
        for (int n = 15; n <= 26; ++n) expected.push_back(n);
        for (int n = 33; n <= 41; ++n) expected.push_back(n);
        EXPECT_EQ(presets, expected);
    }
}

// The spot program's encoders: MP3 resampled only at 48k mono and 96k stereo, AAC-LC at every
// bitrate (also with the parametric-stereo flag), the other families as in the main program.
TEST(EncoderOptionTables, TheSpotProgramsTableGivesItsOwnOptionTexts) {
    std::array<encoder_preset, kEncoderPresetRows> presets{};
    for (int n = 0; n <= 67; ++n) fill_encoder_preset(presets[static_cast<std::size_t>(n)], n);
    const struct {
        int preset;
        int parametric;
        const char* spot;
        const char* studio;
    } cases[] = {
        {17, 0, "--noreplaygain -t -m m --resample 44 -b 48",
         "--noreplaygain -t  --resample 44100 -m m -b 48"},
        {19, 0, "--noreplaygain -t -m m -b 64", "--noreplaygain -t  --resample 44100 -m m -b 64"},
        {22, 0, "--noreplaygain -t -m j --resample 44 -b 96",
         "--noreplaygain -t  --resample 44100 -m j -b 96"},
        {23, 0, "--noreplaygain -t -m j -b 128", "--noreplaygain -t  --resample 44100 -m j -b 128"},
        {20, 0, "--noreplaygain -t -m j -b 64", "--noreplaygain -t -m j -b 64"},
        {36, 0, "--bitrate 64000 --vbr 0 --object-type 2", "--bitrate 64000 --vbr 0 --object-type 5"},
        {38, 1, "--bitrate 128000 --vbr 0 --object-type 2", "--bitrate 128000 --vbr 0 --object-type 29"},
        {40, 0, "--bitrate 256000 --vbr 0 --object-type 2", "--bitrate 256000 --vbr 0 --object-type 2"},
        {6, 0, "--bitrate 64", "--bitrate 64"},
        {43, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        encoder_job job{};
        job.preset = c.preset;
        job.parametric_stereo = c.parametric;
        ASSERT_TRUE(set_job_output_path(job, "/rec/take"));
        const EncoderStart spot = plan_encoder_start(job, 1, presets, kSpotEncoderOptions);
        EXPECT_TRUE(spot.start);
        EXPECT_EQ(spot.options, c.spot);
        EXPECT_EQ(plan_encoder_start(job, 1, presets).options, c.studio) << "the main program's";
    }
    EXPECT_EQ(spot_engine_profile().encoder_options.data(), kSpotEncoderOptions.data());
    EXPECT_EQ(EngineProfile{}.encoder_options.data(), kStudioEncoderOptions.data());
}

}  // namespace
}  // namespace vorna
