// Push, procedure, silent, split and tempo streams, BPM detection, looping, DSPs and sinks.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_support.h"
#include "platform/audio/audio_kit.h"
#include "support/test_support.h"

namespace vorna::audio::test {
namespace {

// Each test has its own kit on the offline clock, made in the constructor. Nothing plays by
// itself: the tests pull data from decode streams, and what they read decides how far syncs, DSPs
// and sinks have come.
class StreamTest : public vorna::test::AppFolderFixture {
protected:
    StreamTest() {
        KitOptions o;
        o.null_clock = NullClock::offline;
        kit_ = std::make_unique<AudioKit>(o);
    }
    AudioKit& kit() { return *kit_; }
    std::unique_ptr<AudioKit> kit_;
};

TEST_F(StreamTest, APushStreamGivesWhatWasPutInUpToItsLimitAndEndsWhenToldSo) {
    // Without stream_float the samples are 16-bit, so a stereo frame takes 4 bytes; the byte
    // counts below are frames times 4.
    Handle p = kit().stream_create_push(44100, 2, stream_decode);  // 16-bit data in
    std::vector<std::int16_t> in(1000 * 2);
    // The largest value is 1999 * 10 = 19,990, which fits 16 bits, so each sample is distinct and
    // none wraps.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::int16_t>(i * 10);
    EXPECT_EQ(kit().stream_put_data(p, in.data(), static_cast<std::uint32_t>(in.size() * 2)), 1000 * 4);
    ASSERT_TRUE(kit().channel_set_attribute(p, Attribute::push_limit, 1500 * 4));
    // 4,000 bytes are held and 4,000 more would make 8,000, above the limit of 6,000. The put is
    // refused as a whole: the next check still finds 4,000 bytes, not 6,000.
    EXPECT_EQ(kit().stream_put_data(p, in.data(), static_cast<std::uint32_t>(in.size() * 2)), -1);
    EXPECT_EQ(AudioKit::last_error(), err_memory);
    // With data_available the call only tells how much is buffered; it takes nothing, so a null
    // buffer will do.
    EXPECT_EQ(kit().channel_get_data(p, nullptr, data_available), 1000 * 4);
    std::vector<std::int16_t> out(600 * 2);
    EXPECT_EQ(kit().channel_get_data(p, out.data(), static_cast<std::uint32_t>(out.size() * 2)), 600 * 4);
    EXPECT_EQ(out[123], in[123]);
    // nothing buffered yet no end: a read gives 0, the stream goes on
    kit().channel_get_data(p, out.data(), static_cast<std::uint32_t>(out.size() * 2));
    // Of the 4,000 bytes the first read took 2,400 and the second the other 1,600, so the buffer
    // is empty here.
    EXPECT_EQ(kit().channel_get_data(p, out.data(), 100), 0);
    // push_end is a flag put into the byte count. It is not part of the result, which is the 40
    // bytes taken.
    EXPECT_EQ(kit().stream_put_data(p, in.data(), 40 | push_end), 40);
    EXPECT_EQ(kit().channel_get_data(p, out.data(), static_cast<std::uint32_t>(out.size() * 2)), 40);
    // Only after the last 40 bytes are read does the end show, as -1 and err_ended instead of the
    // 0 of a stream that merely waits.
    EXPECT_EQ(kit().channel_get_data(p, out.data(), 100), -1);
    EXPECT_EQ(AudioKit::last_error(), err_ended);
    // setting the position empties it and takes data again
    ASSERT_TRUE(kit().channel_set_position(p, 0));
    EXPECT_EQ(kit().stream_put_data(p, in.data(), 400), 400);
    EXPECT_EQ(kit().channel_get_data(p, out.data(), 1000), 400);
    EXPECT_EQ(kit().stream_put_data(kit().stream_create_silent(44100, 2, stream_decode, 1), in.data(), 4),
              -1);
    EXPECT_EQ(AudioKit::last_error(), err_not_available);
}

TEST_F(StreamTest, SplitStreamsReadTheirChannelsOfOneSource) {
    Handle input = kit().stream_create_push(48000, 4, stream_decode | stream_float);
    // A list of source channels ends with -1, and its length sets the channels of the split: {2,
    // 3, -1} makes a stereo stream, {0, -1} a mono one.
    const int pair2[] = {2, 3, -1};
    const int first[] = {0, -1};
    Handle a = kit().split_create(input, stream_decode | split_own_position, pair2);
    Handle b = kit().split_create(input, stream_decode | split_own_position, first);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(kit().split_get_splits(input), (std::vector<Handle>{a, b}));
    std::vector<float> frames(480 * 4);
    // Each sample tells its channel and its frame: channel 2 at frame 100 is 0.3 + 0.001 = 0.301.
    // The frame part stays below 0.005, so channels 0.1 apart cannot be confused.
    for (int f = 0; f < 480; ++f)
        for (int c = 0; c < 4; ++c) frames[f * 4 + c] = static_cast<float>(c + 1) / 10.0f + f * 1e-5f;
    ASSERT_GT(kit().stream_put_data(input, frames.data(), static_cast<std::uint32_t>(frames.size() * 4)), 0);
    Pcm pa = read_frames(kit(), a, 480);
    // The first split has already drawn these 480 frames from the source; the second must still
    // get the same ones, not the frames after them.
    Pcm pb = read_frames(kit(), b, 480);
    ASSERT_EQ(pa.chans, 2);
    ASSERT_EQ(pb.chans, 1);
    ASSERT_EQ(pa.frames(), 480);
    ASSERT_EQ(pb.frames(), 480);
    EXPECT_FLOAT_EQ(pa.at(100, 0), 0.3f + 100e-5f);
    EXPECT_FLOAT_EQ(pa.at(100, 1), 0.4f + 100e-5f);
    EXPECT_FLOAT_EQ(pb.at(479, 0), 0.1f + 479e-5f);
    // a reset split skips what is buffered; the other still gets it
    ASSERT_GT(kit().stream_put_data(input, frames.data(), static_cast<std::uint32_t>(frames.size() * 4)), 0);
    EXPECT_EQ(read_frames(kit(), a, 480).frames(), 480);
    ASSERT_TRUE(kit().split_reset(b));
    // Reading the first split left 480 frames waiting for this one. The reset dropped them and the
    // source holds no more, hence 0 frames.
    EXPECT_EQ(read_frames(kit(), b, 480).frames(), 0);
    ASSERT_TRUE(kit().channel_free(b));
    EXPECT_EQ(kit().split_get_splits(input), (std::vector<Handle>{a}));
    // the source gone, its splits end
    ASSERT_TRUE(kit().channel_free(input));
    float buf[8];
    // data_float is a flag added to the byte count, here 32 for eight floats.
    EXPECT_EQ(kit().channel_get_data(a, buf, sizeof(buf) | data_float), -1);
    EXPECT_EQ(AudioKit::last_error(), err_ended);
}

TEST_F(StreamTest, AProcedureStreamAndASilentStreamGiveTheirData) {
    int calls = 0;
    Handle p = kit().stream_create_proc(8000, 1, stream_decode | stream_float,
                                        [&](Handle, void* b, std::uint32_t bytes) -> std::uint32_t {
                                            auto* f = static_cast<float*>(b);
                                            for (std::uint32_t i = 0; i < bytes / 4; ++i) f[i] = 0.5f;
                                            // The third call fills the whole buffer but declares
                                            // only half of it, together with the end. The
                                            // procedure must not be called again after that, so
                                            // calls stays at 3.
                                            return ++calls == 3 ? (bytes / 2) | proc_end : bytes;
                                        });
    Pcm got = read_all(kit(), p);
    EXPECT_EQ(calls, 3);
    // The number of frames depends on how much the kit asks for at a time, so only their presence
    // is checked.
    EXPECT_GT(got.frames(), 0);
    EXPECT_EQ(peak(got, 0, got.frames()), 0.5f);
    Handle picture = kit().stream_create_silent(44100, 1, stream_decode | stream_float, 2.5);
    // 2.5 seconds are 110,250 frames, or 441,000 bytes of mono float.
    EXPECT_EQ(kit().channel_get_length(picture), static_cast<std::int64_t>(2.5 * 44100) * 4);
    Pcm quiet = read_all(kit(), picture);
    EXPECT_EQ(quiet.frames(), static_cast<std::int64_t>(2.5 * 44100));
    EXPECT_EQ(peak(quiet, 0, quiet.frames()), 0.0f);
    // A length of 0 seconds means no end: the length is then reported as -1, and more than two
    // seconds can be read.
    Handle endless = kit().stream_create_silent(44100, 1, stream_decode | stream_float, 0);
    EXPECT_EQ(kit().channel_get_length(endless), -1);
    EXPECT_EQ(read_frames(kit(), endless, 100000).frames(), 100000);
}

TEST_F(StreamTest, ALoopingStreamStartsAgainAndReportsEachEnd) {
    write_wav(folder_->file("short.wav"), ramp(1000, 44100, 1), true);
    Handle s = kit().stream_create_file(folder_->file("short.wav"), 0, 0, stream_decode | stream_float);
    std::atomic<int> ends{0};
    kit().channel_set_sync(
        s, sync_end | sync_mixtime, 0, [&](SyncHandle, Handle, std::uint32_t, std::uintptr_t) { ++ends; }, 0);
    // The second argument holds the new flags and the third the mask of those to change. The
    // result is the flags afterwards.
    EXPECT_EQ(kit().channel_flags(s, stream_loop, stream_loop) & stream_loop, stream_loop);
    // 3,500 frames of a 1,000-frame file are three whole passes and half of a fourth, so the end
    // is met three times.
    Pcm out = read_frames(kit(), s, 3500);
    ASSERT_EQ(out.frames(), 3500);
    EXPECT_EQ(ends.load(), 3);
    // Frame 2,999 is the last of the third pass and frame 3,000 the first of the fourth: the ramp
    // falls from 0.999 to 0 with no gap or repeated sample between.
    EXPECT_NEAR(out.at(2999, 0), 999.0f / 1000, 1e-6);
    EXPECT_NEAR(out.at(3000, 0), 0.0f, 1e-6);
    kit().channel_flags(s, 0, stream_loop);
    // The stream stands at frame 500 of its fourth pass, so without the loop 500 frames remain.
    EXPECT_EQ(read_all(kit(), s).frames(), 500);
}

TEST_F(StreamTest, ATempoStreamPlaysFasterAtThePitchOfTheSource) {
    write_wav(folder_->file("tone.wav"), sine(440.0, 4.0, 44100, 2, 0.5f), true);
    Handle src = kit().stream_create_file(folder_->file("tone.wav"), 0, 0, stream_decode | stream_float);
    // tempo_free_source ties the source to the tempo stream: freeing the tempo stream at the end
    // of the test frees the source too.
    Handle t = kit().tempo_create(src, stream_decode | tempo_free_source);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(kit().tempo_get_source(t), src);
    EXPECT_FALSE(
        kit().mixer_add_channel(kit().mixer_create(44100, 2, stream_decode), src, 0));  // it is taken
    ASSERT_TRUE(kit().channel_set_attribute(t, Attribute::tempo, 25.0f));
    // The length stays that of the source, whatever the tempo: 4 seconds of 44,100 frames, each 8
    // bytes of stereo float.
    EXPECT_EQ(kit().channel_get_length(t), 4 * 44100 * 8);
    Pcm out = read_all(kit(), t);
    // 25 percent faster turns 4 seconds into 4 / 1.25 = 3.2, or 141,120 frames.
    EXPECT_NEAR(static_cast<double>(out.frames()), 3.2 * 44100, 0.05 * 44100);
    // Merely playing the samples faster would raise the tone to 550 Hz. Half a second at each end
    // is left out of the measurement.
    EXPECT_NEAR(zero_cross_frequency(out, 22050, out.frames() - 22050), 440.0, 5.0);
    ChannelInfo info;
    ASSERT_TRUE(kit().channel_get_info(t, info));
    EXPECT_EQ(info.filename, folder_->file("tone.wav"));
    ASSERT_TRUE(kit().channel_free(t));
    kit().flush_syncs();
    EXPECT_EQ(kit().channel_get_device(src), -1);  // freed with it
}

TEST_F(StreamTest, ATempoStreamGivesItsSourceBackOrEndsWithIt) {
    write_wav(folder_->file("tone.wav"), sine(440.0, 1.0), true);
    Handle src = kit().stream_create_file(folder_->file("tone.wav"), 0, 0, stream_decode | stream_float);
    Handle t = kit().tempo_create(src, stream_decode);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(kit().channel_get_data(src, nullptr, 64), -1);  // the tempo stream reads it
    read_frames(kit(), t, 1000);
    ASSERT_TRUE(kit().channel_free(t));
    kit().flush_syncs();
    // the tempo stream read ahead of what it played; once it is gone the source is the caller's again
    ASSERT_TRUE(eventually([&] { return kit().channel_set_position(src, 0); }));
    EXPECT_EQ(read_frames(kit(), src, 100).frames(), 100);
    Handle again = kit().tempo_create(src, stream_decode);
    ASSERT_NE(again, 0u);
    // The tie also works the other way: a tempo stream cannot outlive its source, even when it was
    // made without tempo_free_source.
    ASSERT_TRUE(kit().channel_free(src));
    kit().flush_syncs();
    EXPECT_EQ(kit().channel_get_device(again), -1);
}

TEST_F(StreamTest, BpmDetectionFindsTheTempoOfAClickTrack) {
    write_wav(folder_->file("clicks.wav"), click_track(120.0, 20.0));
    Handle s = kit().stream_create_file(folder_->file("clicks.wav"), 0, 0, stream_decode | stream_float);
    // Only the part from 2 to 18 seconds is examined. At 120 beats a minute the clicks are half a
    // second apart, which gives 32 of them.
    float bpm = kit().bpm_detect(s, 2.0, 18.0);
    EXPECT_NEAR(bpm, 120.0f, 1.0f);
    EXPECT_EQ(kit().channel_get_position(s), 0);  // the channel itself did not move
    EXPECT_NEAR(kit().bpm_detect_file(folder_->file("clicks.wav"), 0.0, 20.0), 120.0f, 1.0f);
    // Detection needs a file to read apart from the channel. A push stream has none, so the result
    // is negative.
    EXPECT_LT(kit().bpm_detect(kit().stream_create_push(44100, 2, stream_decode), 0, 10), 0.0f);
    EXPECT_EQ(AudioKit::last_error(), err_not_file);
}

TEST_F(StreamTest, DspsChangeTheDataInPriorityOrderAndMayRemoveThemselves) {
    Handle s = kit().stream_create_silent(44100, 1, stream_decode | stream_float, 0);
    std::vector<int> order;
    int calls = 0;
    // Priority 10 runs before priority 5, so silence becomes (0 + 0.25) * 2 = 0.5. In the reverse
    // order it would be 0 * 2 + 0.25 = 0.25.
    kit().channel_set_dsp(
        s,
        [&](DspHandle, Handle, float* data, int frames, int) {
            order.push_back(1);
            for (int i = 0; i < frames; ++i) data[i] += 0.25f;
            return true;
        },
        10);
    kit().channel_set_dsp(
        s,
        [&](DspHandle, Handle, float* data, int frames, int) {
            order.push_back(2);
            for (int i = 0; i < frames; ++i) data[i] *= 2.0f;
            // Returning false removes the DSP. The first call gives 1 < 2 and keeps it; the second
            // gives 2 < 2 and takes it off.
            return ++calls < 2;
        },
        5);
    Pcm first = read_frames(kit(), s, 100);
    EXPECT_FLOAT_EQ(first.at(0, 0), 0.5f);
    read_frames(kit(), s, 100);
    Pcm third = read_frames(kit(), s, 100);
    EXPECT_FLOAT_EQ(third.at(0, 0), 0.25f);  // the second DSP removed itself
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1}));
    // The volume acts on the silence, and the remaining DSP then adds its 0.25. Applied after the
    // DSP it would give 0.75.
    ASSERT_TRUE(kit().channel_set_attribute(s, Attribute::volume_dsp, 3.0f));
    EXPECT_FLOAT_EQ(read_frames(kit(), s, 10).at(0, 0), 0.25f);  // the volume DSP runs before the others
}

TEST_F(StreamTest, ASinkGetsTheBlocksWhileRunningAndIsClosedWhenDetached) {
    Handle s = kit().stream_create_silent(44100, 2, stream_decode | stream_float, 0);
    // The kit gets a plain pointer, so a sink must live as long as it is attached. None of the
    // three here is attached any more when the test returns.
    RecordingSink sink;
    SinkHandle h = kit().sink_attach(s, &sink, sink_start_paused);
    ASSERT_NE(h, 0u);
    // Attaching opens the sink at once, even when it starts paused.
    EXPECT_EQ(sink.opens.load(), 1);
    EXPECT_EQ(kit().sink_is_active(h), sink_paused);
    read_frames(kit(), s, 1000);
    EXPECT_EQ(sink.frames(), 0);
    ASSERT_TRUE(kit().sink_set_paused(h, false));
    EXPECT_EQ(kit().sink_is_active(h), sink_running);
    read_frames(kit(), s, 1000);
    EXPECT_EQ(sink.frames(), 1000);
    // 1,000 stereo float frames are 8,000 bytes; the frames read during the pause are not counted.
    EXPECT_EQ(kit().sink_get_count(h), 1000 * 2 * 4);
    EXPECT_EQ(kit().sink_get_channel(h), s);
    EXPECT_EQ(kit().channel_sink_count(s), 1);
    EXPECT_TRUE(kit().sink_detach(h));
    EXPECT_EQ(sink.closes.load(), 1);
    EXPECT_EQ(kit().sink_is_active(h), sink_none);
    EXPECT_FALSE(kit().sink_detach(h));
    // a sink that fails stops being fed; the channel goes on
    RecordingSink broken;
    broken.fail_writes = true;
    SinkHandle b = kit().sink_attach(s, &broken, 0);
    EXPECT_EQ(read_frames(kit(), s, 500).frames(), 500);
    EXPECT_EQ(kit().sink_is_active(b), sink_none);
    // a sink that cannot open is not attached
    RecordingSink refusing;
    refusing.fail_open = true;
    EXPECT_EQ(kit().sink_attach(s, &refusing, 0), 0u);
    EXPECT_EQ(AudioKit::last_error(), err_create);
}

TEST_F(StreamTest, AttributesAreCheckedAndReadBack) {
    Handle s = kit().stream_create_silent(44100, 2, stream_decode | stream_float, 1);
    float v = 0;
    ASSERT_TRUE(kit().channel_get_attribute(s, Attribute::volume, v));
    EXPECT_EQ(v, 1.0f);
    EXPECT_FALSE(kit().channel_set_attribute(s, Attribute::volume, -0.5f));
    EXPECT_EQ(AudioKit::last_error(), err_illegal_parameter);
    EXPECT_FALSE(kit().channel_set_attribute(s, Attribute::tempo, 10.0f));
    EXPECT_EQ(AudioKit::last_error(), err_illegal_type);
    ASSERT_TRUE(kit().channel_set_attribute(s, Attribute::frequency, 0.0f));  // back to the original rate
    ASSERT_TRUE(kit().channel_get_attribute(s, Attribute::frequency, v));
    EXPECT_EQ(v, 44100.0f);
    // A pan out of range is brought to the nearest limit, unlike a negative volume, which is
    // refused.
    ASSERT_TRUE(kit().channel_set_attribute(s, Attribute::pan, 3.0f));
    ASSERT_TRUE(kit().channel_get_attribute(s, Attribute::pan, v));
    EXPECT_EQ(v, 1.0f);
    write_wav(folder_->file("b.wav"), sine(440, 1.0));
    Handle f = kit().stream_create_file(folder_->file("b.wav"), 0, 0, stream_decode | stream_float);
    ASSERT_TRUE(kit().channel_get_attribute(f, Attribute::bitrate, v));
    // The bit rate is in kbit/s: 44,100 frames of 2 channels at 16 bits are 1,411.2.
    EXPECT_NEAR(v, 1411.2f, 0.1f);
}

TEST_F(StreamTest, SetsAndSlidesAreRefusedWithTheErrorOfWhatTheChannelLacks) {
    const Handle push = kit().stream_create_push(44100, 2, stream_decode | stream_float);
    const Handle silent = kit().stream_create_silent(44100, 2, stream_decode | stream_float, 1);
    const Handle freed = kit().stream_create_silent(44100, 2, stream_decode | stream_float, 1);
    ASSERT_TRUE(kit().channel_free(freed));
    struct Case {
        Handle channel;
        Attribute attribute;
        float value;
        std::uint32_t ms;  // 0: a set
        int error;         // err_ok: done
    };
    // The push limit can be set on a push stream but not slid, and not set on another kind at all.
    // Volume and frequency are known to the silent stream, so there it is the value that is
    // refused, in a set and in a slide alike. A freed handle gives err_handle.
    const Case cases[] = {
        {push, Attribute::push_limit, 4000, 0, err_ok},
        {silent, Attribute::push_limit, 4000, 0, err_illegal_type},
        {push, Attribute::push_limit, 4000, 100, err_illegal_type},
        {silent, Attribute::buffer, 1, 100, err_illegal_type},
        {silent, Attribute::resample_quality, 1, 100, err_illegal_type},
        {silent, Attribute::tempo, 10, 100, err_illegal_type},
        {silent, Attribute::bitrate, 1, 0, err_illegal_type},
        {silent, Attribute::volume, -1, 100, err_illegal_parameter},
        {silent, Attribute::frequency, 50, 100, err_illegal_parameter},
        {silent, Attribute::frequency, 50, 0, err_illegal_parameter},
        {silent, Attribute::volume, 0.5f, 100, err_ok},
        {freed, Attribute::volume, 0.5f, 100, err_handle},
    };
    for (const Case& c : cases) {
        const bool done = c.ms ? kit().channel_slide_attribute(c.channel, c.attribute, c.value, c.ms)
                               : kit().channel_set_attribute(c.channel, c.attribute, c.value);
        EXPECT_EQ(done, c.error == err_ok) << static_cast<int>(c.attribute) << " in " << c.ms << " ms";
        // The error is checked after successes too: a call that works must leave err_ok, not the
        // error of the row before.
        EXPECT_EQ(AudioKit::last_error(), c.error)
            << static_cast<int>(c.attribute) << " in " << c.ms << " ms";
    }
    // Nothing has been read from the stream since its slide began, so the slide is still under
    // way.
    EXPECT_TRUE(kit().channel_is_sliding(silent, Attribute::volume));
    float v = 0;
    EXPECT_FALSE(kit().channel_get_attribute(silent, Attribute::push_limit, v));
    EXPECT_EQ(AudioKit::last_error(), err_illegal_type);
}

TEST_F(StreamTest, ANewStreamOrMixerOfAWrongFormatNamesWhatIsWrong) {
    struct Case {
        int freq, chans, error;
    };
    // The rows lie at the edges: 9 channels is one too many, 999 Hz one too low, and 1,000 Hz with
    // 8 channels still works. With 500 Hz and 0 channels both are wrong, and the channel count is
    // the one reported.
    const Case cases[] = {
        {44100, 0, err_format},  {44100, 9, err_format},     {500, 0, err_format},
        {999, 2, err_frequency}, {768001, 1, err_frequency}, {1000, 8, err_ok},
    };
    for (const Case& c : cases) {
        const Handle made[] = {kit().stream_create_push(c.freq, c.chans, stream_decode),
                               kit().stream_create_silent(c.freq, c.chans, stream_decode, 1),
                               kit().mixer_create(c.freq, c.chans, stream_decode)};
        for (const Handle h : made) {
            EXPECT_EQ(h != 0, c.error == err_ok) << c.freq << " Hz, " << c.chans << " channels";
            if (h == 0) {
                EXPECT_EQ(AudioKit::last_error(), c.error) << c.freq << " Hz, " << c.chans;
            }
        }
    }
}

}  // namespace
}  // namespace vorna::audio::test
