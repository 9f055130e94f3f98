// Encoders: files and streams that FFmpeg decodes back to the tone that went in, the option texts'
// mapping, refusals, pausing, the queue and what is left on disk after a failure.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/encode/decoded_audio.h"
#include "platform/encode/encode_plan.h"
#include "platform/encode/encoder.h"
#include "support/test_support.h"

using namespace vorna;
namespace fs = std::filesystem;

namespace {

// The directory iterator gives no fixed order, so the names are sorted to compare with a literal
// list. Whatever lies in the folder is listed, which is how a temporary file left behind by an
// encoder shows up in the tests.
std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Feeds `seconds` of the test tone in blocks of 1024 frames, as a mixer would.
void feed_tone(Encoder& enc, const PcmFormat& f, double seconds, std::size_t* start = nullptr) {
    // The position counts frames since the start of the tone, so a caller that passes `start` gets
    // a sine that runs on without a jump in phase from one call to the next. Without it the tone
    // begins at frame 0.
    std::size_t pos = start ? *start : 0;
    const std::size_t total = static_cast<std::size_t>(seconds * f.sample_rate);
    for (std::size_t done = 0; done < total;) {
        // The last block takes what is left: 2.5 s at 44100 Hz is 110250 frames, so 107 full
        // blocks are followed by one of 682.
        const std::size_t n = std::min<std::size_t>(1024, total - done);
        const auto block = test::sine_block(f.sample_rate, f.channels, n, pos);
        // A fatal assertion leaves this helper but not the test that called it. In that case
        // `*start` keeps its old value and the caller runs on with the test already marked as
        // failed.
        ASSERT_TRUE(enc.write(block.data(), n));
        pos += n;
        done += n;
    }
    if (start) *start = pos;
}

// One row of the round-trip table: what the encoder is given, then what FFmpeg must find in the
// finished file. The fields are filled by position, so a new field has to go into all rows at the
// same place.
struct RoundTrip {
    const char* name;
    EncoderKind kind;
    const char* options;
    const char* file;
    // For the lossless formats this picks the sample depth of the file: WAV becomes 16-bit integer
    // or 32-bit float, FLAC 16 or 24 bits.
    bool pcm_16bit;
    PcmFormat source;
    const char* codec;      // decoder FFmpeg picks for the file
    const char* container;  // demuxer
    // It can differ from the source's rate: the 64 kbit/s MP3 row goes from 44100 to 22050 Hz
    // without being asked to, and the Opus rows go from 44100 to 48000.
    int rate;               // rate of the file
    int channels;
    // MP3 rows with `-t` allow 1105 frames more than the row without it. They carry no info tag,
    // so the decoder is not told how much encoder delay to skip.
    long extra_max;  // decoded frames beyond the input's: the codec's priming and padding
    double exact;    // largest sample error allowed for lossless formats, 0 = lossy
};

// clang-format off
const RoundTrip round_trips[] = {
    {"mp3_128_joint", EncoderKind::mp3, "--noreplaygain -t  --resample 44100 -m j -b 128", "a.mp3", false, {44100, 2}, "mp3float", "mp3", 44100, 2, 1105 + 1152, 0},
    {"mp3_with_info_tag", EncoderKind::mp3, "-m j -b 192", "tag.mp3", false, {44100, 2}, "mp3float", "mp3", 44100, 2, 1152, 0},
    {"mp3_64_half_rate", EncoderKind::mp3, "--noreplaygain -t -m j -b 64", "b.mp3", false, {44100, 2}, "mp3float", "mp3", 22050, 2, 1105 + 576, 0},
    {"mp3_mono_from_stereo", EncoderKind::mp3, "--noreplaygain -t  --resample 44100 -m m -b 48", "c.mp3", false, {44100, 2}, "mp3float", "mp3", 44100, 1, 1105 + 1152, 0},
    {"mp3_spot_resample_44", EncoderKind::mp3, "--noreplaygain -t -m j --resample 44 -b 96", "d.mp3", false, {48000, 2}, "mp3float", "mp3", 44100, 2, 1105 + 1152, 0},
    {"aac_m4a", EncoderKind::aac, "--bitrate 128000 --vbr 0 --object-type 5", "e.m4a", false, {44100, 2}, "aac", "mov,mp4,m4a,3gp,3g2,mj2", 44100, 2, 1024, 0},
    {"aac_adts", EncoderKind::aac, "--bitrate 96000 --vbr 0 --object-type 2", "f.aac", false, {44100, 2}, "aac", "aac", 44100, 2, 2048, 0},
    {"opus_48k_from_44k", EncoderKind::opus, "--bitrate 64", "g.opus", false, {44100, 2}, "opus", "ogg", 48000, 2, 960, 0},
    {"opus_mono", EncoderKind::opus, "--bitrate 20", "h.opus", false, {44100, 1}, "opus", "ogg", 48000, 1, 960, 0},
    {"flac_16", EncoderKind::flac, "", "i.flac", true, {44100, 2}, "flac", "flac", 44100, 2, 0, 1.0 / 32768},
    {"flac_24_mono", EncoderKind::flac, "", "j.flac", false, {44100, 1}, "flac", "flac", 44100, 1, 0, 1.0 / 8388608},
    {"wav_16", EncoderKind::wav, "", "k.wav", true, {44100, 2}, "pcm_s16le", "wav", 44100, 2, 0, 1.0 / 32768},
    {"wav_float", EncoderKind::wav, "", "l.wav", false, {48000, 2}, "pcm_f32le", "wav", 48000, 2, 0, 0.0},
};
// clang-format on

class EncoderRoundTrip : public test::AppFolderFixture, public ::testing::WithParamInterface<RoundTrip> {};

}  // namespace

// Runs once for each row of round_trips: encode a known tone to a file, check the names on disk
// before and after the close, then decode the file and compare it with the same tone computed
// again.
TEST_P(EncoderRoundTrip, DecodesBackToTheToneThatWentIn) {
    const RoundTrip& c = GetParam();
    test::TempFolder out;
    EncoderSettings s;
    s.kind = c.kind;
    s.options = c.options;
    s.file_path = out.file(c.file);
    s.pcm_16bit = c.pcm_16bit;
    Encoder enc(s);
    ASSERT_TRUE(enc.open(c.source)) << enc.status().text;
    EXPECT_EQ(enc.activity(), EncoderActivity::running);
    const double seconds = 2.5;
    feed_tone(enc, c.source, seconds);
    // Nothing carries the final name until the file is complete.
    EXPECT_FALSE(fs::exists(s.file_path));
    // Closing writes out what the codec still holds and gives the file its final name, so the
    // folder listing and the decoding have to come after it.
    ASSERT_TRUE(enc.close()) << enc.status().text;
    EXPECT_EQ(enc.activity(), EncoderActivity::stopped);
    // The listing must hold this one name, which also proves that the file used while encoding is
    // gone.
    EXPECT_EQ(files_in(out.path()), std::vector<std::string>{c.file});

    const test::DecodedAudio d = test::decode_audio_file(s.file_path);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.codec, c.codec);
    EXPECT_EQ(d.container, c.container);
    EXPECT_EQ(d.sample_rate, c.rate);
    EXPECT_EQ(d.channels, c.channels);
    // The length is counted at the file's rate, not the source's: 2.5 s gives 110250 frames at
    // 44100 Hz, 55125 at 22050 and 120000 at 48000.
    const long expected = std::lround(seconds * c.rate);
    const long got = static_cast<long>(d.frames());
    EXPECT_GE(got, expected - 64) << "decoded frames";  // a resampler may end a few frames short
    EXPECT_LE(got, expected + c.extra_max) << "decoded frames";

    // The float WAV row has an allowed error of 0, the value that otherwise marks a lossy format,
    // so WAV is named here to have its samples compared as well.
    if (c.exact > 0 || c.kind == EncoderKind::wav) {
        // The reference is as long as the decoded audio, which keeps the index within d.samples.
        // It starts at frame 0 as feed_tone did, so both come from the same arithmetic and the
        // float WAV can be required to match exactly.
        const auto ref = test::sine_block(c.source.sample_rate, c.source.channels, d.frames());
        double worst = 0;
        for (std::size_t i = 0; i < ref.size(); ++i)
            worst = std::max(worst, std::fabs(double(ref[i]) - d.samples[i]));
        // The limit is one step of the file's sample depth: 1/32768 for 16 bits, 1/8388608 for 24
        // bits and no difference at all for float.
        EXPECT_LE(worst, c.exact) << "lossless output differs from the input";
    } else if (c.channels == 2) {
        // sine_block puts 440 Hz on the left channel and 1000 Hz on the right, so swapped or mixed
        // channels fail here too.
        EXPECT_GT(test::tone_purity(d.channel(0), d.sample_rate, 440.0), 0.95);
        EXPECT_GT(test::tone_purity(d.channel(1), d.sample_rate, 1000.0), 0.95);
    } else {
        // A mono file of a stereo source carries both tones, a mono source its one tone.
        const double p440 = test::tone_purity(d.channel(0), d.sample_rate, 440.0);
        // Mixed down in equal parts, each tone holds about half of the power. Together they must
        // make up over 0.9, and the lower bound of 0.3 for 440 Hz catches a mix that took just the
        // right channel.
        if (c.source.channels == 2) {
            EXPECT_GT(p440 + test::tone_purity(d.channel(0), d.sample_rate, 1000.0), 0.9);
            EXPECT_GT(p440, 0.3);
        } else {
            EXPECT_GT(p440, 0.95);
        }
    }
    // The depth is read from the stream's own header, since samples decoded to float no longer
    // show it.
    if (c.kind == EncoderKind::flac) {
        EXPECT_EQ(d.bits_per_raw_sample, c.pcm_16bit ? 16 : 24);
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, EncoderRoundTrip, ::testing::ValuesIn(round_trips),
                         [](const auto& info) { return std::string(info.param.name); });

// Encodes 20 seconds of noise with each codec and works out the bitrate from the size of the file,
// so container overhead counts towards it.
TEST(EncoderRoundTripRates, LossyBitratesAreKept) {
    // The bitrate the option asks for is the one the file has.
    struct Case {
        EncoderKind kind;
        const char* options;
        const char* file;
        double kbps;
    } cases[] = {
        {EncoderKind::mp3, "--noreplaygain -t  --resample 44100 -m j -b 128", "a.mp3", 128},
        {EncoderKind::mp3, "--noreplaygain -t -m m -b 32", "b.mp3", 32},
        {EncoderKind::aac, "--bitrate 192000 --vbr 0 --object-type 2", "c.aac", 192},
        {EncoderKind::opus, "--bitrate 96 --hard-cbr", "d.opus", 96},
    };
    test::TempFolder out;
    for (const Case& c : cases) {
        EncoderSettings s;
        s.kind = c.kind;
        s.options = c.options;
        s.file_path = out.file(c.file);
        Encoder enc(s);
        // The row that asks for mono with `-m m` is also fed a mono source, so no downmix is
        // involved; the other rows are fed stereo.
        const PcmFormat f{
            44100,
            c.kind == EncoderKind::mp3 && std::string(c.options).find("-m m") != std::string::npos ? 1 : 2};
        ASSERT_TRUE(enc.open(f)) << enc.status().text;
        // Noise-like content so that VBR codecs need their whole budget.
        std::vector<float> block(4410 * 2 * f.channels);
        // The seed is fixed and set anew for each case, so all runs encode the same noise and the
        // measured size does not vary by chance.
        std::uint32_t seed = 1;
        for (int k = 0; k < 100; ++k) {
            for (float& v : block) {
                // The unsigned product wraps at 32 bits, which the generator relies on. The shift
                // keeps the upper 24 bits, which a float holds exactly; dividing by 2^24 and
                // subtracting 0.5 gives -0.5 up to 0.5, and the factor 0.6 brings that to -0.3 up
                // to 0.3.
                seed = seed * 1664525u + 1013904223u;
                v = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.6f;
            }
            // write counts frames, not samples. The block holds 4410 * 2 frames for either channel
            // count, so each call passes 8820.
            ASSERT_TRUE(enc.write(block.data(), block.size() / f.channels));
        }
        ASSERT_TRUE(enc.close());
        // 100 blocks of 8820 frames are 882000 frames, or 20 s at 44100 Hz.
        const double seconds = 100 * 8820.0 / 44100.0;
        const double kbps = static_cast<double>(fs::file_size(s.file_path)) * 8 / seconds / 1000;
        // The tolerance is a tenth of the target. At 128 kbit/s the 20 s should take 320000 bytes,
        // and 115.2 to 140.8 kbit/s passes.
        EXPECT_NEAR(kbps, c.kbps, c.kbps * 0.1) << c.options;
    }
}

// Checks the plan alone: plan_encoder turns an option text, a source format and a file name into
// codec settings, and no Encoder is opened.
TEST(EncodePlanTable, OptionTextsMapOntoTheEncoders) {
    struct Case {
        EncoderKind kind;
        const char* options;
        PcmFormat source;
        // The name matters for AAC: x.m4a selects the "ipod" container, while x.aac and an empty
        // name select raw ADTS.
        const char* file;
        const char* codec;
        const char* container;
        // Without `--resample` the planner picks the rate itself. MP3 at 64 kbit/s stereo drops
        // from 44100 to 22050 Hz and a 96000 Hz source comes down to 48000; Opus raises 44100 to
        // 48000 but keeps 16000.
        int rate;
        int channels;
        // In bits per second, although the MP3 and Opus options are given in kilobits. It is 0
        // where no bitrate is set: quality-based MP3 (`-V`) and the lossless formats.
        std::int64_t bit_rate;
        RateControl control;
        // The lists are compared element by element, so the order in which the planner adds its
        // options is part of what is checked.
        std::vector<std::pair<std::string, std::string>> codec_options;
        std::vector<std::pair<std::string, std::string>> container_options;
        // clang-format off
    } cases[] = {
        {EncoderKind::mp3, "--noreplaygain -t  --resample 44100 -m j -b 128", {44100, 2}, "x.mp3", "libmp3lame", "mp3", 44100, 2, 128000, RateControl::constant, {{"joint_stereo", "1"}}, {{"id3v2_version", "0"}, {"write_xing", "0"}}},
        {EncoderKind::mp3, "--noreplaygain -t -m j -b 64", {44100, 2}, "x.mp3", "libmp3lame", "mp3", 22050, 2, 64000, RateControl::constant, {{"joint_stereo", "1"}}, {{"id3v2_version", "0"}, {"write_xing", "0"}}},
        {EncoderKind::mp3, "--noreplaygain -t -m m -b 24", {44100, 2}, "x.mp3", "libmp3lame", "mp3", 22050, 1, 24000, RateControl::constant, {{"joint_stereo", "0"}}, {{"id3v2_version", "0"}, {"write_xing", "0"}}},
        {EncoderKind::mp3, "--noreplaygain -t -m m --resample 44 -b 48", {44100, 1}, "x.mp3", "libmp3lame", "mp3", 44100, 1, 48000, RateControl::constant, {{"joint_stereo", "0"}}, {{"id3v2_version", "0"}, {"write_xing", "0"}}},
        {EncoderKind::mp3, "-m s -V 2", {48000, 2}, "x.mp3", "libmp3lame", "mp3", 48000, 2, 0, RateControl::variable, {{"joint_stereo", "0"}}, {{"id3v2_version", "0"}, {"write_xing", "1"}}},
        {EncoderKind::mp3, "--abr 100", {96000, 2}, "", "libmp3lame", "mp3", 48000, 2, 100000, RateControl::average, {{"joint_stereo", "1"}, {"abr", "1"}}, {{"id3v2_version", "0"}, {"write_xing", "1"}}},
        {EncoderKind::aac, "--bitrate 128000 --vbr 0 --object-type 5", {44100, 2}, "x.m4a", "aac", "ipod", 44100, 2, 128000, RateControl::constant, {{"profile", "aac_low"}}, {}},
        {EncoderKind::aac, "--bitrate 64000 --vbr 0 --object-type 29", {44100, 2}, "x.aac", "aac", "adts", 44100, 2, 64000, RateControl::constant, {{"profile", "aac_low"}}, {}},
        {EncoderKind::aac, "--bitrate 320000 --vbr 0 --object-type 2", {44100, 2}, "", "aac", "adts", 44100, 2, 320000, RateControl::constant, {{"profile", "aac_low"}}, {}},
        {EncoderKind::opus, "--bitrate 20", {44100, 1}, "x.opus", "libopus", "ogg", 48000, 1, 20000, RateControl::variable, {{"vbr", "on"}}, {}},
        {EncoderKind::opus, "--bitrate 128 --cvbr", {48000, 2}, "", "libopus", "ogg", 48000, 2, 128000, RateControl::constrained, {{"vbr", "constrained"}}, {}},
        {EncoderKind::opus, "--bitrate 32 --hard-cbr --framesize 10", {16000, 2}, "", "libopus", "ogg", 16000, 2, 32000, RateControl::constant, {{"frame_duration", "10"}, {"vbr", "off"}}, {}},
        {EncoderKind::flac, "", {44100, 2}, "x.flac", "flac", "flac", 44100, 2, 0, RateControl::lossless, {}, {}},
        {EncoderKind::flac, "--ogg --no-padding --no-seektable --limit-min-bitrate", {44100, 2}, "", "flac", "ogg", 44100, 2, 0, RateControl::lossless, {}, {}},
        {EncoderKind::wav, "", {22050, 1}, "x.wav", "", "wav", 22050, 1, 0, RateControl::lossless, {}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // The last field is the 16-bit flag; the FLAC check further down sets it to true and gets
        // 16 bits per sample.
        const EncodePlanResult r = plan_encoder({c.kind, c.options, c.source, c.file, false});
        ASSERT_TRUE(r.ok()) << r.status.text;
        EXPECT_EQ(r.plan.codec, c.codec);
        EXPECT_EQ(r.plan.container, c.container);
        EXPECT_EQ(r.plan.sample_rate, c.rate);
        EXPECT_EQ(r.plan.channels, c.channels);
        EXPECT_EQ(r.plan.bit_rate, c.bit_rate);
        EXPECT_EQ(r.plan.rate_control, c.control);
        EXPECT_EQ(r.plan.codec_options, c.codec_options);
        EXPECT_EQ(r.plan.container_options, c.container_options);
    }
    // The details that do not fit the table.
    EXPECT_EQ(plan_encoder({EncoderKind::mp3, "-m j -V 2 -q 0", {44100, 2}, "", false}).plan.vbr_quality,
              2.0);
    // `-h` and `--comp 5` and `-8` are three spellings from three encoders that all end up in
    // compression_level, as 2, 5 and 8.
    EXPECT_EQ(plan_encoder({EncoderKind::mp3, "-h -b 128", {44100, 2}, "", false}).plan.compression_level, 2);
    EXPECT_EQ(plan_encoder({EncoderKind::opus, "--comp 5", {48000, 2}, "", false}).plan.compression_level, 5);
    EXPECT_EQ(plan_encoder({EncoderKind::flac, "-8", {48000, 2}, "", false}).plan.compression_level, 8);
    EXPECT_EQ(plan_encoder({EncoderKind::flac, "--no-padding", {48000, 2}, "", false}).plan.metadata_padding,
              0);
    EXPECT_EQ(plan_encoder({EncoderKind::flac, "", {48000, 2}, "", true}).plan.bits_per_sample, 16);
    // A note is left when the plan departs from the request. Object type 2 is AAC-LC and is met as
    // asked; type 5 is replaced by AAC-LC, so its plan must carry a note.
    EXPECT_TRUE(plan_encoder({EncoderKind::aac, "--bitrate 128000 --object-type 2", {44100, 2}, "", false})
                    .plan.notes.empty());
    EXPECT_FALSE(plan_encoder({EncoderKind::aac, "--bitrate 128000 --object-type 5", {44100, 2}, "", false})
                     .plan.notes.empty());
}

// The rows cover rates and bitrates outside what a codec takes, values that are missing or
// malformed (`-b`, `128k`) and options that are not known. An unknown option is refused, not
// skipped.
TEST(EncodePlanTable, ImpossibleRatesAndOptionsAreRefusedWithAReason) {
    struct Case {
        EncoderKind kind;
        const char* options;
        PcmFormat source;
        // The code tells the kinds of refusal apart: a source with 0 Hz is a wrong rate, one with
        // 0 channels a wrong sample format, and an AAC object type that cannot be encoded a codec
        // error.
        int code;
    } cases[] = {
        {EncoderKind::mp3, "--resample 96000 -b 128", {44100, 2}, encode_error::illegal_rate},
        {EncoderKind::mp3,
         "--resample 44100 -b 24",
         {44100, 1},
         encode_error::illegal_parameter},  // not MPEG-1
        {EncoderKind::mp3,
         "--resample 22050 -b 192",
         {44100, 2},
         encode_error::illegal_parameter},  // not MPEG-2
        {EncoderKind::mp3, "-b 100", {44100, 2}, encode_error::illegal_parameter},
        {EncoderKind::mp3, "-m x -b 128", {44100, 2}, encode_error::illegal_parameter},
        {EncoderKind::mp3, "-b", {44100, 2}, encode_error::illegal_parameter},
        {EncoderKind::mp3, "--preset insane", {44100, 2}, encode_error::illegal_parameter},
        {EncoderKind::mp3, "-b 128", {0, 2}, encode_error::illegal_rate},
        {EncoderKind::mp3, "-b 128", {44100, 0}, encode_error::sample_format},
        {EncoderKind::aac,
         "--bitrate 600000 --vbr 0 --object-type 2",
         {44100, 2},
         encode_error::illegal_parameter},
        {EncoderKind::aac, "--bitrate 128000 --object-type 39", {44100, 2}, encode_error::codec},
        {EncoderKind::aac, "--bitrate 128000 --vbr 3", {44100, 2}, encode_error::illegal_parameter},
        {EncoderKind::aac, "--bitrate 128k", {44100, 2}, encode_error::illegal_parameter},
        {EncoderKind::opus, "--bitrate 600", {48000, 2}, encode_error::illegal_parameter},
        {EncoderKind::opus, "--bitrate 2", {48000, 2}, encode_error::illegal_parameter},
        {EncoderKind::opus, "--framesize 30", {48000, 2}, encode_error::illegal_parameter},
        {EncoderKind::flac, "", {1000000, 2}, encode_error::illegal_rate},
        {EncoderKind::flac, "--lax", {44100, 2}, encode_error::illegal_parameter},
        {EncoderKind::wav, "-b 16", {44100, 2}, encode_error::illegal_parameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // No file name is given, so each refusal comes from the options and the source format
        // alone.
        const EncodePlanResult r = plan_encoder({c.kind, c.options, c.source, "", false});
        EXPECT_EQ(r.status.code, c.code) << r.status.text;
        EXPECT_FALSE(r.status.text.empty());
    }
}

class EncoderBehaviour : public test::AppFolderFixture {};

TEST_F(EncoderBehaviour, ARefusedStartLeavesNoFileAndLogsTheReason) {
    test::TempFolder out;
    EncoderSettings s;
    s.kind = EncoderKind::mp3;
    // Small `--resample` values are read as kHz: 96 becomes the 96000 Hz named in the log line
    // below, just as 44 becomes 44100 in the tables above.
    s.options = "--noreplaygain -t --resample 96 -b 128";
    s.file_path = out.file("x.mp3");
    Encoder enc(s);
    EXPECT_FALSE(enc.open({44100, 2}));
    EXPECT_EQ(enc.status().code, encode_error::illegal_rate);
    EXPECT_EQ(enc.activity(), EncoderActivity::stopped);
    const float block[4] = {};
    // After a failed open the encoder must still take calls and answer them with false. The four
    // samples are two stereo frames.
    EXPECT_FALSE(enc.write(block, 2));
    EXPECT_FALSE(enc.close());
    // The options are refused before any file is created, so the folder stays empty.
    EXPECT_TRUE(files_in(out.path()).empty());
    const std::string log = test::read_text(debug_log_path());
    EXPECT_NE(log.find("Error on encoder MP3: 96000 Hz is not an MP3 sample rate (8000 to 48000 Hz) (25)"),
              std::string::npos)
        << log;

    // A folder that does not exist.
    s.options = "-b 128";
    // These options are valid, so this start gets past the plan and fails when the file is
    // created. It must give a different code and a text that names the path.
    s.file_path = out.file("missing/x.mp3");
    Encoder enc2(s);
    EXPECT_FALSE(enc2.open({44100, 2}));
    EXPECT_EQ(enc2.status().code, encode_error::create_file);
    EXPECT_NE(enc2.status().text.find("missing"), std::string::npos);
}

TEST_F(EncoderBehaviour, HeAacPresetsEncodeAacLcAndSaySo) {
    test::TempFolder out;
    EncoderSettings s;
    s.kind = EncoderKind::aac;
    s.options = "--bitrate 64000 --vbr 0 --object-type 29";
    s.file_path = out.file("x.aac");
    Encoder enc(s);
    ASSERT_TRUE(enc.open({44100, 2}));
    feed_tone(enc, {44100, 2}, 1.0);
    ASSERT_TRUE(enc.close());
    // FFmpeg's decoder is called "aac" for HE-AAC as well, so the decoded file cannot show the
    // replacement. The log line checked below does.
    const test::DecodedAudio d = test::decode_audio_file(s.file_path);
    EXPECT_EQ(d.codec, "aac");
    EXPECT_EQ(d.channels, 2);
    const std::string log = test::read_text(debug_log_path());
    EXPECT_NE(log.find("AAC: HE-AACv2 (object type 29) is not available here, encoding AAC-LC"),
              std::string::npos);
}

TEST_F(EncoderBehaviour, PausedBlocksAreDroppedAndNotCounted) {
    // Queued, as the recorder and the renderer use it: 1 s running, 1 s paused, 1 s running.
    test::TempFolder out;
    EncoderSettings s;
    s.kind = EncoderKind::wav;
    s.pcm_16bit = true;
    s.file_path = out.file("rec.wav");
    s.queued = true;
    s.queue_seconds = 0.2;  // smaller than what is fed, so the producer waits on the worker
    // The encoder is open but takes nothing in until set_paused(false), so the half second fed
    // first must not appear in the file.
    s.start_paused = true;
    Encoder enc(s);
    const PcmFormat f{44100, 2};
    ASSERT_TRUE(enc.open(f));
    EXPECT_EQ(enc.activity(), EncoderActivity::paused);
    std::size_t pos = 0;
    feed_tone(enc, f, 0.5, &pos);  // before the first sound: dropped
    EXPECT_EQ(enc.input_frames(), 0u);
    enc.set_paused(false);
    EXPECT_EQ(enc.activity(), EncoderActivity::running);
    // The position moves on during a pause too, since feed_tone does not know that its blocks are
    // dropped. The first kept stretch therefore begins at frame 22050 and the second at 110250.
    const std::size_t first = pos;
    feed_tone(enc, f, 1.0, &pos);
    enc.set_paused(true);
    feed_tone(enc, f, 1.0, &pos);
    enc.set_paused(false);
    const std::size_t second = pos;
    feed_tone(enc, f, 1.0, &pos);
    // Two kept seconds are 88200 frames. The check comes before the close, while the worker may
    // still have blocks to encode, so the count has to include what is waiting in the queue.
    EXPECT_EQ(enc.input_frames(), 88200u);
    // This is measured as float input, 88200 * 2 channels * 4 bytes = 705600, although the file
    // itself stores 16-bit samples.
    EXPECT_EQ(enc.input_float_bytes(), 88200u * 2 * 4);
    ASSERT_TRUE(enc.close());

    const test::DecodedAudio d = test::decode_audio_file(s.file_path);
    // The exact count proves two things: blocks queued before a pause are still encoded, and
    // nothing from the pause slips in. It is fatal because the loop below indexes the samples by
    // this length.
    ASSERT_EQ(d.frames(), 88200u);
    // The expected audio is the two kept stretches joined directly, with the phase jump that the
    // dropped second leaves between them.
    auto expect = test::sine_block(44100, 2, 44100, first);
    const auto tail = test::sine_block(44100, 2, 44100, second);
    expect.insert(expect.end(), tail.begin(), tail.end());
    double worst = 0;
    for (std::size_t i = 0; i < expect.size(); ++i)
        worst = std::max(worst, std::fabs(double(expect[i]) - d.samples[i]));
    EXPECT_LE(worst, 1.0 / 32768);
}

TEST_F(EncoderBehaviour, AStreamWithoutFileGoesToTheCallbackAndDecodes) {
    struct Case {
        EncoderKind kind;
        const char* options;
        const char* codec;
    } cases[] = {
        {EncoderKind::flac, "--ogg --no-padding --no-seektable --limit-min-bitrate", "flac"},
        {EncoderKind::opus, "--bitrate 64 --cvbr", "opus"},
        {EncoderKind::mp3, "--noreplaygain -t  --resample 44100 -m j -b 128", "mp3float"},
        {EncoderKind::aac, "--bitrate 128000 --vbr 0 --object-type 2", "aac"},
    };
    test::TempFolder out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // Declared before the encoder, so it outlives the callback that holds a reference to it.
        std::vector<std::uint8_t> bytes;
        EncoderSettings s;
        s.kind = c.kind;
        s.options = c.options;
        s.pcm_16bit = true;
        s.queued = true;
        Encoder enc(s);
        ASSERT_TRUE(enc.open({44100, 2}));
        // The cast connects after the start: what came before it is not kept.
        enc.set_bytes_callback(
            [&](const std::uint8_t* p, std::size_t n) { bytes.insert(bytes.end(), p, p + n); });
        feed_tone(enc, {44100, 2}, 2.0);
        // The close comes before the bytes are used, because the last frames of the codec and the
        // end of the container are handed out during it.
        ASSERT_TRUE(enc.close());
        EXPECT_TRUE(files_in(out.path()).empty());
        // The name gives no hint of the format, so FFmpeg has to recognise the stream from its
        // content.
        const std::string copy = out.file("cast.bin");
        test::write_bytes(copy, bytes);
        const test::DecodedAudio d = test::decode_audio_file(copy);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.codec, c.codec);
        EXPECT_EQ(d.channels, 2);
        // The 0.06 s leave room for priming and padding: an MP3 stream without an info tag may run
        // over by 1105 + 1152 frames, about 0.051 s at 44100 Hz.
        EXPECT_NEAR(static_cast<double>(d.frames()) / d.sample_rate, 2.0, 0.06);
        EXPECT_GT(test::tone_purity(d.channel(1), d.sample_rate, 1000.0), 0.95);
        // The folder is shared by the cases, and the check for an empty folder would fail in the
        // next one if this copy stayed.
        fs::remove(copy);
    }
}

TEST_F(EncoderBehaviour, ASourceThatChangesFormatIsConvertedToTheFirstOne) {
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued" : "direct");
        test::TempFolder out;
        EncoderSettings s;
        s.kind = EncoderKind::wav;
        s.pcm_16bit = true;
        s.queued = queued;
        s.file_path = out.file("x.wav");
        Encoder enc(s);
        ASSERT_TRUE(enc.open({44100, 2}));
        feed_tone(enc, {44100, 2}, 1.0);
        // A second open on a running encoder does not start a new file. It changes the format of
        // the input from here on, while the output keeps the format of the first open.
        ASSERT_TRUE(enc.open({22050, 1}));
        feed_tone(enc, {22050, 1}, 1.0);
        ASSERT_TRUE(enc.close());
        const test::DecodedAudio d = test::decode_audio_file(s.file_path);
        EXPECT_EQ(d.sample_rate, 44100);
        EXPECT_EQ(d.channels, 2);
        // The second part is 22050 mono frames, which become 44100 at the file's rate, so the
        // total is 88200. The tolerance is for the resampler.
        EXPECT_NEAR(static_cast<double>(d.frames()), 88200.0, 64.0);
        // The first second is the stereo tone as it was fed, the second the mono 440 Hz tone on both
        // channels at the file's rate.
        const auto first = test::sine_block(44100, 2, 44100);
        double worst = 0;
        for (std::size_t i = 0; i < first.size(); ++i)
            worst = std::max(worst, std::fabs(double(first[i]) - d.samples[i]));
        // The part before the change must be stored as it came, within one 16-bit step, with no
        // trace of the later conversion.
        EXPECT_LE(worst, 1.0 / 32768);
        // The right channel carried 1000 Hz in the first second, so 440 Hz found there can only
        // come from the mono source.
        std::vector<float> right = d.channel(1);
        // Cuts off the first second and 1000 frames after the change, where the resampler is still
        // settling. About 43100 frames remain, well above the 17640 that tone_purity needs before
        // it measures at all.
        right.erase(right.begin(), right.begin() + 44100 + 1000);
        EXPECT_GT(test::tone_purity(right, 44100, 440.0), 0.95);
    }
}

TEST_F(EncoderBehaviour, AFailedWriteKeepsTheOldFileAndLeavesNoPartFile) {
    test::TempFolder out;
    const std::string path = out.file("show.wav");
    test::write_text(path, "the recording of yesterday");
    // Limit what this process may write to one file, so the encoder's writes fail part way.
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit returns
    // an error that the encoder can handle.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // Just the soft limit is lowered, so an ordinary process may raise it again afterwards. A
    // block of 4410 stereo float frames takes 35280 bytes, so the sixth block passes the limit of
    // 204800.
    small.rlim_cur = 200 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool write_failed = false;
    {
        EncoderSettings s;
        s.kind = EncoderKind::wav;
        s.file_path = path;
        s.queued = true;
        Encoder enc(s);
        ASSERT_TRUE(enc.open({44100, 2}));
        const auto block = test::sine_block(44100, 2, 4410);
        // With a queue, the worker meets the error after write has already returned, so a later
        // call reports it. The loop goes on until that happens, with 100 blocks as the upper
        // bound.
        for (int i = 0; i < 100 && !write_failed; ++i) write_failed = !enc.write(block.data(), 4410);
        // The failure sticks: close must return false as well and must not put the incomplete file
        // in place of the old one.
        EXPECT_FALSE(enc.close());
        EXPECT_EQ(enc.status().code, encode_error::unknown);
        EXPECT_NE(enc.status().text.find("cannot write"), std::string::npos) << enc.status().text;
        EXPECT_EQ(enc.activity(), EncoderActivity::stopped);
    }
    // The limit and the signal handler belong to the whole process, so both are put back before
    // the remaining checks and the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(write_failed);
    EXPECT_EQ(test::read_text(path), "the recording of yesterday");
    // The old recording is the sole entry, so the partly written file was removed.
    EXPECT_EQ(files_in(out.path()), std::vector<std::string>{"show.wav"});
}

TEST_F(EncoderBehaviour, AFileThatCannotTakeItsNameIsRemoved) {
    test::TempFolder out;
    const std::string path = out.file("taken.flac");
    fs::create_directory(path);  // the name is a folder: the rename at the end fails
    EncoderSettings s;
    s.kind = EncoderKind::flac;
    s.file_path = path;
    Encoder enc(s);
    // The start succeeds although the name is taken, because the encoder writes under another name
    // until the close.
    ASSERT_TRUE(enc.open({44100, 2}));
    feed_tone(enc, {44100, 2}, 0.5);
    // All the audio was written by now; it is the last step that fails, so close has to report it
    // and delete the finished file it could not rename.
    EXPECT_FALSE(enc.close());
    EXPECT_EQ(enc.status().code, encode_error::create_file);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(files_in(out.path()), std::vector<std::string>{"taken.flac"});
}
