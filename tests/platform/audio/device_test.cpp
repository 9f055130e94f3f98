// Devices: device 0 on its real-time clock, endpoints of a scripted sound system (outputs pulling a
// mixer, inputs recording into a push stream), open failures, device-change notices, a device lost
// while playing, and one optional run on a PulseAudio null sink through PortAudio.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "audio_test_support.h"
#include "platform/audio/audio_kit.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/log.h"
#include "support/test_support.h"

namespace vorna::audio::test {
namespace {

// The device notices of a kit, as its watcher reports them (the watcher polls once a minute; the tests
// poll themselves).
class NoticeRecorder {
public:
    // The callback keeps `this`, and the recorder does not take it out when it is destroyed. The
    // tests therefore call set_device_notify(nullptr) while the recorder still lives.
    explicit NoticeRecorder(AudioKit& kit) {
        kit.set_device_notify(
            [this](std::uint32_t kind, int index) {
                // The kit's watcher may report from its own thread while the test is in take().
                std::lock_guard<std::mutex> lock(mutex_);
                notices_.emplace_back(kind, index);
            },
            60000);
    }
    // The notices so far, which are then forgotten.
    std::vector<std::pair<std::uint32_t, int>> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapped out under the lock, so a notice that arrives meanwhile ends up either in this
        // result or in the next one, neither lost nor seen twice.
        return std::exchange(notices_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::uint32_t, int>> notices_;
};

TEST(NullDeviceTest, DeviceZeroPlaysInRealTime) {
    AudioKit kit;  // the real-time clock
    ASSERT_TRUE(kit.init(0, 44100));
    EXPECT_FALSE(kit.init(0, 44100));
    EXPECT_EQ(AudioKit::last_error(), err_already);
    Handle m = kit.mixer_create(44100, 2, stream_float | mixer_nonstop);
    ASSERT_TRUE(kit.mixer_add_channel(m, constant(kit, 0.1f, 2, 44100), 0));
    // Taken before channel_play(), so `elapsed` covers the whole time in which the mixer can have
    // moved.
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(kit.channel_play(m, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    double played = kit.channel_bytes_to_seconds(m, kit.channel_get_position(m));
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The position moves in rendered blocks while the clock runs evenly, so the two may differ by
    // up to 0.08 s.
    EXPECT_NEAR(played, elapsed, 0.08);
    EXPECT_EQ(kit.channel_is_active(m), active_playing);
    ASSERT_TRUE(kit.channel_pause(m));
    // Gives a block that was being rendered when the pause came time to finish; the position is
    // held against a second reading only after that.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::int64_t held = kit.channel_get_position(m);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(kit.channel_get_position(m), held);
    EXPECT_EQ(kit.channel_is_active(m), active_paused);
    float level[2] = {};
    ASSERT_TRUE(kit.channel_play(m, false));
    // Longer than the 20 ms window of the level reading, so that the window holds sound from after
    // the restart.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_TRUE(kit.channel_get_level_ex(m, level, 0.02));
    EXPECT_NEAR(level[0], 0.1f, 1e-4);
    // The level packs both channels into one number, 16 bits each: 0.1 * 32768 = 3276.8, rounded
    // to 3277, in the low and in the high half.
    EXPECT_EQ(kit.channel_get_level(m), 3277u | (3277u << 16));
    ASSERT_TRUE(kit.channel_stop(m));
    EXPECT_EQ(kit.channel_is_active(m), active_stopped);
    // a decoding channel cannot be played
    EXPECT_FALSE(kit.channel_play(constant(kit, 0.1f, 2, 44100), false));
    EXPECT_EQ(AudioKit::last_error(), err_decode);
}

// A played non-stop mixer with nothing in it is silence nobody hears: after a second of it device
// 0's clock rests, yet the mixer's position keeps to the real time, and a source added then plays at
// once, from there on.
TEST(NullDeviceTest, AnEmptyNonStopMixerKeepsToTheRealTimeWhileTheClockRests) {
    AudioKit kit;
    ASSERT_TRUE(kit.init(0, 44100));
    Handle m = kit.mixer_create(44100, 2, stream_float | mixer_nonstop);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(kit.channel_play(m, false));
    // Measured afresh at each call, so each position is compared with the time of its own reading.
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Long enough to pass the one second after which the clock rests. The second check, 0.5 s
    // later, shows that the position goes on moving during the rest and did not merely match once.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_NEAR(kit.channel_bytes_to_seconds(m, kit.channel_get_position(m)), elapsed(), 0.08);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NEAR(kit.channel_bytes_to_seconds(m, kit.channel_get_position(m)), elapsed(), 0.08);
    // Starts at 1 so that the zero expected below must have been written by the call.
    float level[2] = {1, 1};
    ASSERT_TRUE(kit.channel_get_level_ex(m, level, 0.5));
    EXPECT_EQ(level[0], 0.0f);

    // Added while the clock rests: 60 ms later the last 20 ms must already hold the source's
    // value, so waking up may not wait for another long period.
    ASSERT_TRUE(kit.mixer_add_channel(m, constant(kit, 0.1f, 2, 44100), 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_TRUE(kit.channel_get_level_ex(m, level, 0.02));
    EXPECT_NEAR(level[0], 0.1f, 1e-4);
    // The position must carry on from the real time, without starting over and without jumping by
    // the time spent at rest.
    EXPECT_NEAR(kit.channel_bytes_to_seconds(m, kit.channel_get_position(m)), elapsed(), 0.08);
}

TEST(NullDeviceTest, AFreeRunningDeviceZeroRendersFasterThanRealTime) {
    // The sink outlives the kit: device 0 runs on its own thread until the kit ends.
    RecordingSink encoder;
    KitOptions o;
    o.null_clock = NullClock::free_run;
    AudioKit kit(o);
    Handle m = kit.mixer_create(44100, 2, stream_float | mixer_nonstop);
    ASSERT_TRUE(kit.mixer_add_channel(m, constant(kit, 0.1f, 2, 44100), 0));
    ASSERT_NE(kit.sink_attach(m, &encoder, 0), 0u);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(kit.channel_play(m, false));
    // 20 s of sound are 882000 frames. The wait gives up after 10 s, while the check that follows
    // asks for less than 5 s.
    ASSERT_TRUE(eventually([&] { return encoder.frames() >= 20 * 44100; }, 10000));
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(elapsed, 20.0 / 4);    // well ahead of the 20 s it holds
    EXPECT_FALSE(kit.advance(1.0));  // only the offline clock is advanced by hand
    EXPECT_EQ(AudioKit::last_error(), err_not_available);
    ASSERT_TRUE(kit.channel_stop(m));
}

// Runs a kit on a scripted sound system, in which a device takes or delivers sound when the test
// calls pull() or feed(). The numbers used in the tests follow the order of the list: 0 is
// Speakers (48000 Hz, stereo), 1 is Mic (44100 Hz, stereo), 2 is Line (44100 Hz, 4 channels), and
// the kit adds its null output as 3.
class EndpointTest : public vorna::test::AppFolderFixture {
protected:
    EndpointTest() {
        backend_.set_endpoints({endpoint("Speakers", false, true), endpoint("Mic", true, true, 44100),
                                endpoint("Line", true, false, 44100, 4)});
        KitOptions o;
        o.null_clock = NullClock::offline;
        o.backend = &backend_;
        kit_ = std::make_unique<AudioKit>(o);
    }
    AudioKit& kit() { return *kit_; }
    // Pulls as the device would, until `frames` frames came through the ring.
    std::vector<float> pull(const std::string& id, int frames, int chans) {
        std::vector<float> out(static_cast<std::size_t>(frames) * chans);
        // The buffer starts as zeros, so frames that the backend leaves unwritten read as silence.
        backend_.pull(id, out.data(), frames);
        return out;
    }
    // Must stay above kit_: members are destroyed in reverse order, and the kit holds a plain
    // pointer to the backend.
    ScriptedAudioBackend backend_;
    std::unique_ptr<AudioKit> kit_;
};

TEST_F(EndpointTest, EndpointsAreListedWithTheirFlagsAndFormats) {
    ASSERT_EQ(kit().endpoint_count(), 4);
    DeviceInfo info;
    ASSERT_TRUE(kit().endpoint_get_info(0, info));
    EXPECT_EQ(info.name, "Speakers");
    EXPECT_EQ(info.flags, device_enabled | device_default);
    EXPECT_EQ(info.mix_freq, 48000);
    ASSERT_TRUE(kit().endpoint_get_info(2, info));
    // An input that is not the default carries device_input alone beside device_enabled; for
    // outputs there is no flag of their own, as the exact comparisons here show.
    EXPECT_EQ(info.flags, device_enabled | device_input);
    EXPECT_EQ(info.mix_chans, 4);
    // The kit's null output comes last; the speakers are the default output.
    ASSERT_TRUE(kit().endpoint_get_info(3, info));
    EXPECT_EQ(info.name, kNullOutputName);
    EXPECT_EQ(info.id, kNullOutputId);
    EXPECT_EQ(info.flags, device_enabled);
    EXPECT_EQ(info.mix_freq, 44100);
    EXPECT_EQ(info.mix_chans, 2);
    // Numbers run from 0 to the count minus one, so 4 is the first one past the end.
    EXPECT_FALSE(kit().endpoint_get_info(4, info));
    EXPECT_EQ(AudioKit::last_error(), err_device);
}

// Without a sound card (a sound system that lists nothing, or none at all) the null output is the
// default output; a kit asked not to list it has no output at all.
TEST(NullOutputTest, IsTheDefaultOutputWithoutASoundCardAndCanBeLeftOut) {
    // `system` is what the backend would list and `start_error` what starting it gives. `count` is
    // the number of endpoints the kit then shows, and `is_default` tells whether the null output
    // among them is marked as the default.
    struct Case {
        const char* what;
        std::vector<EndpointDescription> system;
        int start_error;
        bool listed;
        int count;
        bool is_default;
    };
    // In the row without a sound system the backend does have speakers, but its start fails, so
    // they must not be counted. The row that leaves the null output out ends after the count, so
    // its last value is not looked at.
    const Case cases[] = {
        {"no device", {}, 0, true, 1, true},
        {"only an input", {endpoint("Mic", true, true)}, 0, true, 2, true},
        {"an output that is not the default", {endpoint("HDMI", false, false)}, 0, true, 2, true},
        {"a default output", {endpoint("Speakers", false, true)}, 0, true, 2, false},
        {"no sound system", {endpoint("Speakers", false, true)}, err_driver, true, 1, true},
        {"left out", {}, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedAudioBackend backend;
        backend.set_endpoints(c.system);
        backend.set_start_error(c.start_error);
        KitOptions o;
        o.null_clock = NullClock::offline;
        o.backend = &backend;
        o.null_output = c.listed;
        AudioKit kit(o);
        ASSERT_EQ(kit.endpoint_count(), c.count);
        if (!c.listed) continue;
        DeviceInfo info;
        // The null output is listed after the system's devices, so it has the last number.
        ASSERT_TRUE(kit.endpoint_get_info(c.count - 1, info));
        EXPECT_EQ(info.id, kNullOutputId);
        EXPECT_EQ((info.flags & device_default) != 0, c.is_default);
    }
}

// On the offline clock the null output takes its mixer as advance() renders: what plays in the
// mixer moves with device 0, and the output's levels read what it took.
TEST(NullOutputTest, TakesItsMixerAsTheOfflineClockRenders) {
    ScriptedAudioBackend backend;
    KitOptions o;
    o.null_clock = NullClock::offline;
    o.backend = &backend;
    AudioKit kit(o);
    ASSERT_EQ(kit.endpoint_count(), 1);
    // A decoding mixer, because the endpoint is what pulls it; it is not played on device 0
    // itself.
    const Handle mixer = kit.mixer_create(44100, 2, stream_decode | stream_float);
    ASSERT_TRUE(kit.endpoint_init_output(0, EndpointOptions{}, mixer));
    ASSERT_TRUE(kit.endpoint_start(0));
    const Handle tone = constant(kit, 0.25f, 2, 44100);
    ASSERT_TRUE(kit.mixer_add_channel(mixer, tone, 0));
    ASSERT_TRUE(kit.advance(2.0));
    // The mixer runs ahead of what the output took by at most its buffer (0.08 s).
    const double played = kit.channel_bytes_to_seconds(tone, kit.channel_get_position(tone));
    // The output has taken the 2 s that advance() rendered, so the source cannot be behind that.
    // The upper bound comes to 2.125 s: the buffer plus a little more than one period of 0.04 s.
    EXPECT_GE(played, 2.0);
    EXPECT_LE(played, 2.0 + 0.08 + 0.045);
    float levels[2] = {};
    ASSERT_TRUE(kit.endpoint_get_level_ex(0, levels, 0.02));
    EXPECT_NEAR(levels[0], 0.25f, 1e-4);
    EXPECT_NEAR(levels[1], 0.25f, 1e-4);
    EndpointStatus status;
    ASSERT_TRUE(kit.endpoint_get_status(0, status));
    EXPECT_LE(status.underruns, 1u) << "at most the first period, before the mixer filled the buffer";
    // Stopped, it takes nothing more.
    ASSERT_TRUE(kit.endpoint_stop(0));
    const std::int64_t held = kit.channel_get_position(tone);
    ASSERT_TRUE(kit.advance(1.0));
    // The mixer may still top up the buffer after the stop, so up to 0.08 s is allowed. An output
    // that went on taking would move by the whole second.
    EXPECT_LE(kit.channel_get_position(tone) - held, kit.channel_seconds_to_bytes(tone, 0.08));
    ASSERT_TRUE(kit.endpoint_free(0));
    EXPECT_FALSE(kit.endpoint_is_started(0));
}

// On the real-time clock the null output takes its mixer at the rate of the time that passes.
TEST(NullOutputTest, TakesItsMixerInRealTime) {
    ScriptedAudioBackend backend;
    KitOptions o;
    o.backend = &backend;
    AudioKit kit(o);
    const Handle mixer = kit.mixer_create(48000, 2, stream_decode | stream_float);
    EndpointOptions options;
    options.freq = 48000;
    // The backend lists no devices, so the null output is number 0. It is opened at the mixer's
    // 48000 Hz instead of the 44100 Hz it lists.
    ASSERT_TRUE(kit.endpoint_init_output(0, options, mixer));
    const Handle tone = constant(kit, 0.5f, 2, 48000);
    ASSERT_TRUE(kit.mixer_add_channel(mixer, tone, 0));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(kit.endpoint_start(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const double played = kit.channel_bytes_to_seconds(tone, kit.channel_get_position(tone));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(played, elapsed, 0.15) << "the buffer (0.08 s) ahead, a period (0.04 s) behind";
    float levels[2] = {};
    ASSERT_TRUE(kit.endpoint_get_level_ex(0, levels, 0.1));
    EXPECT_NEAR(levels[0], 0.5f, 1e-4);
    ASSERT_TRUE(kit.endpoint_free(0));
    // After freeing there is no buffer left to top up, so the position must hold exactly, unlike
    // after endpoint_stop() in the offline test.
    const std::int64_t held = kit.channel_get_position(tone);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(kit.channel_get_position(tone), held) << "a freed output takes nothing more";
}

TEST_F(EndpointTest, AnOutputPullsItsMixerAtTheDeviceRateWithItsVolume) {
    // Non-stop and with a constant source, so a correct pull holds one known value throughout,
    // whichever moment it comes from.
    Handle m = kit().mixer_create(48000, 2, stream_decode | stream_float | mixer_nonstop);
    ASSERT_TRUE(kit().mixer_add_channel(m, constant(kit(), 0.3f, 2, 48000), 0));
    EndpointOptions o;
    // At 48000 Hz the buffer is 2400 frames and the period 480, the size of each pull below.
    o.buffer_seconds = 0.05;
    o.period_seconds = 0.01;
    ASSERT_TRUE(kit().endpoint_init_output(0, o, m));
    EXPECT_FALSE(kit().endpoint_init_output(0, o, m));
    EXPECT_EQ(AudioKit::last_error(), err_already);
    EXPECT_EQ(kit().channel_get_data(m, nullptr, 100), -1);  // the endpoint pulls it now
    ASSERT_TRUE(kit().endpoint_start(0));
    EXPECT_TRUE(kit().endpoint_is_started(0));
    EndpointStatus st;
    ASSERT_TRUE(kit().endpoint_get_status(0, st));
    EXPECT_EQ(st.freq, 48000);
    // 2400 frames of two float channels: 2400 * 2 * 4 = 19200 bytes.
    EXPECT_EQ(st.buffer_bytes, 2400u * 2 * 4);
    // the ring fills ahead of the device
    ASSERT_TRUE(eventually([&] { return kit().channel_get_position(m) >= 2400 * 8; }));
    std::vector<float> got = pull("out:Speakers", 480, 2);
    EXPECT_FLOAT_EQ(got[0], 0.3f);
    EXPECT_FLOAT_EQ(got[959], 0.3f);
    ASSERT_TRUE(kit().endpoint_set_volume(0, 0.5f));
    // At least 1920 frames mixed before the volume change were still waiting in the ring. This
    // pull takes from them and already reads 0.3 * 0.5 = 0.15, so the volume is applied on the way
    // out and not when the ring is filled.
    got = pull("out:Speakers", 480, 2);
    EXPECT_FLOAT_EQ(got[100], 0.15f);
    float level[2] = {};
    ASSERT_TRUE(kit().endpoint_get_level_ex(0, level, 0.01));
    // The level is measured after the volume: 0.15, not the mixer's 0.3.
    EXPECT_FLOAT_EQ(level[1], 0.15f);
    ASSERT_TRUE(kit().endpoint_set_mute(0, true));
    got = pull("out:Speakers", 480, 2);
    EXPECT_EQ(got[5], 0.0f);
    ASSERT_TRUE(kit().endpoint_stop(0));
    EXPECT_FALSE(kit().endpoint_is_started(0));
    ASSERT_TRUE(kit().endpoint_free(0));
    EXPECT_FALSE(backend_.is_open("out:Speakers"));
    // The same channel refused a read while the endpoint held it; freeing the endpoint gives it
    // back.
    EXPECT_GT(read_frames(kit(), m, 10).frames(), 0);  // free again to be read
}

TEST_F(EndpointTest, AnOutputConvertsAMixerOfAnotherRate) {
    Handle m = kit().mixer_create(44100, 2, stream_decode | stream_float | mixer_nonstop);
    write_wav(folder_->file("t.wav"), sine(1000.0, 3.0), true);
    Handle s = kit().stream_create_file(folder_->file("t.wav"), 0, 0, stream_decode | stream_float);
    // Waits until the stream has decoded data on hand, so that the tone does not start with a gap.
    ASSERT_TRUE(eventually([&] { return kit().channel_get_data(s, nullptr, data_available) > 0; }));
    ASSERT_TRUE(kit().mixer_add_channel(m, s, 0));
    EndpointOptions o;
    ASSERT_TRUE(kit().endpoint_init_output(0, o, m));
    ASSERT_TRUE(kit().endpoint_start(0));
    // a device pulling faster than the kit fills its buffer hears silence now and then: measure the
    // pitch over the periods that came through whole
    int whole = 0;
    int crossings = 0;
    // 100 pulls of 480 frames make 1 s of device time, well inside the 3 s tone.
    for (int i = 0; i < 100; ++i) {
        // The pulls come far faster than the 10 ms of sound each one takes, so this pause leaves
        // the kit some time to refill.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        std::vector<float> got = pull("out:Speakers", 480, 2);
        int zero_run = 0;
        bool gap = false;
        for (int f = 0; f < 480; ++f) {
            // Four exact zeros in a row mark a gap. The tone cannot produce them: at 48 frames a
            // cycle it moves by about 0.065 from one frame to the next near a crossing.
            zero_run = got[f * 2] == 0.0f ? zero_run + 1 : 0;
            gap = gap || zero_run >= 4;
        }
        if (gap) continue;
        ++whole;
        // Sign changes are counted inside one pull and not across its edge, since the pull before
        // may have been dropped. 480 frames therefore give 479 steps, the number used for the time
        // below.
        for (int f = 1; f < 480; ++f) crossings += (got[(f - 1) * 2] < 0.0f) != (got[f * 2] < 0.0f) ? 1 : 0;
    }
    // With too few whole pulls the estimate would rest on little data, so more than half must have
    // come through.
    ASSERT_GT(whole, 50);
    // Two crossings make a cycle. If all 100 pulls are whole, they cover 47900 / 48000 = 0.998 s,
    // and about 1996 crossings give 1000 Hz.
    double frequency = crossings / 2.0 / (whole * 479.0 / 48000.0);
    // Without conversion, 44100 Hz samples taken at 48000 Hz would sound at about 1088 Hz, far
    // outside these 10 Hz.
    EXPECT_NEAR(frequency, 1000.0, 10.0);
}

TEST_F(EndpointTest, AnInputRecordsIntoAPushStreamThatARecorderMixerReads) {
    Handle push = kit().stream_create_push(44100, 2, stream_decode | stream_float);
    // The recorder reads a split of the push stream and not the stream itself. The path is: device
    // block, push stream, split, recorder mixer, sink.
    Handle split = kit().split_create(push, stream_decode | split_own_position, nullptr);
    Handle recorder = kit().mixer_create(44100, 2, stream_decode | stream_float);
    ASSERT_TRUE(kit().mixer_add_channel(recorder, split, stream_autofree | mixchan_limit | mixchan_buffer));
    RecordingSink file;
    ASSERT_NE(kit().sink_attach(recorder, &file, 0), 0u);
    // Atomic because the callback may run on another thread than the test.
    std::atomic<int> blocks{0};
    EndpointOptions o;
    ASSERT_TRUE(kit().endpoint_init_input(1, o, push, [&](const float*, int frames, int chans) {
        blocks += frames * chans > 0 ? 1 : 0;
        return true;
    }));
    ASSERT_TRUE(kit().endpoint_start(1));
    Pcm voice = sine(300.0, 0.5, 44100, 2, 0.4f);
    // 0.5 s are 22050 frames, fed in 50 blocks of 441; the factor 2 turns the frame number into an
    // index of interleaved stereo samples.
    for (std::int64_t f = 0; f < voice.frames(); f += 441) {
        ASSERT_TRUE(backend_.feed("in:Mic", voice.samples.data() + f * 2, 441));
    }
    EXPECT_EQ(blocks.load(), 50);
    std::vector<float> buf(4410 * 2);
    std::int64_t total = 0;
    // Drains the recorder until a read gives nothing. `got` starts at 1 to enter the loop, and the
    // final answer may be 0 or -1, which max() keeps out of the total.
    for (std::int64_t got = 1; got > 0;) {
        got = kit().channel_get_data(recorder, buf.data(), static_cast<std::uint32_t>(buf.size() * 4));
        total += std::max<std::int64_t>(0, got);
    }
    EXPECT_EQ(total, voice.frames() * 8);
    Pcm rec = file.take();
    ASSERT_EQ(rec.frames(), voice.frames());
    // Rate and channel count are the same along the whole path, so the samples must arrive
    // unchanged, without a tolerance.
    EXPECT_EQ(rec.samples, voice.samples);
    float level[2] = {};
    ASSERT_TRUE(kit().endpoint_get_level_ex(1, level, 0.01));
    // The last 10 ms hold three whole cycles of 300 Hz, so the peak comes close to the amplitude
    // of 0.4.
    EXPECT_NEAR(level[0], 0.4f, 0.01f);
}

TEST_F(EndpointTest, AnInputThatCannotBeOpenedIsReportedAndNothingElseStops) {
    Handle tone = constant(kit(), 0.2f, 2, 44100);
    // Affects the next open alone, which is why the same input can be opened at the end of the
    // test.
    backend_.fail_next_open(err_busy);
    EXPECT_FALSE(kit().endpoint_init_input(1, EndpointOptions{}, 0, nullptr));
    EXPECT_EQ(AudioKit::last_error(), err_busy);
    EXPECT_EQ(audio_error_text(err_busy), "the device is busy");
    std::string log = vorna::test::read_text(debug_log_path());
    EXPECT_NE(log.find("Audio: cannot open the input \"Mic\": the device is busy (46)"), std::string::npos);
    EXPECT_FALSE(kit().endpoint_init_input(0, EndpointOptions{}, 0, nullptr));  // an output is no input
    EXPECT_EQ(AudioKit::last_error(), err_device);
    EXPECT_FALSE(kit().endpoint_init_output(1, EndpointOptions{}, 0));
    EXPECT_EQ(AudioKit::last_error(), err_device);
    // The failed open must leave the endpoint as if it had never been opened, so starting it gives
    // err_init.
    EXPECT_FALSE(kit().endpoint_start(1));
    EXPECT_EQ(AudioKit::last_error(), err_init);
    // The kit itself goes on working: a decoding channel made before the failure still delivers
    // its full count.
    EXPECT_EQ(read_frames(kit(), tone, 1000).frames(), 1000);
    // and the device can be opened once it is free
    EXPECT_TRUE(kit().endpoint_init_input(1, EndpointOptions{}, 0, nullptr));
}

TEST_F(EndpointTest, DeviceChangesAreReportedOnceEach) {
    NoticeRecorder notices(kit());
    ASSERT_TRUE(kit().endpoint_init_output(0, EndpointOptions{}, 0));
    ASSERT_TRUE(kit().endpoint_start(0));
    backend_.set_endpoints({endpoint("Speakers", false, false), endpoint("Line", true, false, 44100, 4),
                            endpoint("USB Headset", false, true)});
    kit().poll_devices();
    kit().poll_devices();  // nothing new the second time
    EXPECT_EQ(notices.take(), (std::vector<std::pair<std::uint32_t, int>>{
                                  {notice_enabled, 2}, {notice_disabled, 1}, {notice_default_output, 2}}));
    // The endpoint was started above, so losing its stream counts as a failure. It too is reported
    // by the first poll and not again by the second.
    backend_.fail_stream("out:Speakers");
    kit().poll_devices();
    kit().poll_devices();
    EXPECT_EQ(notices.take(), (std::vector<std::pair<std::uint32_t, int>>{{notice_failed, 0}}));
    kit().set_device_notify(nullptr);
}

TEST_F(EndpointTest, ADeviceThatFailsWhilePlayingIsLoggedAndEverythingElsePlaysOn) {
    // One way for the Headphones to fail while they play, with the notices and the log line it
    // must cause. The notices are compared as a list, so their order matters too.
    struct Case {
        const char* what;
        std::function<void(ScriptedAudioBackend&)> fail;
        int speakers_after;  // the number the other output has afterwards
        std::vector<std::pair<std::uint32_t, int>> notices;
        const char* log_line;
    };
    const Case cases[] = {
        {"its stream stops",
         [](ScriptedAudioBackend& b) { b.fail_stream("out:Headphones"); },
         0,
         {{notice_failed, 1}},
         "Audio: lost the output \"Headphones\": not playing (24) - the sound system stopped its stream"},
        // the other output moves to the number of the one that went
        {"it is unplugged as another device is plugged in before the rest",
         [](ScriptedAudioBackend& b) {
             // The new list numbers USB Headset 0, Speakers 1 and Mic 2. The Headphones were 1 and
             // are gone, so the disabled and failed notices carry the old 1, while the enabled
             // notice carries the new 0.
             b.set_endpoints({endpoint("USB Headset", false, false), endpoint("Speakers", false, true),
                              endpoint("Mic", true, true, 44100)});
         },
         1,
         {{notice_enabled, 0}, {notice_disabled, 1}, {notice_failed, 1}},
         "Audio: lost the output \"Headphones\": illegal device number (23) - the device is no longer "
         "listed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend_.set_endpoints({endpoint("Speakers", false, true), endpoint("Headphones", false, false),
                                endpoint("Mic", true, true, 44100)});
        KitOptions ko;
        ko.null_clock = NullClock::offline;
        ko.backend = &backend_;
        // Each case gets a kit that starts from the three devices just listed, so numbers changed
        // by the case before do not carry over.
        kit_ = std::make_unique<AudioKit>(ko);
        NoticeRecorder notices(kit());
        Handle master = kit().mixer_create(44100, 2, stream_float | mixer_nonstop);  // on device 0
        ASSERT_TRUE(kit().mixer_add_channel(master, constant(kit(), 0.1f, 2, 44100), 0));
        ASSERT_TRUE(kit().channel_play(master, false));
        Handle outputs[2] = {};
        for (int i = 0; i < 2; ++i) {
            // The two outputs get different values, 0.3 on the Speakers and 0.2 on the Headphones,
            // so what a pull hears also tells whose mixer it came from.
            outputs[i] = kit().mixer_create(48000, 2, stream_decode | stream_float | mixer_nonstop);
            ASSERT_TRUE(
                kit().mixer_add_channel(outputs[i], constant(kit(), i == 0 ? 0.3f : 0.2f, 2, 48000), 0));
            ASSERT_TRUE(kit().endpoint_init_output(i, EndpointOptions{}, outputs[i]));
            ASSERT_TRUE(kit().endpoint_start(i));
        }
        Handle push = kit().stream_create_push(44100, 2, stream_decode | stream_float);
        ASSERT_TRUE(kit().endpoint_init_input(2, EndpointOptions{}, push, nullptr));
        ASSERT_TRUE(kit().endpoint_start(2));
        // a whole period of the value, once the ring has filled
        auto hears = [&](const std::string& id, float value) {
            // Pulls made before the ring has filled contain silence. They are thrown away and
            // tried again until all 960 samples have the value or the wait runs out.
            return eventually([&] {
                std::vector<float> got = pull(id, 480, 2);
                return std::all_of(got.begin(), got.end(), [&](float v) { return v == value; });
            });
        };
        ASSERT_TRUE(hears("out:Headphones", 0.2f));

        c.fail(backend_);
        kit().poll_devices();
        kit().poll_devices();  // reported once
        EXPECT_EQ(notices.take(), c.notices);
        std::string log = vorna::test::read_text(debug_log_path());
        EXPECT_NE(log.find(c.log_line), std::string::npos) << log;
        // The first and the last place found are the same, so the line is there exactly once,
        // although the devices were polled twice.
        EXPECT_EQ(log.find(c.log_line), log.rfind(c.log_line));

        // the other output, the input and device 0 go on
        EXPECT_TRUE(kit().endpoint_is_started(c.speakers_after));
        EXPECT_TRUE(hears("out:Speakers", 0.3f));
        float level[2] = {};
        ASSERT_TRUE(kit().endpoint_get_level_ex(c.speakers_after, level, 0.01));
        EXPECT_FLOAT_EQ(level[0], 0.3f);
        const Pcm voice = sine(300.0, 0.1, 44100, 2, 0.4f);
        ASSERT_TRUE(backend_.feed("in:Mic", voice.samples.data(), static_cast<int>(voice.frames())));
        // 0.1 s are 4410 frames, so 35280 bytes must be waiting in the push stream, which nobody
        // has read so far.
        EXPECT_EQ(kit().channel_get_data(push, nullptr, data_available), voice.frames() * 8);
        const std::int64_t before = kit().channel_get_position(master);
        ASSERT_TRUE(kit().advance(0.5));
        // On the offline clock the 0.5 s are exactly 22050 frames, so no tolerance is needed.
        EXPECT_EQ(kit().channel_get_position(master) - before, 22050 * 8);
        ASSERT_TRUE(kit().channel_get_level_ex(master, level, 0.02));
        EXPECT_FLOAT_EQ(level[1], 0.1f);

        kit().set_device_notify(nullptr);
        // Closes the output that still plays as well as the one that failed; the backend is asked
        // about both.
        ASSERT_TRUE(kit().free_devices());
        EXPECT_FALSE(backend_.is_open("out:Speakers"));
        EXPECT_FALSE(backend_.is_open("out:Headphones"));
        // The kit ends here, so the next round's set_endpoints() does not look like a device
        // change to a running kit.
        kit_.reset();
    }
}

// ---- an optional run on a real sound server -------------------------------------------------------

TEST(PortAudioTest, AMixerPlaysOnAPulseAudioNullSink) {
    // Must come before the kit: PortAudio finds the server through the environment this object
    // sets. Being declared first, it is also destroyed last, so the server outlives the kit that
    // plays on it.
    PulseNullSink pulse;
    if (!pulse.ready()) GTEST_SKIP() << "no PulseAudio server could be started";
    AudioKit kit;
    const int found = pulse_output_endpoint(kit);
    if (found < 0) GTEST_SKIP() << "PortAudio sees no PulseAudio output";
    Handle m = kit.mixer_create(44100, 2, stream_decode | stream_float | mixer_nonstop);
    ASSERT_TRUE(
        kit.mixer_add_channel(m, kit.stream_create_silent(44100, 2, stream_decode | stream_float, 0), 0));
    EndpointOptions o;
    o.freq = 44100;
    o.chans = 2;
    o.buffer_seconds = 0.1;
    o.period_seconds = 0.02;
    // Whether this machine's sound system accepts the format is outside the kit's control, so a
    // refusal skips the test instead of failing it.
    if (!kit.endpoint_init_output(found, o, m)) GTEST_SKIP() << "the output cannot be opened";
    ASSERT_TRUE(kit.endpoint_start(found));
    // the server takes little data at first, then runs in real time
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    std::int64_t a = kit.channel_get_position(m);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // The difference over one second is measured, so whatever the server took at the start does
    // not count. The wide 0.25 s leaves room for data taken in blocks and for a late wake-up.
    double second = kit.channel_bytes_to_seconds(m, kit.channel_get_position(m) - a);
    EXPECT_NEAR(second, 1.0, 0.25);
    EXPECT_TRUE(kit.endpoint_free(found));
}

}  // namespace
}  // namespace vorna::audio::test
