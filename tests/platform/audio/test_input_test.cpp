// The kit's test input: the signal texts, the device listed after the sound system's, its sound
// captured into a push stream as a device's would be (generated parts, a file, driven block by block
// or on its own clock).
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "platform/audio/audio_kit.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/audio/test_input.h"
#include "support/test_support.h"

namespace vorna::audio::test {
namespace {

// Turns signal texts into options and plays them through a TestInputBackend, which wraps a
// scripted backend and adds one more device to its list. The device tests build the input, then a
// kit on top of it, and let capture() start the device into a push stream from which they read the
// sound back. Blocks come through deliver() when real_time is off, and otherwise on the input's
// own clock.
TEST(TestSignalText, ReadsPartsFilesAndRefusesTheRest) {
    std::string why;
    // Both the semicolon and the comma part the pieces. A tone takes frequency, seconds and
    // amplitude, and the closing "once" turns the loop off.
    auto parts = parse_test_signal("silence 2; tone 440 3 0.8, silence 4 once", &why);
    ASSERT_TRUE(parts) << why;
    ASSERT_EQ(parts->parts.size(), 3u);
    EXPECT_DOUBLE_EQ(parts->parts[0].seconds, 2.0);
    EXPECT_DOUBLE_EQ(parts->parts[0].frequency, 0.0);
    EXPECT_DOUBLE_EQ(parts->parts[1].frequency, 440.0);
    EXPECT_FLOAT_EQ(parts->parts[1].amplitude, 0.8f);
    EXPECT_FALSE(parts->loop);
    auto file = parse_test_signal("file /tmp/take one.wav");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->file, "/tmp/take one.wav");
    EXPECT_TRUE(file->loop);
    // Refused here are, among others, a tone without its seconds, an amplitude of 7, a second
    // number after silence and a file without a name.
    for (const char* bad :
         {"", "noise 3", "tone 440", "silence -1", "tone 440 2 7", "silence 2 3", "file "}) {
        EXPECT_FALSE(parse_test_signal(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

// The scripted backend offers two devices, so the test input comes third, at index 2. The inputs
// are locals of the tests and hold a pointer to inner_, which outlives them.
class TestInputTest : public vorna::test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        inner_.set_endpoints({endpoint("Speakers", false, true), endpoint("Desk Mic", true, true)});
    }
    // The test input opened on a kit and captured into a push stream.
    Handle capture(AudioKit& kit, TestInputBackend& input) {
        // These are EXPECT checks because ASSERT needs a function that returns void, so capture()
        // goes on after a failure.
        EXPECT_EQ(kit.endpoint_count(), 4)
            << "the sound system's two devices, the test input and the kit's null output";
        DeviceInfo info;
        EXPECT_TRUE(kit.endpoint_get_info(2, info));
        EXPECT_EQ(info.name, "Vorna test input");
        EXPECT_TRUE(info.flags & device_input);
        // The push stream takes its rate and channels from the input, so the two formats agree. As
        // a decoding stream it is read by the test itself.
        const Handle push = kit.stream_create_push(input.description().rate, input.description().channels,
                                                   stream_decode | stream_float);
        EXPECT_TRUE(kit.endpoint_init_input(2, EndpointOptions{}, push, {}));
        EXPECT_TRUE(kit.endpoint_start(2));
        return push;
    }
    ScriptedAudioBackend inner_;
};

TEST_F(TestInputTest, GeneratedPartsArriveBlockByBlockWhenDelivered) {
    TestInputOptions o = *parse_test_signal("silence 0.5; tone 1000 0.5 0.8 once");
    o.real_time = false;
    // Declared before the kit, which is given a pointer to it and is therefore destroyed first.
    TestInputBackend input(&inner_, o);
    KitOptions ko;
    ko.null_clock = NullClock::offline;
    ko.backend = &input;
    AudioKit kit(ko);
    const Handle push = capture(kit, input);
    EXPECT_TRUE(input.deliver(44100));  // the whole signal and half a second of silence after it
    const Pcm got = read_frames(kit, push, 44100);
    ASSERT_EQ(got.frames(), 44100);
    // Silence fills frames 0 to 22049 and the tone 22050 to 44099, half a second each at 44100 Hz.
    EXPECT_LT(peak(got, 0, 22050), 0.001f);
    EXPECT_NEAR(peak(got, 22050, 44100), 0.8f, 0.01f);
    EXPECT_NEAR(zero_cross_frequency(got, 22050, 44100), 1000.0, 5.0);
    EXPECT_TRUE(input.deliver(4410));
    EXPECT_LT(peak(read_frames(kit, push, 4410), 0, 4410), 0.001f) << "played once, then silence";
    // The silence after the end of the signal counts as delivered too.
    EXPECT_EQ(input.delivered_frames(), 44100 + 4410);
}

TEST_F(TestInputTest, AFileFeedsTheInputOnItsOwnClock) {
    write_wav(folder_->file("voice.wav"), sine(300.0, 1.0, 44100, 1, 0.6f));
    TestInputOptions o = *parse_test_signal("file " + folder_->file("voice.wav"));
    TestInputBackend input(&inner_, o);
    ASSERT_TRUE(input.signal_ready());
    EXPECT_EQ(input.description().channels, 1);
    KitOptions ko;
    ko.null_clock = NullClock::offline;
    ko.backend = &input;
    AudioKit kit(ko);
    const Handle push = capture(kit, input);
    // Waits for 8820 frames but reads only 4410 of them, so the read does not hang on the timing
    // of the last block. They hold about 30 periods of 300 Hz at 44100 Hz.
    ASSERT_TRUE(eventually([&] { return input.delivered_frames() >= 8820; }, 5000));
    const Pcm got = read_frames(kit, push, 4410);
    EXPECT_NEAR(zero_cross_frequency(got, 0, got.frames()), 300.0, 5.0);
    EXPECT_FALSE(input.deliver(0));

    // An unreadable file does not stop the construction: it shows in signal_ready() and in the
    // log.
    TestInputBackend missing(&inner_, *parse_test_signal("file " + folder_->file("none.wav")));
    EXPECT_FALSE(missing.signal_ready());
    EXPECT_TRUE(vorna::test::log_mentions("Audio: the test input cannot read"));
}

}  // namespace
}  // namespace vorna::audio::test
