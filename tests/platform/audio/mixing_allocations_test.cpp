// The mixing thread never allocates once it runs: every operator new of this test program counts when
// it is made on the mixing thread while a window is open. The thread marks itself from a DSP of the
// master mixer, which runs there.
#include <gtest/gtest.h>

#include <atomic>

#include "allocation_counter.h"
#include "audio_test_support.h"
#include "platform/audio/audio_kit.h"
#include "support/test_support.h"

namespace vorna::audio::test {
namespace {

// Device 0's master mixer with a decoded file, two procedure streams and silence: envelopes, slides,
// position and end syncs (mixtime and relayed), a DSP and level readings while it plays offline.
TEST(MixingThreadTest, PlayingMixingAndSyncingAllocateNothingOnTheMixingThread) {
    vorna::test::TempFolder folder("mixalloc");
    write_wav(folder.file("tone.wav"), sine(440.0, 6.0), true);
    KitOptions o;
    o.null_clock = NullClock::offline;
    AudioKit kit(o);
    Handle master = kit.mixer_create(44100, 2, stream_float | mixer_nonstop);
    ASSERT_NE(master, 0u);
    kit.channel_set_dsp(
        master,
        [](DspHandle, Handle, float*, int, int) {
            mark_mixing_thread();
            return true;
        },
        0);
    Handle file = kit.stream_create_file(folder.file("tone.wav"), 0, 0, stream_decode | stream_float);
    Handle a = constant(kit, 0.1f);
    Handle b = constant(kit, -0.05f, 1, 48000);  // mono, resampled
    Handle quiet = kit.stream_create_silent(44100, 2, stream_decode | stream_float, 0);
    for (Handle h : {file, a, b, quiet}) ASSERT_TRUE(kit.mixer_add_channel(master, h, 0)) << h;
    std::atomic<int> fired{0};
    SyncProc count = [&fired](SyncHandle, Handle, std::uint32_t, std::uintptr_t) { ++fired; };
    kit.channel_set_sync(file, sync_position | sync_mixtime, kit.channel_seconds_to_bytes(file, 2.0), count,
                         0);
    kit.channel_set_sync(file, sync_position, kit.channel_seconds_to_bytes(file, 2.5), count, 0);
    kit.channel_set_sync(file, sync_end, 0, count, 0);
    const EnvelopeNode fade[] = {{0, 1.0f}, {kit.channel_seconds_to_bytes(master, 3.0), 0.2f}};
    ASSERT_TRUE(kit.mixer_channel_set_envelope(a, envelope_volume, fade));
    ASSERT_TRUE(kit.channel_play(master, false));

    ASSERT_TRUE(kit.advance(0.5));  // the decoders and the rings are under way
    set_counting(true);
    for (int step = 0; step < 24; ++step) {
        if (step == 2) kit.channel_slide_attribute(b, Attribute::volume, 0.3f, 1000);
        if (step == 6) kit.channel_set_attribute(file, Attribute::pan, -0.5f);
        float levels[2] = {};
        kit.channel_get_level_ex(master, levels, 0.05);
        ASSERT_TRUE(kit.advance(0.25));
    }
    set_counting(false);
    kit.flush_syncs();
    EXPECT_EQ(fired.load(), 3) << "the syncs fired while the window was open";
    EXPECT_EQ(mixing_allocations(), 0);
}

}  // namespace
}  // namespace vorna::audio::test
