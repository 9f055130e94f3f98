// The audio cards on scripted devices: the start-up of the engine, a card that plays on its device,
// the mixing matrices, channel pairs, shared devices, recording sources, device checks and notices,
// the render speed-up, the device texts, and one optional run of a card on a PulseAudio null sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "engine_fixture.h"
#include "platform/hub/recording_sink.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/audio_texts.h"

namespace vorna::test {
namespace {

using audio::test::peak;

// Adds to the engine fixture two ways to draw what a scripted device plays. Nothing plays by
// itself here: a device's audio moves when a test pulls it, so the tests decide how much time
// passes on an output.
class CardsTest : public EngineFixture {
protected:
    // The buffer starts as zeros and holds frames * chans samples. The backend is told the frames
    // but not the buffer's size, so chans has to match the channels the device was opened with.
    std::vector<float> pull(const std::string& id, int frames, int chans = 2) {
        std::vector<float> out(static_cast<std::size_t>(frames * chans));
        backend_.pull(id, out.data(), frames);
        return out;
    }
    // What the device plays in periods of 10 ms, from the first period with sound on, as long as
    // `periods` periods come through.
    std::vector<float> pull_sound(const std::string& id, int rate, int periods, int chans = 2) {
        std::vector<float> heard;
        // A period is a hundredth of the rate: 480 frames at 48000 Hz, so 20 stereo periods give
        // 19200 floats.
        const int frames = rate / 100;
        // The 2000 rounds bound the wait for a device that stays silent. The result is then empty,
        // or shorter than asked if the rounds run out later, so callers check its size before they
        // rely on it.
        for (int i = 0; i < 2000 && periods > 0; ++i) {
            const std::vector<float> got = pull(id, frames, chans);
            const bool sound = std::any_of(got.begin(), got.end(), [](float v) { return v != 0.0f; });
            // Once sound has begun, silent periods are kept and counted too, so a gap in the
            // playing shows in the result instead of being skipped.
            if (sound || !heard.empty()) {
                heard.insert(heard.end(), got.begin(), got.end());
                --periods;
            }
            // Lets other threads run between two pulls; a tight loop could use up its 2000 rounds
            // before the sound arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return heard;
    }
};

// Puts unusable values into five cards before the start, then checks that the start repaired them,
// that the master mixer plays, and that the stop frees that mixer again.
TEST_F(CardsTest, StartRepairsTheCardsAndStartsTheMasterMixerAndThePrelistenOutput) {
    // Compare with the expected list below: 0, -1 and 2 are replaced by 1, while 1 and 0.5 stay. A
    // zero volume therefore does not survive a start as a way to mute a card.
    const float volumes[] = {0.0f, -1.0f, 2.0f, 1.0f, 0.5f};
    for (int i = 0; i < 5; ++i) {
        card(20 + i).set_card_volume(volumes[i]);
        // Made-up handles, as if left from an earlier run. The start has to clear both fields, or
        // later code would take the numbers for live mixers.
        card(20 + i).mixerhandle = 77;
        card(20 + i).card_handle_4 = 78;
    }
    engine().start("VORNAREMOTE/1.0");
    const float expected[] = {1.0f, 1.0f, 1.0f, 1.0f, 0.5f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(card(20 + i).card_volume(), expected[i]) << i;
        EXPECT_EQ(card(20 + i).mixerhandle, 0u);
        EXPECT_EQ(card(20 + i).card_handle_4, 0u);
    }
    const Handle master = engine().play().master_mixer;
    ASSERT_TRUE(engine().live(master));
    EXPECT_EQ(kit().channel_is_active(master), audio::active_playing);
    EXPECT_EQ(kit().get_config_text(audio::ConfigOption::net_agent), "VORNAREMOTE/1.0");
    EXPECT_EQ(kit().get_config(audio::ConfigOption::buffer), 250);
    // Without a sound card the pre-listen output plays on the kit's null output.
    EXPECT_EQ(card(11).card_device_code, engine().null_output_code());
    EXPECT_TRUE(engine().live(card(11).mixerhandle));
    engine().stop();
    EXPECT_FALSE(engine().live(master));
}

// A device code is the endpoint's index plus one. Speakers is endpoint 1, so the card ends with
// code 2, while the log and the kit's endpoint calls use index 1.
TEST_F(CardsTest, AnUnpluggedPrelistenDeviceFallsBackToTheDefaultOutputWhichPlaysTheCard) {
    use_endpoints({endpoint("Mic", true, true), endpoint("Speakers", false, true, 48000)});
    card_record& c = card(11);
    c.card_device_code = 7;  // gone since the last run
    // Pairs, volume and buffer choice are all set away from their defaults, so the checks below
    // show that falling back to another device resets them along with the code.
    c.card_channel_pairs = 0x1E;
    c.set_card_volume(0.5f);
    c.card_buffer_choice = 3;
    engine().start("agent");
    EXPECT_NE(log_text().find("Device unavailable - returning default"), std::string::npos);
    EXPECT_NE(log_text().find("Default output device: 1 - Speakers - 48KHz"), std::string::npos);
    EXPECT_EQ(c.card_device_code, 2);
    EXPECT_EQ(c.card_channel_pairs, 0x2u);
    EXPECT_EQ(c.card_volume(), 1.0f);
    EXPECT_EQ(c.card_buffer_choice, 0);
    EXPECT_EQ(read_field(c.card_device_id), "Speakers");
    ASSERT_TRUE(engine().live(c.mixerhandle));
    // This table is indexed by device code, not by endpoint index: entry 2 belongs to the endpoint
    // the next line asks for as 1.
    EXPECT_EQ(state().audio.wasapistreamhandle[2], c.mixerhandle);
    EXPECT_TRUE(kit().endpoint_is_started(1));

    // An element attached to the card is heard on the device, at the volume of its fade.
    const std::string path = media("tone.wav", audio::test::sine(440.0, 2.0, 48000, 2, 0.5f));
    playout_element e = element_for(path);
    ASSERT_NE(engine().sound_header1(e, media_flag::open | media_flag::keep_stream, true), 0);
    engine().mixerattach(11, 0, 0.5f, 0.5f, 0.0f, e);
    EXPECT_EQ(kit().mixer_channel_get_mixer(e.stream), c.mixerhandle);
    const std::vector<float> heard = pull_sound("out:Speakers", 48000, 20);
    ASSERT_FALSE(heard.empty());
    float top = 0;
    for (float v : heard) top = std::max(top, std::fabs(v));
    // The sine's peak of 0.5 times the fade volume of 0.5 gives 0.25. The card volume, reset to
    // 1.0, leaves that as it is; the earlier 0.5 would have halved it.
    EXPECT_NEAR(top, 0.25f, 0.01f);
}

// The pre-listen output that cannot play - the program's own mix, which no mixer plays here, or a
// device that does not open - moves to the default output, else to the kit's null output; the
// operator is told once a run that it plays on the null output, where it is as on a sound card.
TEST_F(CardsTest, APrelistenOutputThatCannotPlayMovesToTheDefaultOutputOrElseTheNullOutput) {
    // One row for each start-up situation. The messages are fragments expected in this order, and
    // an empty list means the operator is told nothing.
    struct Case {
        const char* what;
        std::vector<audio::EndpointDescription> devices;
        std::int32_t code;  // card 11's at the start; -3: the null output
        bool fail_open;
        const char* plays_on;  // the device's name
        std::vector<std::string> messages;
    };
    // The device's text, a line break, then the configured text that the loop stores under
    // kNullOutputText. Both have to agree for the fragment to be found.
    const std::string told = "Vorna null output (no sound) - 44KHz\r\nNo sound card output";
    const Case cases[] = {
        {"the mix, no sound card", {}, 0, false, "Vorna null output (no sound)", {told}},
        {"the mix, a sound card", {endpoint("Speakers", false, true)}, 0, false, "Speakers", {}},
        {"a device that does not open",
         {endpoint("Speakers", false, true)},
         1,
         true,
         "Vorna null output (no sound)",
         {"BASS_WASAPI_Init: ", told}},
        {"the null output the operator chose",
         {endpoint("Speakers", false, true)},
         -3,
         false,
         "Vorna null output (no sound)",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_endpoints(c.devices);
        // The rows share one fixture, so messages of the row before would otherwise be counted in
        // this one.
        calls_.messages.clear();
        state().config.texts.set(kNullOutputText, "No sound card output");
        // The null output's code is asked for after the endpoints are set, because it comes behind
        // the listed devices; the table's -3 merely marks the row that wants it.
        card(11).card_device_code = c.code == -3 ? engine().null_output_code() : c.code;
        // Has to be armed before the start, since the start is what opens the device.
        if (c.fail_open) backend_.fail_next_open(audio::err_busy);
        engine().start("agent");
        audio::DeviceInfo info;
        // The kit counts endpoints from 0 and the card's codes from 1, hence the minus one.
        ASSERT_TRUE(kit().endpoint_get_info(card(11).card_device_code - 1, info));
        EXPECT_EQ(info.name, c.plays_on);
        EXPECT_NE(read_field(card(11).card_device_name).find(c.plays_on), std::string::npos)
            << read_field(card(11).card_device_name);
        // An assertion rather than an expectation, because the loop below indexes the recorded
        // messages by the row's list.
        ASSERT_EQ(calls_.messages.size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_NE(calls_.messages[i].text.find(c.messages[i]), std::string::npos)
                << calls_.messages[i].text;
        // On the output, an element plays: its position moves with the clock, the meters read it.
        const std::string path = media("tone.wav", audio::test::sine(440.0, 3.0, 44100, 2, 0.5f));
        playout_element e = element_for(path);
        ASSERT_NE(engine().sound_header1(e, media_flag::open | media_flag::keep_stream, true), 0);
        engine().mixerattach(11, 0, 1.0f, 1.0f, 0.0f, e);
        ASSERT_NE(kit().mixer_channel_get_mixer(e.stream), 0u);
        // A scripted device moves on when its audio is pulled: 100 periods of 441 frames are one
        // second, 88200 floats. The null output has no device to pull from, so the kit's clock is
        // advanced by the same second.
        if (std::string(c.plays_on) == "Speakers") {
            ASSERT_EQ(pull_sound("out:Speakers", 44100, 100).size(), 44100u * 2);
        } else {
            ASSERT_TRUE(kit().advance(1.0));
        }
        EXPECT_NEAR(kit().channel_bytes_to_seconds(e.stream, kit().channel_get_position(e.stream)), 1.0,
                    0.15);
        const Levels v = engine().level_of(11, card(11).mixerhandle);
        // Levels run on a scale of 32768 for full volume, so a sine with a peak of 0.5 reads about
        // 16384.
        EXPECT_NEAR(v.left, 0.5 * 32768, 400);
        EXPECT_NEAR(v.right, 0.5 * 32768, 400);
        // Once a run: bringing it up again says nothing more.
        if (c.fail_open) {
            // The first failure moved the card to the null output, so it is pointed at the device
            // again to make the second opening fail as well.
            card(11).card_device_code = 1;
            backend_.fail_next_open(audio::err_busy);
            engine().init_card(11);
            EXPECT_EQ(card(11).card_device_code, engine().null_output_code());
            // The first start left two messages, the device's failure and the null output notice.
            // The second attempt adds one, three in all, because the notice is not repeated.
            EXPECT_EQ(calls_.messages.size(), c.messages.size() + 1) << "only the device's own failure";
        }
        // Ends the run, so that the next row starts the engine afresh with its own devices.
        engine().stop();
    }
}

// The microphone is a valid, present endpoint with code 1, so being listed is not enough: the
// start also checks the direction and moves the card to Speakers, code 2.
TEST_F(CardsTest, AnInputChosenAsThePrelistenOutputIsRefused) {
    use_endpoints({endpoint("Mic", true, true), endpoint("Speakers", false, true)});
    card(11).card_device_code = 1;  // the microphone
    engine().start("agent");
    EXPECT_NE(log_text().find("Not an output"), std::string::npos);
    EXPECT_EQ(card(11).card_device_code, 2);
}

// The matrix has a row for each mixer channel and a column for each source channel. Bit 1 of the
// pair mask (0x2) selects mixer channels 1/2, bit 2 (0x4) channels 3/4, and so on.
TEST_F(CardsTest, MatricesFoldPairsOntoTheMixerPairs) {
    struct Case {
        const char* what;
        int s, m;
        std::uint32_t mixer_pairs;
        std::vector<float> expected;  // m rows of s
    };
    // Six channels are three pairs folded onto one. A weight of a third for each keeps the sum at
    // full level at most: 1/3 + 1/3 + 1/3 = 1.
    const float third = 1.0f / 3.0f;
    const Case cases[] = {
        {"stereo on stereo", 2, 2, 0x2, {1, 0, 0, 1}},
        {"six channels folded on stereo",
         6,
         2,
         0x2,
         {third, 0, third, 0, third, 0, 0, third, 0, third, 0, third}},
        {"mono on two pairs", 1, 4, 0x6, {1, 1, 1, 1}},
        {"stereo on four pairs", 2, 8, 0x1E, {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}},
        {"stereo on the second pair only", 2, 4, 0x4, {0, 0, 0, 0, 1, 0, 0, 1}},
        {"mono on a mono mixer stays inside the matrix", 1, 1, 0x2, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the mask 0x4 the first two rows stay zero and the next two carry left and right. On
        // the mono mixer the selected pair's second channel has no row, so the result must hold a
        // single weight.
        EXPECT_EQ(channel_matrix(c.s, c.m, 0, c.mixer_pairs), c.expected);
    }
}

TEST_F(CardsTest, ASixChannelStreamOnAStereoCardIsMixedThroughItsMatrix) {
    card(16).mixerhandle = decoding_mixer();
    playout_element e{};
    // The odd channels carry 0.3 and the even ones 0.1. Folded by thirds, the left side gives 3 *
    // 0.3 / 3 = 0.3 and the right side 0.1, so a mix-up of sides or a plain sum would show.
    e.stream = constant({0.3f, 0.1f, 0.3f, 0.1f, 0.3f, 0.1f});
    engine().mixerattach(16, 0, 1.0f, 1.0f, 0.0f, e);
    ASSERT_EQ(kit().mixer_channel_get_mixer(e.stream), card(16).mixerhandle);
    const Pcm out = audio::test::read_frames(kit(), card(16).mixerhandle, 441);
    EXPECT_NEAR(out.at(400, 0), 0.3f, 1e-5);
    EXPECT_NEAR(out.at(400, 1), 0.1f, 1e-5);
    // Attaching also records the card number in the stream's user data, from which the stream's
    // card can be read back.
    EXPECT_EQ(engine().get_channel_user_data(e.stream).card, 16);
}

// Attaching to a card with no live mixer is a logged refusal: the element's stream stays in no
// mixer.
TEST_F(CardsTest, AttachingToAMissingMixerPlaysNothing) {
    playout_element e{};
    e.stream = constant(0.5f);
    card(12).card_device_code = 0;  // the master mix, whose card mixer no step makes
    engine().mixerattach(12, 0, 1.0f, 1.0f, 0.0f, e);
    EXPECT_EQ(kit().mixer_channel_get_mixer(e.stream), 0u);
    EXPECT_NE(log_text().find("Mixer invalid 0 - Card:12"), std::string::npos);
}

TEST_F(CardsTest, ChannelPairsFollowTheDevice) {
    // The mask 0x1E asks for the pairs 1/2 to 7/8. Two channels keep bit 1, giving 0x2; six
    // channels keep bits 1 to 3, giving 0xE. When nothing asked for fits, as with 0x10 on two
    // channels, the first pair is used.
    EXPECT_EQ(fit_channel_pairs(2, 0x1E), 0x2u);
    EXPECT_EQ(fit_channel_pairs(6, 0x1E), 0xEu);
    EXPECT_EQ(fit_channel_pairs(8, 0x10), 0x10u);
    EXPECT_EQ(fit_channel_pairs(2, 0x10), 0x2u);
    use_endpoints({endpoint("Surround", false, true, 48000, 6)});
    card(12).card_device_code = 1;
    card(12).card_channel_pairs = 0x1E;
    // Takes the channel count from the device, cuts the card's mask to it, and passes on a label
    // that names the remaining pairs.
    engine().verificacanali(12);
    EXPECT_EQ(card(12).card_channel_pairs, 0xEu);
    EXPECT_EQ(card(12).card_channel_count, 6);
    ASSERT_EQ(calls_.card_labels.size(), 1u);
    EXPECT_EQ(calls_.card_labels[0].second, " - ch1/2 - ch3/4 - ch5/6");
    // An empty mask would leave the card with no channels to play on, so bringing the card up puts
    // the first pair in.
    card(13).card_channel_pairs = 0;
    card(13).card_device_code = 0;
    engine().init_card(13);
    EXPECT_EQ(card(13).card_channel_pairs, 0x2u);
}

// A device is released when no card other than the leaving one still names its code, so the cards'
// device codes themselves serve as the count of users.
TEST_F(CardsTest, TwoCardsOnOneDeviceKeepItUntilTheLastGoes) {
    use_endpoints({endpoint("Speakers", false, true)});
    card(11).card_device_code = 1;
    ASSERT_NE(engine().init_card(11), 0);
    ASSERT_TRUE(kit().endpoint_is_started(0));
    card(12).card_device_code = 1;
    engine().free_wasapi_card(1, 12);
    EXPECT_TRUE(kit().endpoint_is_started(0));
    engine().free_wasapi_card(1, 11);  // card 12 still names the device
    EXPECT_TRUE(kit().endpoint_is_started(0));
    card(12).card_device_code = 0;
    // Card 11 still holds code 1 here, yet the device goes: the card passed as leaving is not
    // counted as a user. Card 12 had to give up its code first.
    engine().free_wasapi_card(1, 11);
    EXPECT_FALSE(backend_.is_open("out:Speakers"));
    EXPECT_EQ(state().audio.wasapistreamhandle[1], 0u);
    EXPECT_NE(log_text().find("BASS_WASAPI_Free device 0 = 1"), std::string::npos);
}

// Opens a four-channel input and records channels 3/4 of it. The source handed out is a stereo
// stream whose user data keeps the card, the device code and the pair mask, from which its
// descriptive text is built.
TEST_F(CardsTest, ADeviceInputRecordsTheChosenPairThroughASplit) {
    use_endpoints({endpoint("Line", true, true, 44100, 4)});
    card_record& c = card(8);
    c.card_device_code = 1;
    c.card_channel_pairs = 0x4;  // channels 3/4
    const Handle input = engine().startrecordevice(8);
    ASSERT_NE(input, 0u);
    EXPECT_EQ(read_field(c.card_device_name), "0 - Line - 44KHz - 4ch");
    const channel_user_data d = engine().get_channel_user_data(input);
    EXPECT_EQ(d.card, 8);
    EXPECT_EQ(d.source, 1);
    EXPECT_EQ(d.pairs, 0x4);
    EXPECT_EQ(engine().leggistringadamemoria(input), "0 - Line - 44KHz - 4ch - ch3/4");
    audio::ChannelInfo info;
    ASSERT_TRUE(kit().channel_get_info(input, info));
    EXPECT_EQ(info.chans, 2);
    // The source starts with half a second of silence; then what the device captures comes out of
    // the split as channels 3 and 4.
    EXPECT_EQ(audio::test::peak(audio::test::read_frames(kit(), input, 22050), 0, 22050), 0.0f);
    // Each channel gets a value of its own, so the result shows which pair came through: 0.3 and
    // 0.4 belong to channels 3 and 4.
    std::vector<float> block(4410 * 4);
    for (std::size_t i = 0; i < block.size(); i += 4) {
        block[i] = 0.1f;
        block[i + 1] = 0.2f;
        block[i + 2] = 0.3f;
        block[i + 3] = 0.4f;
    }
    // Three blocks of 4410 frames go in and 13230 frames are read back. Checking near the start
    // and at the very end shows that nothing was lost or shifted between the blocks.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(backend_.feed("in:Line", block.data(), 4410));
    const Pcm got = audio::test::read_frames(kit(), input, 3 * 4410);
    ASSERT_EQ(got.frames(), 3 * 4410);
    EXPECT_FLOAT_EQ(got.at(10, 0), 0.3f);
    EXPECT_FLOAT_EQ(got.at(3 * 4410 - 1, 1), 0.4f);
}

TEST_F(CardsTest, AnInputThatCannotBeOpenedGivesNoSourceAndAMessage) {
    use_endpoints({endpoint("Line", true, true)});
    backend_.fail_next_open(audio::err_busy);
    card(8).card_device_code = 1;
    EXPECT_EQ(engine().startrecordevice(8), 0u);
    ASSERT_EQ(calls_.messages.size(), 1u);
    EXPECT_EQ(calls_.messages[0].title, "0 - Line - 44KHz");
    // A search backwards from position 0 can match at the start alone, so this checks that the
    // text begins with the failed call's name.
    EXPECT_EQ(calls_.messages[0].text.rfind("BASS_WASAPI_Init: ", 0), 0u);
}

// With device code -1 the input card records the mix of card 0 instead of a device. Whatever is
// drawn from that mixer is copied to the recording source.
TEST_F(CardsTest, AMixOfTheProgramIsRecordedThroughAPushStream) {
    card(0).mixerhandle = decoding_mixer();
    kit().mixer_add_channel(card(0).mixerhandle, constant(0.25f), 0);
    card(8).card_device_code = -1;
    const Handle input = engine().startrecordevice(8);
    ASSERT_NE(input, 0u);
    std::vector<float> sink(882 * 2);
    // The mixer has to be read before the input has anything to give. Sizes are in bytes: two
    // channels of 4-byte floats make 8 per frame, 7056 for 882 frames. No silence leads here, so
    // frame 881 already carries the mix.
    ASSERT_EQ(kit().channel_get_data(card(0).mixerhandle, sink.data(), 882 * 8 | audio::data_float), 882 * 8);
    const Pcm copied = audio::test::read_frames(kit(), input, 882);
    ASSERT_EQ(copied.frames(), 882);
    EXPECT_FLOAT_EQ(copied.at(881, 1), 0.25f);
    kit().channel_free(card(0).mixerhandle);  // the push stream goes with its source
    // The freeing reaches the push stream through the kit's syncs, so they are run before the
    // handle is checked.
    kit().flush_syncs();
    EXPECT_FALSE(engine().live(input));
}

// Each timer call raises the mixer's frequency by 44100 Hz until it reaches 220500, five times the
// base rate, and further calls leave it there.
TEST_F(CardsTest, TheRenderSpeedUpStepsToFiveTimesRealTimeAndHoldsForTransfers) {
    const Handle mixer = decoding_mixer();
    card(16).mixerhandle = mixer;
    playout_element current{};
    current.stream = constant(0.1f);
    engine().mixerattach(16, 0, 1.0f, 1.0f, 0.0f, current);
    engine().play().render_current_stream = current.stream;
    std::vector<float> rates;
    for (int i = 0; i < 6; ++i) {
        engine().Bass_AumentaX4_Timer();
        kit().flush_syncs();  // the kit has applied the change
        float f = 0;
        kit().channel_get_attribute(mixer, audio::Attribute::frequency, f);
        rates.push_back(f);
    }
    EXPECT_EQ(rates, (std::vector<float>{88200, 132300, 176400, 220500, 220500, 220500}));
    calls_.transfers = true;
    // A running transfer drops the speed back to 44100 in a single call, not step by step.
    engine().Bass_AumentaX4_Timer();
    kit().flush_syncs();
    float f = 0;
    kit().channel_get_attribute(mixer, audio::Attribute::frequency, f);
    EXPECT_EQ(f, 44100.0f);
    kit().channel_free(mixer);
    engine().Bass_AumentaX4_Timer();
    // Once the mixer is gone, the call switches its own timer off. The list holds that one entry,
    // so none of the earlier calls touched the timer.
    EXPECT_EQ(calls_.speedup_timer, std::vector<bool>{false});
}

TEST_F(CardsTest, DeviceNoticesAreRelayedAndLogged) {
    use_endpoints({endpoint("Speakers", false, true)});
    RecordingSink hub;
    hub.install();
    // The relay does no logging of its own: it posts the notice as a window message, with the kind
    // in wparam and the endpoint index in lparam. The test then hands it to the engine, as the
    // message's receiver would.
    RemoteAudio::wasapi_notify_relay(audio::notice_disabled, 0);
    const auto m = hub.wait_for(WM_APP_WASAPI_NOTIFY);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wparam, 1);
    EXPECT_EQ(m->lparam, 0);
    engine().WASAPINOTIFYPROC(m->wparam, m->lparam);
    engine().WASAPINOTIFYPROC(audio::notice_default_output, 0);
    engine().WASAPINOTIFYPROC(audio::notice_failed, 0);
    EXPECT_NE(log_text().find("Audio device - 0 - Speakers disabled"), std::string::npos);
    EXPECT_NE(log_text().find("Audio device - 0 - Speakers - Default output"), std::string::npos);
    // Of the three notices, the failure alone raises a message to the operator; the disabled
    // device and the new default output are just logged.
    ASSERT_EQ(calls_.messages.size(), 1u);
    EXPECT_EQ(calls_.messages[0].text, "0 - Speakers\r\nError");
}

TEST_F(CardsTest, DeviceTexts) {
    use_endpoints({endpoint("Speakers", false, true, 48000), endpoint("Surround", false, false, 44100, 6)});
    EXPECT_EQ(engine().descrivideviceaudio(-2), "No device");
    EXPECT_EQ(engine().descrivideviceaudio(-1), "Webcast");
    EXPECT_EQ(engine().descrivideviceaudio(0), "Vorna Ruduze Mix");
    // Code 2 is endpoint 1. The channel count is added for six channels but not for stereo, as the
    // null output on the next line shows; that output takes the code behind the two devices, and a
    // code beyond it gives an empty text.
    EXPECT_EQ(engine().descrivideviceaudio(2), "1 - Surround - 44KHz - 6ch");
    EXPECT_EQ(engine().descrivideviceaudio(3), "2 - Vorna null output (no sound) - 44KHz");
    EXPECT_EQ(engine().descrivideviceaudio(4), "");
    write_field(card(2).card_device_name, "Studio B");
    EXPECT_EQ(engine().output_name(0), "Webcast");
    EXPECT_EQ(engine().output_name(2), "EXT2 / Studio B");
    // A number that names no output gives no value at all, which differs from an empty name.
    EXPECT_FALSE(engine().output_name(5));
    EXPECT_EQ(wasapi_buffer_seconds(1), 0.02);
    EXPECT_EQ(wasapi_period_seconds(3), 0.15);
    // A buffer choice outside the known ones still gives a usable length, 0.08 seconds.
    EXPECT_EQ(wasapi_buffer_seconds(9), 0.08);
    EXPECT_TRUE(endpoint_options(1, false).exclusive);
    EXPECT_FALSE(endpoint_options(2, false).event_driven);
    EXPECT_FALSE(endpoint_options(0, true).event_driven);
}

// ---- an optional run on a real sound server -------------------------------------------------------

class CardOnASoundServerTest : public CardsTest {
protected:
    void TearDown() override {
        CardsTest::TearDown();  // the kit lets go of the server before it stops
        pulse_.reset();
    }
    // Empty until the test body starts a server, so the base fixture is set up before any server
    // exists.
    std::unique_ptr<audio::test::PulseNullSink> pulse_;
};

TEST_F(CardOnASoundServerTest, ACardPlaysAFileOnItsPortAudioDevice) {
    pulse_ = std::make_unique<audio::test::PulseNullSink>();
    // Skipping leaves the test body at once, but TearDown still runs, so whatever was set up by
    // then is released.
    if (!pulse_->ready()) GTEST_SKIP() << "no PulseAudio server could be started";
    use_sound_system();
    const int index = audio::test::pulse_output_endpoint(kit());
    if (index < 0) GTEST_SKIP() << "PortAudio sees no PulseAudio output";
    card_record& c = card(11);
    c.card_device_code = index + 1;
    ASSERT_NE(engine().init_card(11), 0);
    ASSERT_TRUE(engine().live(c.mixerhandle));
    EXPECT_EQ(state().audio.wasapistreamhandle[static_cast<std::size_t>(index + 1)], c.mixerhandle);
    EXPECT_TRUE(kit().endpoint_is_started(index));

    // The tone has to outlast the wait of up to 8 seconds for the position and the second measured
    // after it, or the position would stop at the file's end.
    const std::string path = media("tone.wav", audio::test::sine(440.0, 12.0, 44100, 2, 0.5f));
    playout_element e = element_for(path);
    ASSERT_NE(engine().sound_header1(e, media_flag::open | media_flag::keep_stream, true), 0);
    engine().mixerattach(11, 0, 1.0f, 1.0f, 0.0f, e);
    ASSERT_EQ(kit().mixer_channel_get_mixer(e.stream), c.mixerhandle);
    // the server takes little data at first, then runs in real time
    auto played = [&] {
        return kit().channel_bytes_to_seconds(e.stream, kit().channel_get_position(e.stream));
    };
    ASSERT_TRUE(audio::test::eventually([&] { return played() >= 2.0; }, 8000)) << played();
    const double from = played();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // The real time is measured rather than taken as 1000 ms, since a sleep may last longer than
    // asked on a busy machine.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(played() - from, elapsed, 0.25);
    // the card's meter reads the device's level: the sine's peak
    const Levels levels = engine().level_of(11, e.stream);
    EXPECT_NEAR(levels.left, 16384, 1000);
    EXPECT_NEAR(levels.right, 16384, 1000);
    // The element lets go of its stream before the card gives up the device. Card 11 is the one
    // user, so the endpoint then stops.
    engine().liberarisorseoggetto(e);
    engine().free_wasapi_card(index + 1, 11);
    EXPECT_FALSE(kit().endpoint_is_started(index));
}

}  // namespace
}  // namespace vorna::test

namespace vorna::test {
namespace {

// Attaches an element that has both an audio stream and a silent video stream, first with the
// video stream in no mixer, then with it already in a clock mixer. The video player must be
// started once in each round.
TEST_F(CardsTest, TheVideoOfAnElementStartsWithItsAudioAlsoWhenItIsOnTheVideoClockAlready) {
    card(16).mixerhandle = decoding_mixer();
    engine().play().master_mixer.store(decoding_mixer());
    // Stands in for the video player and counts the starts; the engine reaches it through the
    // pointer set below.
    struct CountingVideo final : VideoWithAudio {
        std::string property_text(std::int32_t, const std::string&) const override { return {}; }
        void play_with_audio(const playout_element&) override { ++started; }
        int started = 0;
    } video;
    engine().set_video_player(&video);
    const int& started = video.started;
    for (const bool on_clock : {false, true}) {
        playout_element e{};
        e.stream = constant(0.5f);
        e.mixer_channel = constant(0.0f, 1, 48000);  // the silent video stream
        channel_user_data d{};
        // This mark in the user data identifies the stream as the audio side of a video, so it has
        // to be set before the element is attached.
        d.card = card_index::video_audio_mark;
        engine().set_channel_user_data(e.mixer_channel, d);
        const Handle clock = decoding_mixer();
        if (on_clock) kit().mixer_add_channel(clock, e.mixer_channel, 0);
        engine().mixerattach(16, 0, 1.0f, 1.0f, 0.0f, e);
        // A stream already on its clock stays there: attaching must not move it to the master
        // mixer.
        if (on_clock) EXPECT_EQ(kit().mixer_channel_get_mixer(e.mixer_channel), clock);
    }
    EXPECT_EQ(started, 1 + 1) << "each video starts once, in the master mixer or on its clock";
    // The player is a local of this test while the engine belongs to the fixture and lives longer,
    // so the pointer is cleared before the player goes out of scope.
    engine().set_video_player(nullptr);
}

}  // namespace
}  // namespace vorna::test
