// Decoding streams from files and memory: formats, lengths, exact seeking, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "audio_test_support.h"
#include "platform/audio/audio_kit.h"
#include "platform/core/log.h"
#include "support/test_support.h"

namespace vorna::audio::test {
namespace {

// Puts known signals (a sine, a ramp, a click, silence) into small media files and checks what the
// kit decodes from them: format, length, position, samples, and the error left after a refusal. A
// test writes a WAV, passes it through ffmpeg where another format is wanted, opens the result as
// a decoding channel and compares the frames read with the arithmetic of the signal. Reading
// drives the decoding, and the kits run on the offline clock, so wall-clock time does not enter
// the results. Lengths and positions are bytes: a float sample counts 4, a 16-bit sample 2, times
// the channels.
class DecodeTest : public vorna::test::AppFolderFixture {
protected:
    // Device 0 then renders in advance() instead of with the passing time, which is what lets the
    // bad-input test below expect an exact number of frames.
    KitOptions offline() {
        KitOptions o;
        o.null_clock = NullClock::offline;
        return o;
    }
    std::string media(const std::string& name) { return folder_->file(name); }
};

// One encoding with the ffmpeg arguments that follow the input and what the decoded stream has to
// report. `frames` counts at the decoded rate, so one second is 48000 in the Opus rows and 44100
// in the others. A tolerance of 0 demands the exact count, so encoder delay and padding must not
// show up as extra frames.
struct FormatCase {
    const char* ext;
    std::vector<std::string> args;
    std::uint32_t ctype;
    int rate;
    std::int64_t frames;     // decoded frames expected
    std::int64_t tolerance;  // allowed difference (codec framing)
};

TEST_F(DecodeTest, EveryFormatDecodesAtItsRateWithItsLengthAndPitch) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    const std::vector<FormatCase> cases = {
        {"wav", {}, ctype_wav_pcm, 44100, 44100, 0},
        {"flac", {"-c:a", "flac"}, ctype_flac, 44100, 44100, 0},
        {"mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, ctype_mp3, 44100, 44100, 0},
        {"m4a", {"-c:a", "aac", "-b:a", "128k"}, ctype_mp4, 44100, 44100, 0},
        {"ogg", {"-c:a", "libvorbis"}, ctype_ogg, 44100, 44100, 256},
        {"opus", {"-c:a", "libopus", "-b:a", "64k"}, ctype_opus, 48000, 48000, 0},
        {"webm", {"-c:a", "libopus"}, ctype_opus, 48000, 48000, 0},
        {"wma", {"-c:a", "wmav2"}, ctype_wma, 44100, 44100, 2048},
    };
    const std::string wav = media("tone.wav");
    write_wav(wav, sine(440.0, 1.0));
    AudioKit kit(offline());
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.ext);
        std::string path = media(std::string("tone.") + c.ext);
        // For the wav row `path` is the source file itself, and ffmpeg would have to read and
        // overwrite the same file.
        if (std::string(c.ext) != "wav") {
            ASSERT_TRUE(ffmpeg_encode(wav, path, c.args));
        }
        Handle h = kit.stream_create_file(c.ext == std::string("wav") ? wav : path, 0, 0,
                                          stream_decode | stream_float);
        ASSERT_NE(h, 0u) << audio_error_text(AudioKit::last_error());
        ChannelInfo info;
        ASSERT_TRUE(kit.channel_get_info(h, info));
        EXPECT_EQ(info.freq, c.rate);
        EXPECT_EQ(info.chans, 2);
        EXPECT_EQ(info.ctype, c.ctype);
        Pcm pcm = read_all(kit, h);
        EXPECT_NEAR(static_cast<double>(pcm.frames()), static_cast<double>(c.frames),
                    static_cast<double>(c.tolerance));
        // The first and last tenth of a second are left out, because a codec's edges can add or
        // lose crossings. Over the remaining 0.8 s a 440 Hz tone crosses zero about 704 times, so
        // one miscounted crossing moves the estimate by roughly 0.6 Hz and 3 Hz allows for a few.
        EXPECT_NEAR(zero_cross_frequency(pcm, pcm.rate / 10, pcm.frames() - pcm.rate / 10), 440.0, 3.0);
        // after the end the length is the decoded length
        EXPECT_EQ(kit.channel_get_length(h), pcm.frames() * 2 * 4);
        // The frame tolerance turned into seconds plus one millisecond: 0.001 s for the exact
        // rows, 2048 / 44100 + 0.001 = about 0.047 s for wma.
        EXPECT_NEAR(kit.channel_bytes_to_seconds(h, kit.channel_get_length(h)), 1.0,
                    c.tolerance / 44100.0 + 0.001);
        // at the end a read gives nothing and says so
        float buf[64];
        // data_float is a flag carried in the same argument as the byte count, here 256 bytes or
        // 32 stereo frames. The end is reported as -1 with err_ended, not as a read of 0 bytes.
        EXPECT_EQ(kit.channel_get_data(h, buf, sizeof(buf) | data_float), -1);
        EXPECT_EQ(AudioKit::last_error(), err_ended);
        EXPECT_TRUE(kit.channel_free(h));
    }
}

TEST_F(DecodeTest, LengthIsKnownBeforeDecodingForGaplessFiles) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    const std::string wav = media("len.wav");
    write_wav(wav, sine(300.0, 2.5));
    ASSERT_TRUE(ffmpeg_encode(wav, media("len.mp3"), {"-c:a", "libmp3lame", "-b:a", "192k"}));
    ASSERT_TRUE(ffmpeg_encode(wav, media("len.m4a"), {"-c:a", "aac"}));
    AudioKit kit(offline());
    for (const char* name : {"len.wav", "len.mp3", "len.m4a"}) {
        SCOPED_TRACE(name);
        Handle h = kit.stream_create_file(media(name), 0, 0, stream_decode | stream_float);
        ASSERT_NE(h, 0u);
        // 2.5 s are 110250 frames, 882000 bytes at 8 bytes a stereo float frame. Nothing has been
        // read yet, so the length must be known from opening alone. It also has to leave out the
        // padding: whole MP3 frames of 1152 or AAC frames of 1024 samples would come to at least
        // 110592.
        EXPECT_EQ(kit.channel_get_length(h), static_cast<std::int64_t>(2.5 * 44100) * 8);
        kit.channel_free(h);
    }
}

TEST_F(DecodeTest, TheHeaderReportsWhatAStreamOfTheFileWouldWithoutMakingOne) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    const std::string wav = media("head.wav");
    write_wav(wav, sine(300.0, 2.5));
    ASSERT_TRUE(ffmpeg_encode(wav, media("head.mp3"), {"-c:a", "libmp3lame", "-b:a", "192k"}));
    ASSERT_TRUE(ffmpeg_encode(wav, media("head.opus"), {"-c:a", "libopus", "-b:a", "64k"}));
    AudioKit kit(offline());
    for (const char* name : {"head.wav", "head.mp3", "head.opus"}) {
        // Header and stream get the same flags, with and without the prescan, so that both answers
        // rest on the same way of examining the file.
        for (const std::uint32_t flags :
             {stream_decode | stream_float, stream_decode | stream_float | stream_prescan}) {
            SCOPED_TRACE(std::string(name) + (flags & stream_prescan ? " scanned" : ""));
            FileHeader header;
            // Counted before the call, so a stream that file_header() made and left open would
            // show as a higher number afterwards.
            const int handles = kit.get_config(ConfigOption::handles);
            ASSERT_TRUE(kit.file_header(media(name), flags, header))
                << audio_error_text(AudioKit::last_error());
            EXPECT_LE(kit.get_config(ConfigOption::handles), handles);  // no stream was made
            Handle h = kit.stream_create_file(media(name), 0, 0, flags);
            ASSERT_NE(h, 0u);
            ChannelInfo info;
            ASSERT_TRUE(kit.channel_get_info(h, info));
            EXPECT_EQ(header.freq, info.freq);
            EXPECT_EQ(header.chans, info.chans);
            EXPECT_EQ(header.ctype, info.ctype);
            EXPECT_EQ(header.origres, info.origres);
            // The header counts frames and the channel bytes, hence the factor: for head.wav
            // 110250 * 2 * 4 = 882000.
            EXPECT_EQ(header.frames * header.chans * 4, kit.channel_get_length(h));
            EXPECT_DOUBLE_EQ(header.seconds(), kit.channel_bytes_to_seconds(h, kit.channel_get_length(h)));
            float kbps = 0;
            ASSERT_TRUE(kit.channel_get_attribute(h, Attribute::bitrate, kbps));
            EXPECT_NEAR(header.bitrate_kbps, kbps, 0.5);
            EXPECT_TRUE(kit.channel_free(h));
        }
    }
    FileHeader header;
    EXPECT_FALSE(kit.file_header(media("missing.mp3"), stream_decode, header));
    EXPECT_EQ(AudioKit::last_error(), err_file_open);
}

TEST_F(DecodeTest, SeekingLandsOnTheExactFrame) {
    const std::int64_t n = 3 * 44100;
    Pcm r = ramp(n, 44100, 1);
    // Float samples are needed here: neighbouring frames of the ramp differ by 1 / 132300, about
    // 7.6e-6, while a 16-bit step is about 3.1e-5 and would give some four frames the same value.
    write_wav(media("ramp.wav"), r, true);
    std::vector<std::string> files = {media("ramp.wav")};
    // Without ffmpeg, or when the encoding fails, the test goes on with the WAV alone instead of
    // skipping. s32 asks for samples finer than 16 bits, for the same reason as the float WAV.
    if (have_ffmpeg() &&
        ffmpeg_encode(media("ramp.wav"), media("ramp.flac"), {"-c:a", "flac", "-sample_fmt", "s32"}))
        files.push_back(media("ramp.flac"));
    AudioKit kit(offline());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        Handle h = kit.stream_create_file(path, 0, 0, stream_decode | stream_float);
        ASSERT_NE(h, 0u);
        // The order makes the seeks go forward, forward again, far back to frame 7 and then close
        // to the end, so a position kept from an earlier seek would show.
        for (std::int64_t target : {std::int64_t{12345}, std::int64_t{100000}, std::int64_t{7}, n - 10}) {
            ASSERT_TRUE(kit.channel_set_position(h, target * 4));
            EXPECT_EQ(kit.channel_get_position(h), target * 4);
            Pcm got = read_frames(kit, h, 4);
            ASSERT_GE(got.frames(), 1);
            // The ramp's value names the frame: target 12345 must read 12345 / 132300 = 0.09331.
            // The tolerance of 1e-6 is about a seventh of the step between frames, so landing one
            // frame off fails.
            EXPECT_NEAR(got.at(0, 0), static_cast<float>(target) / n, 1e-6);
            // The position moves by what was really delivered: after a full read of 4 mono frames
            // from 12345 it is 12349 * 4 = 49396.
            EXPECT_EQ(kit.channel_get_position(h), (target + got.frames()) * 4);
        }
        // beyond the end is refused and the position stays
        EXPECT_FALSE(kit.channel_set_position(h, (n + 1000) * 4));
        EXPECT_EQ(AudioKit::last_error(), err_position);
        kit.channel_free(h);
    }
}

TEST_F(DecodeTest, SeekingInAnMp3FindsAClickWithinAMillisecond) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    write_wav(media("click.wav"), clicks({44100 * 2}, 3.0));
    ASSERT_TRUE(
        ffmpeg_encode(media("click.wav"), media("click.mp3"), {"-c:a", "libmp3lame", "-b:a", "192k"}));
    AudioKit kit(offline());
    Handle h = kit.stream_create_file(media("click.mp3"), 0, 0, stream_decode | stream_float);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(kit.channel_set_position(h, kit.channel_seconds_to_bytes(h, 1.5)));
    Pcm got = read_frames(kit, h, 44100);
    // Lossy coding does not keep a one-sample click at its full height of 0.9, so a third of that
    // counts as found.
    std::int64_t at = first_above(got, 0.3f);
    ASSERT_GE(at, 0);
    // The click sits at 2.0 s and the read starts at 1.5 s, so it is due at frame 22050 of what
    // was read; 44.1 frames are one millisecond.
    EXPECT_NEAR(static_cast<double>(at), 0.5 * 44100, 44.1);
}

TEST_F(DecodeTest, AMemoryImageDecodesLikeTheFile) {
    Pcm tone = sine(1000.0, 0.5, 22050, 1);
    // Declared before the kit and therefore destroyed after it, so the image stays valid for as
    // long as the channel could look at it.
    std::vector<std::uint8_t> bytes = wav_bytes(tone);
    write_wav(media("m.wav"), tone);
    AudioKit kit(offline());
    Handle mem = kit.stream_create_memory(bytes, stream_decode | stream_float);
    Handle file = kit.stream_create_file(media("m.wav"), 0, 0, stream_decode | stream_float);
    ASSERT_NE(mem, 0u);
    ASSERT_NE(file, 0u);
    Pcm a = read_all(kit, mem);
    Pcm b = read_all(kit, file);
    EXPECT_EQ(a.rate, 22050);
    EXPECT_EQ(a.chans, 1);
    // Compared exactly, without a tolerance: both channels decode the same 16-bit data, so the
    // source of the bytes must make no difference.
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(a.frames(), 11025);
}

TEST_F(DecodeTest, SixteenBitChannelsGiveShortsAndCountTwoBytesPerSample) {
    write_wav(media("s.wav"), sine(441.0, 0.1));
    AudioKit kit(offline());
    // Without stream_float the channel delivers 16-bit samples, and lengths, reads and positions
    // are counted in 2 bytes each.
    Handle h = kit.stream_create_file(media("s.wav"), 0, 0, stream_decode);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(kit.channel_get_length(h), 4410 * 2 * 2);
    std::vector<std::int16_t> buf(4410 * 2);
    EXPECT_EQ(kit.channel_get_data(h, buf.data(), static_cast<std::uint32_t>(buf.size() * 2)), 4410 * 4);
    // Index 50 is the left sample of frame 25. There 441 * 25 / 44100 = 0.25 of a cycle has
    // passed, the crest of the sine, so about 16383 is expected; 2 steps are left for rounding.
    EXPECT_NEAR(buf[2 * 25], 0.5 * 32767 * std::sin(2 * M_PI * 441.0 * 25 / 44100), 2.0);
    EXPECT_EQ(kit.channel_get_position(h), 4410 * 4);
}

// An input that must be refused and the error it must leave. No bytes with `missing` false makes a
// file of length zero, which counts as a bad format, not as a file that cannot be opened.
struct BadInput {
    const char* name;
    std::vector<std::uint8_t> bytes;  // empty with `missing` = no file at all
    bool missing;
    int error;
};

TEST_F(DecodeTest, BadInputGivesAClearErrorAndALogLineWhileTheEngineKeepsPlaying) {
    std::vector<std::uint8_t> text(4000, 'x');
    std::vector<std::uint8_t> header = wav_bytes(sine(440, 0.001));
    header.resize(30);  // cut inside the format chunk
    // a head of -1, one byte and zeros: FFmpeg takes it for a game console's ADPCM, at a low score
    std::vector<std::uint8_t> guess(524, 0);
    std::fill(guess.begin(), guess.begin() + 4, 0xFF);
    guess[4] = 1;
    const std::vector<BadInput> cases = {
        {"guess.vornas", guess, false, err_file_format}, {"notes.mp3", text, false, err_file_format},
        {"empty.wav", {}, false, err_file_format},       {"missing.mp3", {}, true, err_file_open},
        {"cut.wav", header, false, err_file_format},
    };
    KitOptions o = offline();
    AudioKit kit(o);
    // something plays all along on device 0
    Handle mixer = kit.mixer_create(44100, 2, stream_float | mixer_nonstop);
    Handle tone = kit.stream_create_silent(44100, 2, stream_decode | stream_float, 0);
    ASSERT_TRUE(kit.mixer_add_channel(mixer, tone, 0));
    ASSERT_TRUE(kit.channel_play(mixer, false));
    RecordingSink heard;
    // The sink counts the frames the mixer renders, which is how the loop below notices an
    // interruption.
    ASSERT_NE(kit.sink_attach(mixer, &heard, 0), 0u);
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = media(c.name);
        if (!c.missing) vorna::test::write_bytes(path, c.bytes);
        std::int64_t before = heard.frames();
        ASSERT_TRUE(kit.advance(0.05));
        EXPECT_EQ(kit.stream_create_file(path, 0, 0, stream_decode | stream_float), 0u);
        EXPECT_EQ(AudioKit::last_error(), c.error);
        EXPECT_FALSE(audio_error_text(c.error).empty());
        ASSERT_TRUE(kit.advance(0.05));
        // The two advances around the refused open render 0.05 s each: 2 * 2205 = 4410 frames.
        // Fewer would mean that the failure held up the mixer.
        EXPECT_EQ(heard.frames() - before, 4410);
        // The log is not emptied between the cases, but each case has its own file name, so a line
        // from an earlier one cannot match.
        std::string log = vorna::test::read_text(debug_log_path());
        EXPECT_NE(log.find(std::string("Audio: cannot open \"") + path + "\": " + audio_error_text(c.error)),
                  std::string::npos);
    }
}

TEST_F(DecodeTest, AFewFramesOfRawMp3OrAacOpenThoughFFmpegBarelyRecognisesThem) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    // 0.06 s are 2646 samples, little more than two MP3 frames of 1152 or two AAC frames of 1024,
    // so format detection has few frame headers to go by.
    write_wav(media("blip.wav"), sine(440.0, 0.06, 44100, 1));
    // Leaving out the Xing frame and the ID3 tag takes away the plainest signs of an MP3, and the
    // .bin ending gives no hint either. That ending is also why the output format has to be named
    // with -f.
    ASSERT_TRUE(ffmpeg_encode(
        media("blip.wav"), media("blip.bin"),
        {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3"}));
    ASSERT_TRUE(ffmpeg_encode(media("blip.wav"), media("blip.adts"), {"-c:a", "aac", "-f", "adts"}));
    AudioKit kit(offline());
    for (const char* name : {"blip.bin", "blip.adts"}) {
        SCOPED_TRACE(name);
        Handle h = kit.stream_create_file(media(name), 0, 0, stream_decode | stream_float);
        ASSERT_NE(h, 0u) << AudioKit::last_error();
        Pcm got = read_all(kit, h);
        // A stream that opened but decoded to silence would pass the check above; the tone was
        // made with an amplitude of 0.5.
        EXPECT_GT(peak(got, 0, got.frames()), 0.3f);
    }
}

TEST_F(DecodeTest, ATruncatedFileDecodesWhatItHasAndEnds) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    write_wav(media("full.wav"), sine(500.0, 2.0));
    ASSERT_TRUE(ffmpeg_encode(media("full.wav"), media("full.mp3"), {"-c:a", "libmp3lame", "-b:a", "128k"}));
    std::vector<std::uint8_t> bytes = vorna::test::read_bytes(media("full.mp3"));
    bytes.resize(bytes.size() / 2);
    vorna::test::write_bytes(media("half.mp3"), bytes);
    AudioKit kit(offline());
    Handle h = kit.stream_create_file(media("half.mp3"), 0, 0, stream_decode | stream_float);
    ASSERT_NE(h, 0u);
    Pcm got = read_all(kit, h);
    // At a constant bitrate half the bytes hold about half of the 2 s, or 44100 frames. The 2000
    // frames of slack cover the tag, the frame cut in two and the encoder's padding.
    EXPECT_NEAR(static_cast<double>(got.frames()), 44100.0, 2000.0);
    // The head of the file was written for the full 2 s, so once the end was reached the length
    // has to follow the decoded frames.
    EXPECT_EQ(kit.channel_get_length(h), got.frames() * 8);
}

TEST_F(DecodeTest, AStreamOfNoFramesEndsAtOnceAndLeavesItsMixer) {
    write_wav(media("none.wav"), silence(0.0));
    AudioKit kit(offline());
    Handle h = kit.stream_create_file(media("none.wav"), 0, 0, stream_decode | stream_float);
    ASSERT_NE(h, 0u) << audio_error_text(AudioKit::last_error());
    float buf[16];
    EXPECT_EQ(kit.channel_get_data(h, buf, sizeof(buf) | data_float), -1);
    EXPECT_EQ(AudioKit::last_error(), err_ended);
    EXPECT_EQ(kit.channel_get_length(h), 0);  // known once the end was reached
    Handle m = kit.mixer_create(44100, 2, stream_decode | stream_float | mixer_nonstop);
    Handle again = kit.stream_create_file(media("none.wav"), 0, 0, stream_decode | stream_float);
    // With stream_autofree the channel is given up when it ends, which for a stream without frames
    // is as soon as the mixer asks it for data.
    ASSERT_TRUE(kit.mixer_add_channel(m, again, stream_autofree));
    EXPECT_EQ(read_frames(kit, m, 441).frames(), 441);
    kit.flush_syncs();
    // -1 is the answer for a handle that no longer exists. It is asked for after flush_syncs(),
    // not straight after the read.
    EXPECT_EQ(kit.channel_get_device(again), -1);
    // 1e-9 s is about 0.00004 of a frame, so this stream holds none. Creating it succeeds all the
    // same, and its first read reports the end.
    Handle empty = kit.stream_create_silent(44100, 2, stream_decode | stream_float, 1e-9);
    ASSERT_NE(empty, 0u);
    EXPECT_EQ(kit.channel_get_data(empty, buf, sizeof(buf) | data_float), -1);
}

TEST_F(DecodeTest, AFreedHandleAnswersNotAChannelEverywhere) {
    AudioKit kit(offline());
    Handle h = kit.stream_create_silent(44100, 2, stream_decode | stream_float, 1.0);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(kit.channel_free(h));
    ChannelInfo info;
    float level[2];
    float v = 0;
    char buf[16];
    // Each call answers with the failure value of its return type: false, -1 for device, position,
    // length and data, 0 where a handle is returned.
    EXPECT_FALSE(kit.channel_get_info(h, info));
    EXPECT_EQ(AudioKit::last_error(), err_handle);
    EXPECT_EQ(audio_error_text(AudioKit::last_error()), "invalid handle");
    EXPECT_EQ(kit.channel_get_device(h), -1);
    EXPECT_EQ(kit.channel_get_position(h), -1);
    EXPECT_EQ(kit.channel_get_length(h), -1);
    EXPECT_FALSE(kit.channel_set_position(h, 0));
    EXPECT_EQ(kit.channel_get_data(h, buf, sizeof(buf)), -1);
    EXPECT_FALSE(kit.channel_get_attribute(h, Attribute::volume, v));
    EXPECT_FALSE(kit.channel_get_level_ex(h, level, 0.02));
    EXPECT_EQ(kit.mixer_channel_get_mixer(h), 0u);
    EXPECT_EQ(kit.channel_set_sync(h, sync_end, 0, nullptr, 0), 0u);
    EXPECT_FALSE(kit.channel_free(h));
    EXPECT_EQ(AudioKit::last_error(), err_handle);
    // a new channel does not take the old handle
    Handle again = kit.stream_create_silent(44100, 2, stream_decode | stream_float, 1.0);
    EXPECT_NE(again, h);
    // Asked again now that a new channel exists: the old number must stay dead and not lead to
    // that channel.
    EXPECT_EQ(kit.channel_get_device(h), -1);
    EXPECT_EQ(kit.channel_get_device(again), 0);
}

}  // namespace
}  // namespace vorna::audio::test
