// Syncs: position syncs at their frame, mixtime actions on the kit, one-time and removed syncs, and
// normal syncs posted to the program as window messages.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_support.h"
#include "platform/audio/audio_kit.h"
#include "support/test_support.h"

namespace vorna::audio::test {
namespace {

// Checks when sync callbacks run and what they may do to the kit, on an offline null clock, so
// that the tests move the audio themselves, by advance_frames or by reading decoding channels.
// Mixtime callbacks act on the kit while the audio is being made, and their effect shows in the
// samples, positions or channel state afterwards. Normal ones post window messages that a
// MessageRecorder collects, and the tests call flush_syncs before they look at them. Sync
// positions are bytes: a frame of float samples takes 4 bytes in mono and 8 in stereo.
class SyncTest : public vorna::test::AppFolderFixture {
protected:
    SyncTest() {
        KitOptions o;
        o.null_clock = NullClock::offline;
        kit_ = std::make_unique<AudioKit>(o);
    }
    AudioKit& kit() { return *kit_; }
    std::unique_ptr<AudioKit> kit_;
};

TEST_F(SyncTest, APositionSyncIsPostedWithinTheTenMillisecondBlockOfItsPosition) {
    MessageRecorder messages;
    write_wav(folder_->file("tone.wav"), sine(440.0, 3.0), true);
    Handle mixer = kit().mixer_create(44100, 2, stream_float | mixer_nonstop);
    Handle song = kit().stream_create_file(folder_->file("tone.wav"), 0, 0, stream_decode | stream_float);
    ASSERT_TRUE(kit().mixer_add_channel(mixer, song, stream_autofree));
    const std::int64_t at = kit().channel_seconds_to_bytes(song, 1.2345);
    // At 44100 frames a second, 1.2345 s lies in frame 54441, which falls in block 54441 / 441 =
    // 123, counted from zero.
    const std::int64_t at_frame = at / 8;
    // -1 is no valid frame, so a mixtime callback that never ran cannot pass for one that ran at
    // frame 0.
    std::atomic<std::int64_t> seen_at{-1};
    ASSERT_NE(kit().channel_set_sync(
                  song, sync_position, at,
                  [](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t code) {
                      post_message(WM_APP + 1, static_cast<std::intptr_t>(ch),
                                   static_cast<std::intptr_t>(code));
                  },
                  0x8019),
              0u);
    // Set at the same byte as the posted sync, but run during the mixing, so the position it asks
    // for is the exact frame and not the end of the block.
    ASSERT_NE(kit().channel_set_sync(
                  song, sync_position | sync_mixtime, at,
                  [&](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t) {
                      seen_at = kit().channel_get_position(ch) / 8;
                  },
                  0),
              0u);
    ASSERT_TRUE(kit().channel_play(mixer, false));
    int block = 0;
    // 300 blocks of 441 frames are 132300 frames, the 3 s of the tone, so a sync that never comes
    // ends the loop instead of hanging it. The flush stands before the next look at the messages,
    // so that a message is counted to the block that caused it.
    for (; block < 300 && messages.messages().empty(); ++block) {
        ASSERT_TRUE(kit().advance_frames(441));
        kit().flush_syncs();
    }
    ASSERT_EQ(messages.messages().size(), 1u);
    // The loop raises block once more before it sees the message, hence the - 1.
    EXPECT_EQ(block - 1, at_frame / 441);  // the block that holds the position
    EXPECT_EQ(messages.messages()[0].number, WM_APP + 1);
    EXPECT_EQ(messages.messages()[0].wparam, static_cast<std::intptr_t>(song));
    EXPECT_EQ(messages.messages()[0].lparam, 0x8019);
    EXPECT_EQ(seen_at.load(), at_frame);  // a mixtime sync runs exactly at its frame
}

TEST_F(SyncTest, AMixtimeSyncThatSetsThePositionLoopsSampleExactly) {
    const std::int64_t n = 4000;
    write_wav(folder_->file("ramp.wav"), ramp(n, 44100, 1), true);
    Handle m = kit().mixer_create(44100, 1, stream_decode | stream_float | mixer_nonstop);
    Handle s = kit().stream_create_file(folder_->file("ramp.wav"), 0, 0, stream_decode | stream_float);
    ASSERT_TRUE(kit().mixer_add_channel(m, s, 0));
    // Jumps from frame 1000 back to frame 200, whose byte position travels as the callback's user
    // value. The sync is not one-time, so it fires again on each pass.
    ASSERT_NE(kit().channel_set_sync(
                  s, sync_position | sync_mixtime, 1000 * 4,
                  [&](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t start) {
                      kit().channel_set_position(ch, static_cast<std::int64_t>(start));
                  },
                  200 * 4),
              0u);
    Pcm out = read_frames(kit(), m, 2600);
    ASSERT_EQ(out.frames(), 2600);
    for (std::int64_t i = 0; i < 2600; ++i) {
        // Frames 0 to 999 play once, then 200 to 999 repeat: output frame 1000 holds 200, 1799
        // holds 999 and 1800 holds 200 again. The 2600 frames are 1000 + 2 * 800, two full
        // repeats. A jump one frame late would shift the values by 1/4000, far above the
        // tolerance.
        std::int64_t expected = i < 1000 ? i : 200 + (i - 1000) % 800;
        ASSERT_NEAR(out.at(i, 0), static_cast<float>(expected) / n, 1e-6) << "frame " << i;
    }
}

TEST_F(SyncTest, OneTimeSyncsFireOnceAndRemovedSyncsNever) {
    Handle s = kit().stream_create_silent(44100, 2, stream_decode | stream_float, 0);
    std::atomic<int> once{0};
    std::atomic<int> every{0};
    std::atomic<int> removed{0};
    kit().channel_set_sync(
        s, sync_position | sync_mixtime | sync_onetime, 800,
        [&](SyncHandle, Handle, std::uint32_t, std::uintptr_t) { ++once; }, 0);
    kit().channel_set_sync(
        s, sync_position | sync_mixtime, 800,
        [&](SyncHandle, Handle, std::uint32_t, std::uintptr_t) { ++every; }, 0);
    SyncHandle gone = kit().channel_set_sync(
        s, sync_position | sync_mixtime, 800,
        [&](SyncHandle, Handle, std::uint32_t, std::uintptr_t) { ++removed; }, 0);
    ASSERT_TRUE(kit().channel_remove_sync(s, gone));
    EXPECT_FALSE(kit().channel_remove_sync(s, gone));
    // Byte 800 is frame 100 in stereo float, so each read of 200 frames after the rewind passes
    // the syncs once.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(kit().channel_set_position(s, 0));
        read_frames(kit(), s, 200);
    }
    EXPECT_EQ(once.load(), 1);
    EXPECT_EQ(every.load(), 3);
    EXPECT_EQ(removed.load(), 0);
}

TEST_F(SyncTest, ASyncOnADecodingStreamFiresWhileItIsRead) {
    MessageRecorder messages;
    Handle s = kit().stream_create_silent(22050, 1, stream_decode | stream_float, 1.0);
    kit().channel_set_sync(
        s, sync_end, 0,
        [](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t) {
            post_message(WM_APP + 10, static_cast<std::intptr_t>(ch), 0);
        },
        0);
    kit().channel_set_sync(
        s, sync_set_position, 0,
        [](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t) {
            post_message(WM_APP + 11, static_cast<std::intptr_t>(ch), 0);
        },
        0);
    // Half of the one second: 11025 mono frames are skipped and 11025 of the 22050 remain to be
    // read.
    ASSERT_TRUE(kit().channel_set_position(s, 4 * 11025));
    EXPECT_EQ(read_all(kit(), s).frames(), 11025);
    kit().flush_syncs();
    ASSERT_EQ(messages.messages().size(), 2u);
    // The end sync was set first, yet the messages have to follow the events: the move, then the
    // end.
    EXPECT_EQ(messages.messages()[0].number, WM_APP + 11);
    EXPECT_EQ(messages.messages()[1].number, WM_APP + 10);
}

TEST_F(SyncTest, AMixtimeEnvelopeEndSyncMayTakeItsChannelOutOfTheMixer) {
    Handle m = kit().mixer_create(44100, 2, stream_decode | stream_float | mixer_nonstop);
    Handle s = kit().stream_create_silent(44100, 2, stream_decode | stream_float, 0);
    ASSERT_TRUE(kit().mixer_add_channel(m, s, 0));
    // The callback runs inside the mixer's own read, so the removal has to work while the mixer is
    // using the channel.
    kit().channel_set_sync(
        s, sync_mixer_envelope | sync_mixtime | sync_onetime, 0,
        [&](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t) {
            kit().mixer_channel_remove(ch);
            UserData d{};
            d[16] = 1;  // the fade state the program keeps
            kit().channel_set_user_data(ch, d);
        },
        0);
    const EnvelopeNode fade[] = {{0, 1.0f}, {4410 * 8, 0.0f}};
    ASSERT_TRUE(kit().mixer_channel_set_envelope(s, envelope_volume, fade));
    // The fade ends after 4410 frames, so this read of 44100 runs well past it and goes on without
    // the removed channel.
    read_frames(kit(), m, 44100);
    EXPECT_EQ(kit().mixer_channel_get_mixer(s), 0u);
    UserData d{};
    ASSERT_TRUE(kit().channel_get_user_data(s, d));
    EXPECT_EQ(d[16], 1);
    // reading a channel that has no user data gives zeros
    UserData none{};
    // Filled with sevens first, so that the zeros can only come from the call.
    none.fill(7);
    ASSERT_TRUE(kit().channel_get_user_data(m, none));
    EXPECT_EQ(none, UserData{});
}

}  // namespace
}  // namespace vorna::audio::test
