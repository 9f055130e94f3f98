// Mixers rendered offline and measured: sums, resampling, paused and delayed sources, fades and
// envelopes with their end syncs, matrices, the limit source, auto-free, speed and pan.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_support.h"
#include "platform/audio/audio_kit.h"
#include "support/test_support.h"

namespace vorna::audio::test {
namespace {

// A decoding stream of `frames` frames of one value, then its end.
Handle constant_for(AudioKit& kit, float value, std::int64_t frames, int chans = 2) {
    // The count of frames left is shared with the callback, which goes on using it after this
    // function has returned.
    auto left = std::make_shared<std::int64_t>(frames);
    return kit.stream_create_proc(
        44100, chans, stream_decode | stream_float,
        [value, left, chans](Handle, void* buffer, std::uint32_t bytes) -> std::uint32_t {
            auto* f = static_cast<float*>(buffer);
            // The request is in bytes, four to a sample: 4096 bytes in stereo are 512 frames. The
            // smaller of that and what is left is written.
            std::int64_t n = std::min<std::int64_t>(*left, bytes / 4 / chans);
            for (std::int64_t i = 0; i < n * chans; ++i) f[i] = value;
            *left -= n;
            // The byte count and the end mark travel in one return value, so the last block brings
            // its data and the end together. A source with nothing left returns the end mark
            // alone.
            auto out = static_cast<std::uint32_t>(n * chans * 4);
            return *left == 0 ? out | proc_end : out;
        });
}

// Each test gets its own kit on an offline clock: time passes only as a test reads a decoding
// mixer or calls advance, so frame counts can be compared exactly. The kit belongs to the derived
// class and is destroyed before the members of the base.
class MixerTest : public vorna::test::AppFolderFixture {
protected:
    MixerTest() {
        KitOptions o;
        o.null_clock = NullClock::offline;
        kit_ = std::make_unique<AudioKit>(o);
    }
    AudioKit& kit() { return *kit_; }
    // Positions and delays are given in bytes of the mixer's own format. For 0.25 s of 44100 Hz
    // float stereo that is 11025 frames * 8 = 88200.
    std::int64_t bytes(Handle mixer, double seconds) {
        return kit().channel_seconds_to_bytes(mixer, seconds);
    }
    std::unique_ptr<AudioKit> kit_;
};

TEST_F(MixerTest, TwoChannelsSumWithTheirVolumes) {
    write_wav(folder_->file("a.wav"), sine(440.0, 0.5), true);
    write_wav(folder_->file("b.wav"), sine(1000.0, 0.5, 44100, 2, 0.25f), true);
    // With mixer_end the mixer ends with its sources, which lets read_all come to an end after 0.5
    // s, or 22050 frames.
    Handle m = kit().mixer_create(44100, 2, stream_decode | stream_float | mixer_end);
    Handle a = kit().stream_create_file(folder_->file("a.wav"), 0, 0, stream_decode | stream_float);
    Handle b = kit().stream_create_file(folder_->file("b.wav"), 0, 0, stream_decode | stream_float);
    ASSERT_TRUE(kit().mixer_add_channel(m, a, 0));
    ASSERT_TRUE(kit().mixer_add_channel(m, b, 0));
    ASSERT_TRUE(kit().channel_set_attribute(b, Attribute::volume, 0.5f));
    EXPECT_EQ(kit().mixer_channel_get_mixer(a), m);
    Pcm out = read_all(kit(), m);
    Pcm sa = sine(440.0, 0.5);
    Pcm sb = sine(1000.0, 0.5, 44100, 2, 0.25f);
    ASSERT_EQ(out.frames(), 22050);
    float worst = 0.0f;
    // Keeps only the largest difference over all samples, so a mismatch gives one failure instead
    // of thousands.
    for (std::int64_t i = 0; i < out.frames(); ++i) {
        for (int c = 0; c < 2; ++c)
            worst = std::max(worst, std::fabs(out.at(i, c) - (sa.at(i, c) + 0.5f * sb.at(i, c))));
    }
    EXPECT_LT(worst, 1e-5f);
}

TEST_F(MixerTest, ResamplingKeepsTheDurationAndThePitch) {
    struct Case {
        int from;
        int to;
    };
    // The cases cover a slightly lower, a doubled and a slightly higher rate. At 48000 to 44100,
    // 96000 source frames must come out as 88200.
    for (Case c : {Case{48000, 44100}, Case{22050, 44100}, Case{44100, 48000}}) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        std::string path = folder_->file("r" + std::to_string(c.from) + ".wav");
        write_wav(path, sine(440.0, 2.0, c.from), true);
        Handle m = kit().mixer_create(c.to, 2, stream_decode | stream_float | mixer_end);
        Handle s = kit().stream_create_file(path, 0, 0, stream_decode | stream_float);
        ASSERT_TRUE(kit().mixer_add_channel(m, s, stream_autofree));
        Pcm out = read_all(kit(), m);
        EXPECT_EQ(out.frames(), 2 * c.to);
        // Leaves out the first and last tenth of a second, where the resampler has no full signal
        // on both sides.
        EXPECT_NEAR(zero_cross_frequency(out, c.to / 10, out.frames() - c.to / 10), 440.0, 0.5);
        // the level is kept: a 0.5 sine stays at 0.5
        EXPECT_NEAR(peak(out, c.to / 2, c.to), 0.5f, 0.01f);
        kit().channel_free(m);
    }
}

TEST_F(MixerTest, APausedSourceWaitsAndADelayedSourceStartsOnItsFrame) {
    Handle m = kit().mixer_create(44100, 2, stream_decode | stream_float | mixer_nonstop);
    Handle held = constant(kit(), 0.25f);
    Handle later = constant(kit(), 0.5f);
    ASSERT_TRUE(kit().mixer_add_channel(m, held, mixchan_paused));
    // The delay is counted in bytes of the mixer, not of the source.
    ASSERT_TRUE(kit().mixer_add_channel(m, later, 0, bytes(m, 0.25), 0));
    EXPECT_EQ(kit().channel_is_active(held), active_paused);
    Pcm first = read_frames(kit(), m, 22050);
    EXPECT_EQ(first_above(first, 0.1f), 11025);  // the delayed one, exactly 0.25 s in
    EXPECT_NEAR(first.at(11025, 0), 0.5f, 1e-6);
    // The third argument selects the flags to change and the second gives their new values, so
    // this clears the pause. The result is the flags after the change.
    EXPECT_EQ(kit().mixer_channel_flags(held, 0, mixchan_paused), 0u);
    Pcm second = read_frames(kit(), m, 100);
    // The sum 0.25 + 0.5 must be there from the first frame of the next read: the pause ends at
    // once, without a gap.
    EXPECT_NEAR(second.at(0, 0), 0.75f, 1e-6);
    EXPECT_NEAR(second.at(99, 1), 0.75f, 1e-6);
}

TEST_F(MixerTest, ATwoSecondFadeOutFallsLinearlyAndReportsItsEnd) {
    MessageRecorder messages;
    Handle m = kit().mixer_create(44100, 2, stream_decode | stream_float | mixer_nonstop);
    Handle s = constant(kit(), 0.8f);
    ASSERT_TRUE(kit().mixer_add_channel(m, s, 0));
    // Starts at -1 so that a sync that never ran can't be mistaken for one at position 0.
    std::atomic<std::int64_t> env_end_at{-1};
    // A mixtime sync runs while the block is being rendered, so the position it sees is the exact
    // end of the fade and not the end of the block. Dividing by 8 turns float stereo bytes into
    // frames.
    kit().channel_set_sync(
        s, sync_mixer_envelope | sync_mixtime | sync_onetime, 0,
        [&](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t) {
            env_end_at = kit().channel_get_position(ch) / 8;
        },
        0);
    // The same event without mixtime is checked only after flush_syncs, and it hands its news on
    // as a window message with the user value in lparam.
    kit().channel_set_sync(
        s, sync_mixer_envelope, 0,
        [](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t user) {
            post_message(WM_APP + 1, static_cast<std::intptr_t>(ch), static_cast<std::intptr_t>(user));
        },
        0x8027);
    // Node positions are mixer bytes: the second node lies at 88200 * 8 = 705600.
    const EnvelopeNode fade[] = {{0, 1.0f}, {bytes(m, 2.0), 0.0f}};
    ASSERT_TRUE(kit().mixer_channel_set_envelope(s, envelope_volume, fade));
    Pcm out = read_frames(kit(), m, 3 * 44100);
    ASSERT_EQ(out.frames(), 3 * 44100);
    for (double t : {0.0, 0.5, 1.0, 1.5, 1.9}) {
        auto f = static_cast<std::int64_t>(t * 44100);
        // The level follows a straight line between the nodes: at 0.5 s it is 0.8 * (1 - 0.25) =
        // 0.6.
        EXPECT_NEAR(out.at(f, 0), 0.8 * (1.0 - t / 2.0), 0.001) << "at " << t << " s";
    }
    EXPECT_EQ(peak(out, 2 * 44100, 3 * 44100), 0.0f);  // silent once the fade is done
    EXPECT_EQ(env_end_at.load(), 2 * 44100);
    float value = -1;
    // The envelope's position runs on past its last node, to 1058400 bytes after three seconds,
    // while its value stays at that node's level.
    EXPECT_EQ(kit().mixer_channel_get_envelope_pos(s, envelope_volume, &value), 3 * 44100 * 8);
    EXPECT_EQ(value, 0.0f);
    kit().flush_syncs();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].number, WM_APP + 1);
    EXPECT_EQ(messages.messages()[0].wparam, static_cast<std::intptr_t>(s));
    EXPECT_EQ(messages.messages()[0].lparam, 0x8027);
}

TEST_F(MixerTest, AnEnvelopeOfOneNodeJumpsAndOneRemovedAtItsEndKeepsItsLastLevel) {
    Handle m = kit().mixer_create(44100, 1, stream_decode | stream_float | mixer_nonstop);
    Handle s = constant(kit(), 1.0f, 1);
    ASSERT_TRUE(kit().mixer_add_channel(m, s, 0));
    // With a single node there is nothing to ramp between, so the level applies from the first
    // frame.
    const EnvelopeNode jump[] = {{0, 0.3f}};
    ASSERT_TRUE(kit().mixer_channel_set_envelope(s, envelope_volume, jump));
    EXPECT_NEAR(read_frames(kit(), m, 10).at(0, 0), 0.3f, 1e-6);
    // Mono float has 4 bytes a frame, so the ramp ends at frame 1000 and passes 0.45 at frame 500.
    const EnvelopeNode up[] = {{0, 0.3f}, {4 * 1000, 0.6f}};
    ASSERT_TRUE(kit().mixer_channel_set_envelope(s, envelope_volume | envelope_remove, up));
    Pcm out = read_frames(kit(), m, 2000);
    EXPECT_NEAR(out.at(500, 0), 0.45f, 1e-4);
    // Removal at the end drops the envelope but not the level it reached: 0.6 still holds long
    // after frame 1000.
    EXPECT_NEAR(out.at(1999, 0), 0.6f, 1e-6);
    EXPECT_EQ(kit().mixer_channel_get_envelope_pos(s, envelope_volume, nullptr), -1);  // removed
    // an empty list takes the envelope away: full level again
    ASSERT_TRUE(kit().mixer_channel_set_envelope(s, envelope_volume, {}));
    EXPECT_NEAR(read_frames(kit(), m, 10).at(5, 0), 1.0f, 1e-6);
}

TEST_F(MixerTest, PartsAddedOneAfterAnotherFillExactlyTheirLengths) {
    // like the multi-voice file: the second part starts where the first one's length ends
    Handle m = kit().mixer_create(44100, 2, stream_decode);  // 16-bit, no mixer_end, no non-stop
    ASSERT_TRUE(
        kit().mixer_add_channel(m, constant_for(kit(), 0.25f, 22050), stream_autofree | mixchan_limit));
    // The mixer is 16-bit stereo with 4 bytes a frame, although its sources are float. The delay
    // therefore counts 4 bytes for each of the first part's 22050 frames, not 8.
    ASSERT_TRUE(kit().mixer_add_channel(m, constant_for(kit(), 0.5f, 30870), stream_autofree | mixchan_limit,
                                        22050 * 4, 0));
    RecordingSink file;
    ASSERT_NE(kit().sink_attach(m, &file, sink_autoclose), 0u);
    std::vector<std::int16_t> buf(1536000 / 2);
    std::int64_t total = 0;
    // Without mixer_end or non-stop the mixer still runs dry once both parts are over, and a
    // result of zero or less ends the loop.
    for (;;) {
        std::int64_t got = kit().channel_get_data(m, buf.data(), 1536000);
        if (got <= 0) break;
        total += got;
    }
    EXPECT_EQ(total, (22050 + 30870) * 4);
    Pcm pcm = file.take();
    ASSERT_EQ(pcm.frames(), 22050 + 30870);
    // The two frames on either side of the seam show that there is neither a gap nor an overlap.
    // Levels of 0.25 and 0.5 are exact in 16 bits, hence the tight tolerance.
    EXPECT_NEAR(pcm.at(22049, 0), 0.25f, 1e-6);
    EXPECT_NEAR(pcm.at(22050, 0), 0.5f, 1e-6);
    ASSERT_TRUE(kit().channel_free(m));
    EXPECT_EQ(file.closes.load(), 1);  // closed before channel_free returned
}

TEST_F(MixerTest, MatricesFoldSixChannelsOntoTwoAndSpreadMono) {
    Handle m = kit().mixer_create(44100, 2, stream_decode | stream_float | mixer_nonstop);
    // Each channel carries its own level, 0.1 for the first up to 0.6 for the sixth, so a swapped
    // channel changes the sums.
    Handle six = kit().stream_create_proc(44100, 6, stream_decode | stream_float,
                                          [](Handle, void* b, std::uint32_t bytes) {
                                              auto* f = static_cast<float*>(b);
                                              for (std::uint32_t i = 0; i < bytes / 4; ++i)
                                                  f[i] = 0.1f * static_cast<float>(i % 6 + 1);
                                              return bytes;
                                          });
    ASSERT_TRUE(kit().mixer_add_channel(m, six, mixchan_matrix));
    // pairs 1..3 onto channels 1/2 at 1/3 each
    float third = 1.0f / 3.0f;
    // One row for each output with six columns for the inputs: the first row takes channels 1, 3
    // and 5, the second 2, 4 and 6. The results are 0.3 and 0.4.
    const float fold[] = {third, 0, third, 0, third, 0, 0, third, 0, third, 0, third};
    ASSERT_TRUE(kit().mixer_channel_set_matrix(six, fold));
    Pcm out = read_frames(kit(), m, 100);
    EXPECT_NEAR(out.at(50, 0), (0.1f + 0.3f + 0.5f) / 3.0f, 1e-5);
    EXPECT_NEAR(out.at(50, 1), (0.2f + 0.4f + 0.6f) / 3.0f, 1e-5);
    ASSERT_TRUE(kit().mixer_channel_remove(six));
    EXPECT_EQ(kit().mixer_channel_get_mixer(six), 0u);
    Handle mono = constant(kit(), 0.4f, 1);
    // Added without a matrix, a mono source goes to both sides at full level.
    ASSERT_TRUE(kit().mixer_add_channel(m, mono, 0));
    out = read_frames(kit(), m, 100);
    EXPECT_NEAR(out.at(10, 0), 0.4f, 1e-6);
    EXPECT_NEAR(out.at(10, 1), 0.4f, 1e-6);
    ASSERT_TRUE(kit().channel_set_attribute(mono, Attribute::pan, -1.0f));
    out = read_frames(kit(), m, 100);
    // Pan fully left silences the right side and does not make the left one louder.
    EXPECT_NEAR(out.at(10, 0), 0.4f, 1e-6);
    EXPECT_EQ(out.at(10, 1), 0.0f);
}

TEST_F(MixerTest, TheLimitSourceHoldsTheMixerToTheDataItHas) {
    // Neither non-stop nor mixer_end is set, so the amount that comes out is decided by the limit
    // source alone.
    Handle m = kit().mixer_create(44100, 2, stream_decode | stream_float);
    Handle input = kit().stream_create_push(44100, 2, stream_decode | stream_float);
    Handle bed = constant(kit(), 0.1f);
    ASSERT_TRUE(kit().mixer_add_channel(m, input, mixchan_limit));
    ASSERT_TRUE(kit().mixer_add_channel(m, bed, 0));
    std::vector<float> block(441 * 2, 0.3f);
    ASSERT_GT(kit().stream_put_data(input, block.data(), static_cast<std::uint32_t>(block.size() * 4)), 0);
    std::vector<float> buf(44100 * 2);
    // A whole second is asked for, but only the 441 frames that were put in come out, 3528 bytes.
    EXPECT_EQ(kit().channel_get_data(m, buf.data(), static_cast<std::uint32_t>(buf.size() * 4)), 441 * 8);
    EXPECT_NEAR(buf[10], 0.4f, 1e-6);
    // nothing more came in: nothing more comes out, and the bed has not run ahead
    EXPECT_EQ(kit().channel_get_data(m, buf.data(), static_cast<std::uint32_t>(buf.size() * 4)), 0);
    ASSERT_GT(kit().stream_put_data(input, block.data(), static_cast<std::uint32_t>(block.size() * 4)), 0);
    EXPECT_EQ(kit().channel_get_data(m, buf.data(), static_cast<std::uint32_t>(buf.size() * 4)), 441 * 8);
    // The bed has moved by the two blocks of 441 frames only. Had the empty read pulled data from
    // it, its position would be higher and the bed would drift against the input.
    EXPECT_EQ(kit().channel_get_position(bed), 882 * 8);
}

TEST_F(MixerTest, AnAutoFreeSourceIsFreedAtItsEndAndItsFreeSyncIsPosted) {
    MessageRecorder messages;
    // This mixer is no decoding stream: it is played, and advance renders it.
    Handle m = kit().mixer_create(44100, 2, stream_float | mixer_nonstop);
    Handle s = constant_for(kit(), 0.5f, 4410);
    kit().channel_set_sync(
        s, sync_free, 0,
        [](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t) {
            post_message(WM_APP + 6, 0, static_cast<std::intptr_t>(ch));
        },
        0);
    kit().channel_set_sync(
        s, sync_end, 0,
        [](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t) {
            post_message(WM_APP + 10, static_cast<std::intptr_t>(ch), 0);
        },
        0);
    ASSERT_TRUE(kit().mixer_add_channel(m, s, stream_autofree));
    ASSERT_TRUE(kit().channel_play(m, false));
    // Advances 8820 frames, twice the source's length, so the source ends halfway through and the
    // mixer plays on without it.
    ASSERT_TRUE(kit().advance(0.2));
    kit().flush_syncs();
    // A device of -1 tells that the handle no longer exists.
    EXPECT_EQ(kit().channel_get_device(s), -1);
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[0].number, WM_APP + 10);  // the end first, then the free
    EXPECT_EQ(messages.messages()[1].number, WM_APP + 6);
    EXPECT_EQ(messages.messages()[1].lparam, static_cast<std::intptr_t>(s));
    // Non-stop keeps the mixer going after its only source is freed: 8820 frames * 8 = 70560
    // bytes.
    EXPECT_EQ(kit().channel_get_position(m), static_cast<std::int64_t>(0.2 * 44100) * 8);
}

TEST_F(MixerTest, FreeingAMixerFreesItsAutoFreeSourcesAndReleasesTheOthers) {
    Handle m = kit().mixer_create(44100, 2, stream_decode | stream_float | mixer_nonstop);
    Handle kept = constant(kit(), 0.1f);
    Handle gone = constant(kit(), 0.1f);
    ASSERT_TRUE(kit().mixer_add_channel(m, kept, 0));
    ASSERT_TRUE(kit().mixer_add_channel(m, gone, stream_autofree));
    // Renders a little first, so the mixer is freed with sources already in use.
    read_frames(kit(), m, 100);
    ASSERT_TRUE(kit().channel_free(m));
    kit().flush_syncs();
    EXPECT_EQ(kit().channel_get_device(gone), -1);
    // Device 0 instead of -1: the source without auto-free outlives its mixer and is no longer
    // tied to it.
    EXPECT_EQ(kit().channel_get_device(kept), 0);
    EXPECT_EQ(kit().mixer_channel_get_mixer(kept), 0u);
    // the released channel can be read on its own again
    EXPECT_EQ(read_frames(kit(), kept, 10).frames(), 10);
}

TEST_F(MixerTest, AMixerPlayedFasterOnDeviceZeroRendersFasterThanRealTime) {
    Handle m = kit().mixer_create(44100, 2, stream_float | mixer_nonstop);
    ASSERT_TRUE(kit().mixer_add_channel(m, constant(kit(), 0.2f), 0));
    RecordingSink encoder;
    ASSERT_NE(kit().sink_attach(m, &encoder, 0), 0u);
    ASSERT_TRUE(kit().channel_play(m, false));
    ASSERT_TRUE(kit().advance(1.0));
    EXPECT_EQ(encoder.frames(), 44100);
    // Five times the mixer's rate of 44100. A second on the clock then uses up five seconds of
    // sound, and the sink gets 220500 frames.
    ASSERT_TRUE(kit().channel_set_attribute(m, Attribute::frequency, 220500.0f));
    ASSERT_TRUE(kit().advance(1.0));
    EXPECT_EQ(encoder.frames(), 44100 + 5 * 44100);
    float f = 0;
    ASSERT_TRUE(kit().channel_get_attribute(m, Attribute::frequency, f));
    EXPECT_EQ(f, 220500.0f);
}

TEST_F(MixerTest, AMixerCannotBeAddedToItselfNorAChannelToTwoMixers) {
    Handle a = kit().mixer_create(44100, 2, stream_decode | stream_float);
    Handle b = kit().mixer_create(44100, 2, stream_decode | stream_float);
    Handle s = constant(kit(), 0.1f);
    ASSERT_TRUE(kit().mixer_add_channel(a, b, 0));
    // Mixer b already feeds a, so adding a to b would close a loop in which each needs the other's
    // output first.
    EXPECT_FALSE(kit().mixer_add_channel(b, a, 0));
    EXPECT_EQ(AudioKit::last_error(), err_illegal_parameter);
    ASSERT_TRUE(kit().mixer_add_channel(a, s, 0));
    EXPECT_FALSE(kit().mixer_add_channel(b, s, 0));
    EXPECT_EQ(AudioKit::last_error(), err_already);
    // Created without stream_decode, so it is a playing channel and can't be pulled by a mixer.
    Handle playing = kit().stream_create_silent(44100, 2, stream_float, 1.0);
    EXPECT_FALSE(kit().mixer_add_channel(a, playing, 0));
    EXPECT_EQ(AudioKit::last_error(), err_decode);
}

TEST_F(MixerTest, AVolumeSlideRampsOverItsTimeAndReportsItsEnd) {
    Handle m = kit().mixer_create(44100, 1, stream_decode | stream_float | mixer_nonstop);
    Handle s = constant(kit(), 1.0f, 1);
    ASSERT_TRUE(kit().mixer_add_channel(m, s, 0));
    std::atomic<std::uint32_t> slid{0};
    // With mixtime the sync has run by the time read_frames returns, so no flush is needed before
    // slid is checked. Its data names the attribute that was sliding.
    kit().channel_set_sync(
        s, sync_slide | sync_mixtime, 0,
        [&](SyncHandle, Handle, std::uint32_t data, std::uintptr_t) { slid = data; }, 0);
    ASSERT_TRUE(kit().channel_slide_attribute(s, Attribute::volume, 0.0f, 1000));
    EXPECT_TRUE(kit().channel_is_sliding(s, Attribute::volume));
    // Reading moves the slide along: 1000 ms are 44100 frames, so frame 22050 is halfway and frame
    // 50000 lies past the end. The wider tolerance at the middle leaves room for a ramp that moves
    // in small steps.
    Pcm out = read_frames(kit(), m, 2 * 44100);
    EXPECT_NEAR(out.at(22050, 0), 0.5f, 0.02f);
    EXPECT_EQ(out.at(50000, 0), 0.0f);
    EXPECT_FALSE(kit().channel_is_sliding(s, Attribute::volume));
    EXPECT_EQ(slid.load(), static_cast<std::uint32_t>(Attribute::volume));
}

}  // namespace
}  // namespace vorna::audio::test
