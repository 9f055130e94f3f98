// Fades measured in rendered samples, the relayed syncs and their handler, the voice intro, direct
// play, levels and the meter timer with the recorder's silence trimming.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <thread>

#include "engine_fixture.h"
#include "platform/core/clock.h"
#include "platform/hub/recording_sink.h"
#include "remote/audio/kit_midstream_channel.h"
#include "remote/songs/stream_tags.h"

namespace vorna::test {
namespace {

using audio::test::read_frames;

// Card 16 gets a decoding mixer, which moves on as the test reads from it. Fades and syncs are
// thus timed in rendered samples and not by the machine's clock.
class SyncsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        mixer_ = decoding_mixer();
        card(16).mixerhandle = mixer_;
    }
    // A constant stream on the render card at full volume.
    Handle on_render_card(float value, std::uint32_t flags = 0) {
        // The element is just a carrier for the attach call; the tests go on with the stream
        // handle, which outlives it.
        playout_element e{};
        e.stream = constant(value);
        engine().mixerattach(16, flags, 1.0f, 1.0f, 0.0f, e);
        return e.stream;
    }
    // Successive calls continue where the last one stopped: render(0.1) reads 4410 frames and the
    // next call starts at frame 4410.
    Pcm render(double seconds) {
        return read_frames(kit(), mixer_, static_cast<std::int64_t>(std::llround(seconds * 44100)));
    }
    float envelope_value(Handle ch) {
        // The -1 stays when the kit has no envelope value to give, and no real level is negative.
        // The announcement-start test waits on this.
        float v = -1;
        kit().mixer_channel_get_envelope_pos(ch, audio::envelope_volume, &v);
        return v;
    }
    std::int32_t fade(Handle ch) { return engine().get_channel_user_data(ch).fade_state; }
    Handle mixer_ = 0;
};

TEST_F(SyncsTest, ATwoSecondFadeOutFallsLinearlyAndSettles) {
    const Handle s = on_render_card(0.8f);
    render(0.1);
    // The first value, -1, begins the fade at the channel's present level. The 0.1 s rendered
    // before makes the fade start in the middle of playing, so out begins exactly where the fade
    // does.
    engine().myfadeinout(s, -1.0f, 0.0f, 2.0f);
    EXPECT_EQ(fade(s), fade_state::fading);
    const Pcm out = render(3.0);
    // The constant 0.8 is multiplied by a falling line: at 0.5 s it is 0.8 x 0.75 = 0.6, and at
    // 1.9 s it is 0.8 x 0.05 = 0.04. After 2 s there must be exact silence.
    for (double t : {0.0, 0.5, 1.0, 1.5, 1.9}) {
        const auto f = static_cast<std::int64_t>(t * 44100);
        EXPECT_NEAR(out.at(f, 0), 0.8 * (1.0 - t / 2.0), 0.002) << t << " s";
    }
    EXPECT_EQ(audio::test::peak(out, 2 * 44100, 3 * 44100), 0.0f);
    EXPECT_EQ(fade(s), fade_state::settled);
    EXPECT_EQ(kit().mixer_channel_get_mixer(s), mixer_);  // a fade to a level keeps the channel
}

TEST_F(SyncsTest, AFadeOutWithRemovalTakesTheChannelOutAtItsEnd) {
    const Handle s = on_render_card(0.8f);
    // A target of -1 asks for removal: the level falls to zero and the channel then leaves its
    // mixer. The state is `removing` meanwhile, unlike `fading` for a fade to a level.
    engine().myfadeinout(s, -1.0f, -1.0f, 1.0f);
    EXPECT_EQ(fade(s), fade_state::removing);
    const Pcm out = render(1.5);
    // Frame 22050 is half of the 1 s fade, so half of 0.8 remains.
    EXPECT_NEAR(out.at(22050, 0), 0.4f, 0.002f);
    EXPECT_EQ(kit().mixer_channel_get_mixer(s), 0u);
    EXPECT_EQ(fade(s), fade_state::settled);
}

TEST_F(SyncsTest, FadeTimesAndTargets) {
    struct Case {
        const char* what;
        float to, seconds;
        float expected;  // the level right away
    };
    // Jumps take effect in the first sample rendered. The 15 s case is treated as no time at all
    // and not shortened to ten seconds, and 50 becomes 50 / 100 = 0.5.
    const Case cases[] = {
        {"no time jumps at once", 0.25f, 0.0f, 0.25f},
        {"more than ten seconds counts as none", 0.25f, 15.0f, 0.25f},
        {"a target above 1 is a percentage", 50.0f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Handle s = on_render_card(1.0f);
        engine().myfadeinout(s, -1.0f, c.to, c.seconds);
        const Pcm out = render(0.01);
        EXPECT_NEAR(out.at(0, 0), c.expected, 1e-5);
        // Takes the stream out of the shared mixer; otherwise the next case would hear both and
        // its first sample would be too high.
        kit().mixer_channel_remove(s);
    }
}

TEST_F(SyncsTest, AFadeToTheLevelAlreadyReachedChangesNothing) {
    const Handle s = on_render_card(1.0f);
    engine().myfadeinout(s, -1.0f, 0.5f, 0.5f);
    render(1.0);
    // The envelope position after about 1 s. A second fade that set a new envelope would count
    // from its start again and stand near 0.1 s, below this value; an untouched one has moved on
    // to about 1.1 s.
    const std::int64_t before = kit().mixer_channel_get_envelope_pos(s, audio::envelope_volume, nullptr);
    engine().myfadeinout(s, -1.0f, 0.5f, 2.0f);
    render(0.1);
    EXPECT_GT(kit().mixer_channel_get_envelope_pos(s, audio::envelope_volume, nullptr), before);
    EXPECT_EQ(fade(s), fade_state::settled);
}

TEST_F(SyncsTest, AnAutoFreeChannelLeavesItsMixerFifteenSecondsAfterAFadeOutEvenWithoutItsEndSync) {
    const Handle s = on_render_card(1.0f, kAttachAutoFree | audio::mixchan_limit);
    engine().myfadeinout(s, -1.0f, -1.0f, 1.0f);
    // Read with a mask of 0, which changes no flag. The limit flag given at the attach has to be
    // gone once the fade-out is set.
    EXPECT_EQ(kit().mixer_channel_flags(s, 0, 0) & audio::mixchan_limit, 0u);
    // Something stretches the envelope: its end sync cannot fire within the next 15 s.
    const audio::EnvelopeNode slow[] = {{0, 1.0f}, {kit().channel_seconds_to_bytes(mixer_, 60.0), 0.0f}};
    kit().mixer_channel_set_envelope(s, audio::envelope_volume, slow);
    // 14.9 s and then 0.2 s bracket the 15 s mark: still attached just before it, gone just after,
    // while the 60 s envelope is far from its end.
    render(14.9);
    EXPECT_NE(kit().mixer_channel_get_mixer(s), 0u);
    render(0.2);
    EXPECT_EQ(kit().mixer_channel_get_mixer(s), 0u);
}

TEST_F(SyncsTest, AFadeOutThatReplacesAFadeToALevelStillRemovesTheChannel) {
    const Handle s = on_render_card(1.0f);
    engine().myfadeinout(s, -1.0f, 0.5f, 2.0f);
    render(0.5);
    // Replaces the first fade a quarter of the way through. The end of the old fade must not stand
    // in for the new one, or the channel would be marked settled and stay in the mixer.
    engine().myfadeinout(s, -1.0f, -1.0f, 1.0f);
    render(1.5);
    EXPECT_EQ(kit().mixer_channel_get_mixer(s), 0u);
    EXPECT_EQ(fade(s), fade_state::settled);
}

TEST_F(SyncsTest, APlaylistElementPlaysThroughTheNullDeviceWithItsFadeInAndFadeOut) {
    // An element whose Start is past 1 s fades in over the studio's fade-in time (1 s) and, with a
    // fade-out cue of -1 s, ends its fade at End.
    Pcm level;
    // Six seconds of stereo at a constant 0.5, long enough for the end cue of 5 s; any change in
    // the output comes from the fades.
    level.samples.assign(static_cast<std::size_t>(6 * 44100 * 2), 0.5f);
    const std::string path = media("level.wav", level);
    playout_element e = element_for(path);
    ASSERT_NE(engine().sound_header1(e, media_flag::open | media_flag::keep_stream, true), 0);
    // The cues are set after the opening, so it cannot replace them, and before impostafadeinout,
    // which reads them.
    e.cue_points.start = 2.0f;
    e.cue_points.end = 5.0f;
    e.cue_points.fade_out = -1.0f;
    // A playing mixer instead of a decoding one: it runs when the kit's null device is advanced,
    // and nonstop keeps it going without a source. The sink records what it plays.
    const Handle air = kit().mixer_create(44100, 2, audio::stream_float | audio::mixer_nonstop);
    audio::test::RecordingSink heard;
    ASSERT_NE(kit().sink_attach(air, &heard, 0), 0u);
    ASSERT_TRUE(kit().channel_play(air, false));
    card(16).mixerhandle = air;
    // The stream is moved to its start cue before it is attached, so the first recorded frame
    // belongs to second 2 of the file.
    kit().channel_set_position(e.stream, kit().channel_seconds_to_bytes(e.stream, e.cue_points.start));
    engine().mixerattach(16, kAttachAutoFree, 1.0f, 1.0f, 0.0f, e);
    engine().impostafadeinout(e);
    EXPECT_EQ(e.cue_points.end, 4.0f);  // the fade ends at End: End moved 1 s earlier
    // 300 steps of 10 ms cover the 3 s from start to end cue.
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(kit().advance(0.01));
    const Pcm out = heard.take();
    ASSERT_GE(out.frames(), 3 * 44100);
    // Times count from the start cue. The fade-in gives 0.5 x 0.25 = 0.125 at 0.25 s and is
    // complete after 1 s. The fade-out starts at 2 s, which is the moved end of 4 s in the file,
    // so 2.25 s gives 0.5 x 0.75 = 0.375 and 2.9 s gives 0.05.
    const std::pair<double, float> expected[] = {{0.25, 0.125f}, {0.5, 0.25f},   {0.9, 0.45f}, {1.5, 0.5f},
                                                 {1.99, 0.5f},   {2.25, 0.375f}, {2.5, 0.25f}, {2.9, 0.05f}};
    for (const auto& [t, v] : expected)
        EXPECT_NEAR(out.at(static_cast<std::int64_t>(t * 44100), 0), v, 0.003) << t << " s";
}

TEST_F(SyncsTest, TheRelayedSyncsFadeThePrelistenSong) {
    struct Case {
        const char* what;
        std::uint32_t code;
        float fade_out_cue;
        std::uint8_t play_mode;
        float level_after_one_second;
    };
    // The default fade takes 2 s, so half of it is left after 1 s. The duck has long reached its
    // 0.3 by then. A fade-out cue of -4 counts as 4 s, which leaves 0.75. A cue of 0.1 s is too
    // short and takes the default, hence 0.5 again.
    const Case cases[] = {
        {"to zero over the default fade", sync_code::fade_to_zero, 0.0f, 0, 0.5f},
        {"to the duck level over half a second", sync_code::duck, 0.0f, 0, 0.3f},
        {"a fade-out cue under 0.2 s takes the default fade", sync_code::preview_fade, 0.1f, 0, 0.5f},
        {"the fade-out cue", sync_code::preview_fade, -4.0f, 0, 0.75f},
        {"play mode 1 fades to full volume", sync_code::cue_duck, 0.0f, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Handle song = on_render_card(1.0f);
        // Silences the song first, since a fade up to full volume could not be seen on a channel
        // that is already there.
        if (c.play_mode == 1) engine().myfadeinout(song, -1.0f, 0.0f, 0.0f);
        engine().play().prelisten.cue_points.fade_out = c.fade_out_cue;
        engine().play().prelisten.element_properties.play_mode = c.play_mode;
        // The handler finds its song through this field and the prelisten element, so both are
        // filled before the code is sent.
        engine().play().prelisten_channel = song;
        render(0.05);
        engine().syncproc(song, c.code);
        render(1.0);
        EXPECT_NEAR(envelope_value(song), c.level_after_one_second, 0.01);
        kit().mixer_channel_remove(song);
    }
}

TEST_F(SyncsTest, TheAnnouncementEndsAndTheSongComesBack) {
    const Handle song = on_render_card(1.0f);
    const Handle announcement = on_render_card(1.0f);
    // A jump to the ducked level, the state the song would be in while an announcement runs.
    engine().myfadeinout(song, -1.0f, 0.3f, 0.0f);
    engine().play().prelisten_channel = song;
    engine().play().announcement_channel = announcement;
    render(0.05);
    // One code does two things: the song rises to full volume over the voice-fade time, and the
    // announcement fades out and leaves the mixer.
    engine().syncproc(announcement, sync_code::announcement_end);
    render(1.1);  // the voice-fade time is 1 s
    EXPECT_NEAR(envelope_value(song), 1.0f, 1e-4);
    EXPECT_EQ(kit().mixer_channel_get_mixer(announcement), 0u);
}

TEST_F(SyncsTest, TheAnnouncementStartRestartsTheSongDuckedOnThePrelistenCard) {
    use_endpoints({endpoint("Speakers", false, true)});
    // The card has to be initialised on the one listed endpoint before the song can be attached,
    // as init_card gives it the mixer that the check below compares with.
    card(11).card_device_code = 1;
    ASSERT_NE(engine().init_card(11), 0);
    // A reference to the engine's own prelisten element, because the handler restarts that one and
    // not a copy held by the test.
    playout_element& song = engine().play().prelisten;
    song = element_for(media("song.wav", audio::test::sine(440.0, 3.0)));
    ASSERT_NE(engine().sound_header1(song, media_flag::open | media_flag::keep_stream, true), 0);
    engine().play().prelisten_channel = song.stream;
    engine().refresh_timing();
    engine().syncproc(song.stream, sync_code::announcement_start);
    EXPECT_EQ(kit().mixer_channel_get_mixer(song.stream), card(11).mixerhandle);
    std::vector<float> block(441 * 2);
    // Pulls blocks of 10 ms until the envelope has a value, at most 50 times, with a short pause
    // for work done on other threads. The test then fails on the check below instead of hanging.
    for (int i = 0; i < 50 && envelope_value(song.stream) < 0; ++i) {
        backend_.pull("out:Speakers", block.data(), 441);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_NEAR(envelope_value(song.stream), 0.3f, 1e-5);
}

TEST_F(SyncsTest, SyncsReachTheMainWindowWithTheirNumbersWithinOneBlock) {
    // This sink collects messages posted to the main window; it is a different class from
    // audio::test::RecordingSink, which collects audio.
    RecordingSink hub;
    hub.install();
    const Handle air = kit().mixer_create(44100, 2, audio::stream_float | audio::mixer_nonstop);
    ASSERT_TRUE(kit().channel_play(air, false));
    const Handle s = constant(0.1f);
    ASSERT_TRUE(kit().mixer_add_channel(air, s, 0));
    ASSERT_NE(kit().channel_set_sync(s, audio::sync_position, kit().channel_seconds_to_bytes(s, 0.5),
                                     engine().cue_sync_proc(), sync_code::cue_fade_to_zero),
              0u);
    std::int64_t fired_before = -1;
    // Steps of 10 ms. The mixer's position is noted before each one, so fired_before is the start
    // of the block in which the message arrived. flush_syncs runs before the look at the hub, so a
    // sync is not counted for a later block.
    for (int i = 0; i < 100 && fired_before < 0; ++i) {
        const std::int64_t before = kit().channel_get_position(air);
        kit().advance(0.01);
        kit().flush_syncs();
        if (hub.size() > 0) fired_before = before;
    }
    const auto m = hub.wait_for(WM_APP_BASS_SYNC, std::chrono::milliseconds(0));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wparam, static_cast<std::intptr_t>(s));
    EXPECT_EQ(m->lparam, static_cast<std::intptr_t>(sync_code::cue_fade_to_zero));
    const double block_start = kit().channel_bytes_to_seconds(air, fired_before);
    // The block may start at most 10 ms before the sync position, and not after it: one starting
    // at 0.49 s or 0.50 s passes, one at 0.48 s does not.
    EXPECT_LE(block_start, 0.5);
    EXPECT_GT(block_start, 0.5 - 0.0101);

    // The settle code changes the fade state and posts nothing.
    engine().cue_sync_proc()(0, s, 0, sync_code::fade_settled);
    EXPECT_EQ(engine().get_channel_user_data(s).fade_state, fade_state::settled);

    // One row per relay: the procedure, the message it must post with its two numbers, and whether
    // it has to bring the render mixer back to real time.
    struct Relay {
        audio::SyncProc proc;
        std::uint32_t message;
        std::intptr_t wparam, lparam;
        bool real_time;
    };
    card(16).mixerhandle = mixer_;
    engine().play().render_mixer = mixer_;
    const Handle in_render = on_render_card(0.1f);
    // Four times 44100, as when a render runs faster than real time.
    kit().channel_set_attribute(mixer_, audio::Attribute::frequency, 176400);
    // The relays pass the channel and the sync's own number, 9 here, to the window. The one for a
    // freed render mixer posts two zeros instead.
    const Relay relays[] = {
        {engine().fade_channel_sync_proc(), WM_APP_FADE_CHANNEL, static_cast<std::intptr_t>(in_render), 9,
         true},
        {engine().voice_track_cue_sync_proc(), WM_APP_VOICE_TRACK_CUE, static_cast<std::intptr_t>(in_render),
         9, true},
        {engine().overlay_cue_sync_proc(), WM_APP_OVERLAY_CUE, static_cast<std::intptr_t>(in_render), 9,
         true},
        {engine().url_stream_end_sync_proc(), WM_APP_STREAM_ENDED, static_cast<std::intptr_t>(in_render), 9,
         false},
        {engine().render_mixer_free_sync_proc(), WM_APP_PODCAST_DONE, 0, 0, false},
        {engine().stream_meta_sync_proc(), WM_APP_STREAM_META, static_cast<std::intptr_t>(in_render), 9,
         false},
    };
    for (const Relay& r : relays) {
        calls_.speedup_timer.clear();
        // Set again on each pass, because a real-time relay in the row before has put the mixer
        // back to 44100. The flush makes sure that the change is in place before the relay is
        // called.
        kit().channel_set_attribute(mixer_, audio::Attribute::frequency, 176400);
        kit().flush_syncs();
        hub.clear();
        r.proc(0, in_render, 0, 9);
        const auto got = hub.wait_for(r.message, std::chrono::milliseconds(100));
        ASSERT_TRUE(got) << r.message - WM_APP;
        EXPECT_EQ(got->wparam, r.wparam);
        EXPECT_EQ(got->lparam, r.lparam);
        kit().flush_syncs();  // the kit has applied the change
        float f = 0;
        kit().channel_get_attribute(mixer_, audio::Attribute::frequency, f);
        EXPECT_EQ(f, r.real_time ? 44100.0f : 176400.0f) << r.message - WM_APP;
        // A relay that returns to real time switches the speed-up timer off and then on again, in
        // this order; the others must leave both the timer and the fast rate alone.
        const std::vector<bool> timer = r.real_time ? std::vector<bool>{false, true} : std::vector<bool>{};
        EXPECT_EQ(calls_.speedup_timer, timer);
    }
    // The mix point notes the on-air position of the renderer's element.
    engine().play().render_current_stream = in_render;
    // The sync's number is in milliseconds and 1 ms is added: 12500 becomes 12.501 s. The
    // renderer's current stream is set first, as the note is meant for that element.
    engine().mix_point_sync_proc()(0, in_render, 0, 12500);
    EXPECT_NEAR(engine().play().render_on_air_position.load(), 12.501, 1e-9);
}

TEST_F(SyncsTest, AMidstreamTagReachesTheMainWindowAtItsPosition) {
    std::filesystem::create_directories(app() + "Download/MidStreamTag");
    // The tag file has the base name of the song. Its line gives the position, 0.5 s, then the
    // kind, 1, and the text.
    write_text(app() + "Download/MidStreamTag/song.txt", "0.5,1,\"Hello\"\r\n");
    const std::string path = media("song.wav", audio::test::sine(440.0, 2.0));
    const Handle song = kit().stream_create_file(path, 0, 0, audio::stream_decode | audio::stream_float);
    const Handle air = kit().mixer_create(44100, 2, audio::stream_float | audio::mixer_nonstop);
    ASSERT_TRUE(kit().mixer_add_channel(air, song, 0));
    ASSERT_TRUE(kit().channel_play(air, false));
    KitMidstreamChannel channel(engine(), song);
    leggitagtxt(0, channel, state().prelisten.prelisten_midstream.all());
    // The loader chooses the slot, so the test looks for the entry of kind 1. Its index is what
    // the message has to carry.
    int entry = -1;
    for (int i = 0; i < 101; ++i)
        if (state().prelisten.prelisten_midstream[static_cast<std::size_t>(i)].kind == 1) entry = i;
    ASSERT_GE(entry, 0);
    RecordingSink hub;
    hub.install();
    // 45 steps of 10 ms stop at 0.45 s, before the tag, and nothing may have been posted. Ten more
    // pass 0.5 s.
    for (int i = 0; i < 45; ++i) kit().advance(0.01);
    kit().flush_syncs();
    EXPECT_EQ(hub.size(), 0u);
    for (int i = 0; i < 10; ++i) kit().advance(0.01);
    kit().flush_syncs();
    const auto m = hub.wait_for(WM_APP_OVERLAY_CUE, std::chrono::milliseconds(100));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wparam, static_cast<std::intptr_t>(song));
    EXPECT_EQ(m->lparam, entry);
}

TEST_F(SyncsTest, AVoiceIntroDucksTheRenderedElementAndGivesItsLevelBack) {
    const Handle main = on_render_card(0.5f);
    // The handler works on the renderer's element and its current stream, so the song that is
    // already on the card is entered in both places.
    engine().play().render_current.stream = main;
    engine().play().render_current.element_properties.volume = 1.0f;
    engine().play().render_current_stream = main;
    playout_element& voice = engine().play().render_voice_intro;
    voice = element_for(media("voice.wav", audio::test::sine(300.0, 2.0)));
    voice.element_properties.play_mode = 5;
    voice.element_properties.volume = 0.3f;
    // Sent with channel 0: the voice to start comes from render_voice_intro, not from the channel
    // of the sync.
    engine().syncproc(0, sync_code::voice_intro);
    ASSERT_TRUE(engine().live(voice.stream));
    EXPECT_EQ(kit().mixer_channel_get_mixer(voice.stream), mixer_);
    // The voice-fade time is 1 s, so the duck is complete after 0.5 s and this point lies well
    // inside the 2 s voice.
    render(1.0);
    EXPECT_NEAR(envelope_value(main), 0.3f, 1e-4);  // ducked over half the voice-fade time
    render(1.1);                                    // the voice ends at 2 s
    // Up to here 3.3 s are rendered. The voice ended at 2 s, so the song has had the 1 s it needs
    // to come back to full level.
    render(1.2);
    kit().flush_syncs();
    EXPECT_NEAR(envelope_value(main), 1.0f, 1e-4);
    render(2.0);  // the voice fades out over the default fade and leaves
    // Holds in both cases, whether the voice's stream has been freed or is still alive but outside
    // the mixer.
    EXPECT_FALSE(engine().live(voice.stream) && kit().mixer_channel_get_mixer(voice.stream) != 0);
}

TEST_F(SyncsTest, AVoiceIntroShorterThanHalfASecondDoesNotDuck) {
    const Handle main = on_render_card(0.5f);
    engine().play().render_current.stream = main;
    engine().play().render_current_stream = main;
    // 0.4 s, just under the limit of half a second.
    playout_element voice = element_for(media("blip.wav", audio::test::sine(300.0, 0.4)));
    voice.element_properties.play_mode = 5;
    voice.element_properties.volume = 0.3f;
    engine().lanciavoiceintro(voice, 16);
    // Still inside the voice. If it ducked over 0.5 s as in the test above, the level would be 1 -
    // 0.7 x 0.6 = 0.58 by now, so the check cannot pass by chance.
    render(0.3);
    EXPECT_NEAR(envelope_value(main), 1.0f, 1e-5);
}

TEST_F(SyncsTest, DirectPlayRunsADecodingChannelOutsideAMixer) {
    const std::string path = media("ramp.wav", audio::test::ramp(44100, 44100, 2));
    const Handle file = kit().stream_create_file(path, 0, 0, audio::stream_decode | audio::stream_float);
    // The file is a decoding channel and makes no sound by itself; the pull stream reads from it
    // and is what the device plays.
    const Handle pull = engine().start_pull_stream(file);
    ASSERT_NE(pull, 0u);
    audio::test::RecordingSink heard;
    ASSERT_NE(kit().sink_attach(pull, &heard, 0), 0u);
    // 25 steps of 10 ms give 11025 frames. Frame 11000 of the ramp is then about 0.249, which
    // shows that nothing was skipped or repeated on the way.
    for (int i = 0; i < 25; ++i) kit().advance(0.01);
    const Pcm out = heard.take();
    ASSERT_GE(out.frames(), 11025);
    EXPECT_NEAR(out.at(11000, 0), 11000.0f / 44100, 1e-4);
    // Once its channel is gone the pull stream ends and frees itself.
    kit().channel_free(file);
    // The pull stream notices the missing source when it is asked for more data, so the device has
    // to run on before the handle can be gone.
    for (int i = 0; i < 5; ++i) kit().advance(0.01);
    kit().flush_syncs();
    EXPECT_FALSE(engine().live(pull));
}

TEST_F(SyncsTest, LevelsOfStereoAndOfSelectedPairs) {
    playout_element e{};
    e.stream = constant({0.25f, 0.5f});
    engine().mixerattach(16, 0, 1.0f, 1.0f, 0.0f, e);
    // Some audio has to pass through the mixer before there is a level to read. Full scale is
    // 32768, so 0.25 reads as 8192 and 0.5 as 16384.
    render(0.05);
    Levels v = engine().level_of(16, e.stream);
    EXPECT_EQ(v.left, 8192);
    EXPECT_EQ(v.right, 16384);

    const Handle surround = kit().mixer_create(44100, 6, audio::stream_decode | audio::stream_float);
    card(12).mixerhandle = surround;
    // Bit n selects pair n, counted from 1. Pair 1 is 0.1 / 0.2 and pair 2 is 0.4 / 0.05; the
    // louder value of each side wins, giving 0.4 on the left and 0.2 on the right. The 0.9 of pair
    // 3 is not selected and must not show.
    card(12).card_channel_pairs = 0x6;  // pairs 1 and 2
    const Handle six = constant({0.1f, 0.2f, 0.4f, 0.05f, 0.9f, 0.9f});
    ASSERT_TRUE(kit().mixer_add_channel(surround, six, 0));
    read_frames(kit(), surround, 2205);
    v = engine().level_of(12, six);
    EXPECT_EQ(v.left, std::lround(0.4 * 32768));
    EXPECT_EQ(v.right, std::lround(0.2 * 32768));
    EXPECT_EQ(engine().level_of(12, 0).left, 0);  // a channel that is gone reads as silence
}

// Keeps what the meter timer writes. Reading a meter that was not set yet gives 0, as the map
// creates the entry, and the wait loop below depends on that.
class FakeMeters : public MeterDisplay {
public:
    bool prelisten_meters_visible() override { return true; }
    int meter_value(int m) override { return values[m]; }
    void set_meter_value(int m, int v) override { values[m] = v; }
    void set_meter_label_colour(int m, std::uint32_t c) override { colours[m] = c; }
    std::map<int, int> values;
    std::map<int, std::uint32_t> colours;
};

TEST_F(SyncsTest, MetersShowThePrelistenCardAndTurnOrangeAt32000) {
    use_endpoints({endpoint("Speakers", false, true)});
    card(11).card_device_code = 1;
    ASSERT_NE(engine().init_card(11), 0);
    FakeMeters meters;
    engine().set_meter_display(&meters);
    playout_element e{};
    // One channel exactly on the limit and one a single step below it, so the check separates
    // "from 32000" from "above 32000".
    e.stream = constant({32000.0f / 32768, 31999.0f / 32768});
    engine().mixerattach(11, 0, 1.0f, 1.0f, 0.0f, e);
    std::vector<float> block(441 * 2);
    // Each pass lets the device take 10 ms and then runs the meter timer by hand. Meter 6 is the
    // left side and 7 the right; the loop ends when the left one moves, or after 200 passes.
    for (int i = 0; i < 200 && meters.values[6] == 0; ++i) {
        backend_.pull("out:Speakers", block.data(), 441);
        engine().aggiornameter_Timer();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(meters.values[6], 32000);
    EXPECT_EQ(meters.values[7], 31999);
    // The colour has its red in the lowest byte: FF red, C8 green and no blue make orange.
    EXPECT_EQ(meters.colours[6], 0x00C8FFu);
    EXPECT_EQ(meters.colours[7], 0x645064u);
}

// A panel that just stores and counts. press_pause does not touch the encoder, so the test has to
// release it itself, as the real button would be expected to.
class FakeRecorder : public RecorderPanel {
public:
    audio::Handle input_stream() override { return input; }
    audio::SinkHandle encoder() override { return sink; }
    std::string duration_text() override { return duration; }
    void set_duration_text(const std::string& t) override { duration = t; }
    std::uint32_t duration_colour() override { return colour; }
    void set_duration_colour(std::uint32_t c) override { colour = c; }
    std::string pause_tag() override { return tag; }
    void set_pause_tag(const std::string& t) override { tag = t; }
    void press_pause() override { ++pauses; }
    void click_stop() override { ++stops; }
    audio::Handle input = 0;
    audio::SinkHandle sink = 0;
    std::string duration, tag;
    std::uint32_t colour = 0xFFFFFF;
    int pauses = 0, stops = 0;
};

TEST_F(SyncsTest, TheRecorderHearsSoundAboveTheSilenceThresholdAndTrimsBothEnds) {
    // Time stands still until advance_ms is called, so the length of the silence is exact however
    // fast the test runs.
    ManualClock clock(46377.5);
    ScopedClock scoped(clock);
    // Read by the stream's callback on each block, so the test can change the right channel while
    // the left stays the same. Atomic, because the callback need not run in this thread.
    std::atomic<float> right{1280.0f / 32768};
    const Handle input = kit().stream_create_proc(44100, 2, audio::stream_decode | audio::stream_float,
                                                  [&right](Handle, void* buffer, std::uint32_t bytes) {
                                                      auto* f = static_cast<float*>(buffer);
                                                      // The buffer holds interleaved 4-byte floats, left
                                                      // then right. Returning the full byte count keeps
                                                      // the input endless.
                                                      for (std::uint32_t i = 0; i + 1 < bytes / 4; i += 2) {
                                                          f[i] = 1280.0f / 32768;
                                                          f[i + 1] = right.load();
                                                      }
                                                      return bytes;
                                                  });
    card(8).mixerhandle = decoding_mixer();
    playout_element e{};
    e.stream = input;
    engine().mixerattach(8, kAttachRecorderInput, 1.0f, 1.0f, 0.0f, e);
    audio::test::RecordingSink file;
    FakeRecorder recorder;
    recorder.input = input;
    // The encoder starts paused: the start trimming waits for sound before the recording begins.
    recorder.sink = kit().sink_attach(card(8).mixerhandle, &file, audio::sink_start_paused);
    engine().set_recorder_panel(&recorder);
    FakeMeters meters;
    engine().set_meter_display(&meters);
    settings_record& s = *state().config.settings;
    s.recorder_silence_start = 1;
    s.recorder_silence_end = 1;
    // A setting of 2 puts the limit at 2560 for the sum of both channels, and the sum has to
    // exceed it to count as sound.
    s.recorder_silence_threshold = 2;

    for (int i = 0; i < 3; ++i) engine().aggiornameter_Timer();  // 1280 + 1280 = 2560: still silence
    EXPECT_EQ(recorder.pauses, 0);
    EXPECT_EQ(meters.values[4], 1280);
    right = 1281.0f / 32768;  // 2561: sound
    // Three ticks with sound, yet pause is pressed once: the tag \"1\" set on the first keeps the
    // later ones from pressing again.
    for (int i = 0; i < 3; ++i) engine().aggiornameter_Timer();
    EXPECT_EQ(recorder.pauses, 1);
    EXPECT_EQ(recorder.tag, "1");

    // The operator's pause tag is "1" while the start trimming released the encoder: back to "".
    recorder.tag.clear();
    kit().sink_set_paused(recorder.sink, false);
    right = 0.0f;
    // This tick meets the silence first and starts its time. After 1000 ms the recording goes on;
    // after 2500 ms in total it is stopped, once.
    engine().aggiornameter_Timer();
    clock.advance_ms(1000);
    engine().aggiornameter_Timer();
    EXPECT_EQ(recorder.stops, 0);
    clock.advance_ms(1500);
    engine().aggiornameter_Timer();
    EXPECT_EQ(recorder.stops, 1);
    EXPECT_EQ(recorder.colour, 0xAAAAAAu);  // the recorded time blinks while the encoder runs
}

TEST_F(SyncsTest, TheStreamText) {
    const std::string path = media("mono.wav", audio::test::sine(440.0, 0.5, 22050, 1), false);
    playout_element e = element_for(path);
    ASSERT_NE(engine().sound_header1(e, media_flag::open | media_flag::keep_stream, true), 0);
    // Set by hand, since the opening above did not measure. 352 is what 22050 frames of 16 bits in
    // one channel come to.
    e.bitrate = 352;
    EXPECT_EQ(engine().descrivistream(e), "WAV | Mono | 352kb | 22Khz");
    // From the megabit range on, the text divides by 1024: 1536 / 1024 = 1.50.
    e.bitrate = 1536;
    EXPECT_EQ(engine().descrivistream(e), "WAV | Mono | 1.50Mb | 22Khz");
    // An element without a stream gives an empty text, not a row of separators.
    playout_element none{};
    EXPECT_EQ(engine().descrivistream(none), "");
}

}  // namespace
}  // namespace vorna::test
