// creaencoder on the audio kit: the encoder becomes a sink of the render mixer, starts paused and is
// released through the kit, and the file it writes decodes back to what was rendered while it ran.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "remote/audio/encoder_presets.h"
#include "remote/audio/kit_encoder_host.h"

namespace vorna::test {
namespace {

// The inherited kit runs on an offline clock and the mixers are decoding channels, so sound is
// rendered just when a test reads frames. That makes the length of an encoded file exact and
// independent of machine speed.
class EncoderHostTest : public EngineFixture {};

TEST_F(EncoderHostTest, ThePausedEncoderTakesOnlyWhatIsRenderedAfterItsRelease) {
    struct Case {
        int preset;
        const char* file;
        int channels;
        // In seconds. At 44.1 kHz, 0.001 allows 44 frames for WAV, while 0.06 allows 2646 frames
        // for MP3.
        double tolerance;  // MP3 frames carry the encoder's delay and padding
    };
    for (const Case c :
         {Case{45, "render.wav", 2, 0.001}, Case{23, "render.mp3", 2, 0.06}, Case{19, "mono.mp3", 1, 0.06}}) {
        SCOPED_TRACE(c.file);
        std::vector<encoder_preset> table(kEncoderPresetRows);
        for (int n = 0; n < kEncoderPresetRows; ++n)
            fill_encoder_preset(table[static_cast<std::size_t>(n)], n);
        // The source tone lasts 5 s, longer than the 2.5 s rendered below, so the encoder does not
        // run into the tone's end.
        const Handle mixer = decoding_mixer();
        ASSERT_TRUE(kit().mixer_add_channel(
            mixer,
            kit().stream_create_file(media("tone.wav", audio::test::sine(440.0, 5.0)), 0, 0,
                                     audio::stream_decode | audio::stream_float),
            0));
        KitEncoderHost host(kit());
        encoder_job job{};
        job.preset = c.preset;
        job.source_channel = static_cast<std::int32_t>(mixer);
        const std::string out = app() + "media/" + c.file;
        ASSERT_TRUE(set_job_output_path(job, out));
        const std::int32_t handle = creaencoder(job, 0, table, host);
        ASSERT_NE(handle, 0) << host.last_error();
        EXPECT_EQ(job.encoder_handle, handle);
        EXPECT_EQ(kit().sink_is_active(static_cast<audio::SinkHandle>(handle)), audio::sink_paused);
        // Half a second at 44.1 kHz. Had it been encoded, the file would last about 2.5 s and miss
        // the 2.0 s check below, even with the MP3 tolerance.
        audio::test::read_frames(kit(), mixer, 22050);  // not encoded: the encoder waits
        ASSERT_TRUE(kit().sink_set_paused(static_cast<audio::SinkHandle>(handle), false));
        audio::test::read_frames(kit(), mixer, 2 * 44100);
        // The first stop ends the encoder, and the file has to be finished before it is opened for
        // decoding. The second finds nothing left under that handle and returns false.
        EXPECT_TRUE(host.stop(handle));
        EXPECT_FALSE(host.stop(handle));
        const Handle back = kit().stream_create_file(out, 0, 0, audio::stream_decode | audio::stream_float);
        ASSERT_NE(back, 0u);
        audio::ChannelInfo info;
        ASSERT_TRUE(kit().channel_get_info(back, info));
        EXPECT_EQ(info.chans, c.channels);
        const Pcm decoded = audio::test::read_frames(kit(), back, -1);
        // Dividing by the decoded stream's own rate compares seconds, so the check holds whatever
        // sample rate the file has.
        EXPECT_NEAR(static_cast<double>(decoded.frames()) / info.freq, 2.0, c.tolerance);
        kit().channel_free(back);
        kit().channel_free(mixer);
    }
}

TEST_F(EncoderHostTest, AGoneChannelStartsNoEncoder) {
    std::vector<encoder_preset> table(kEncoderPresetRows);
    for (int n = 0; n < kEncoderPresetRows; ++n) fill_encoder_preset(table[static_cast<std::size_t>(n)], n);
    const Handle mixer = decoding_mixer();
    // The variable keeps the handle's number after the channel is freed, so the job names a
    // channel the kit no longer knows. The start must return 0 and leave the reason in the host.
    kit().channel_free(mixer);
    KitEncoderHost host(kit());
    encoder_job job{};
    job.preset = 45;
    job.source_channel = static_cast<std::int32_t>(mixer);
    ASSERT_TRUE(set_job_output_path(job, app() + "media/none.wav"));
    EXPECT_EQ(creaencoder(job, 0, table, host), 0);
    EXPECT_EQ(host.last_error(), audio::err_handle);
}

}  // namespace
}  // namespace vorna::test
