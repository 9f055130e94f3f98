// Encoder presets: the table as the codec lists show it, extensions, option texts, creaencoder on a
// stand-in of the audio kit, podcast output names, and the audio engine's texts and small helpers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/encode/decoded_audio.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "remote/audio/audio_helpers.h"
#include "remote/audio/audio_texts.h"
#include "remote/audio/encoder_presets.h"
#include "remote/audio/encoder_start.h"
#include "support/test_support.h"

using namespace vorna;
namespace fs = std::filesystem;

namespace {

// The table as start-up fills it: rows 0..67 through fill_encoder_preset, row 68 left zero.
struct PresetTable {
    // The braces zero the whole array, so numbers that fill_encoder_preset leaves alone, and row
    // 68, which is not passed to it, read as zero bytes.
    std::array<encoder_preset, kEncoderPresetRows> rows{};
    PresetTable() {
        for (int n = 0; n <= 67; ++n) fill_encoder_preset(rows[static_cast<std::size_t>(n)], n);
    }
    std::span<const encoder_preset> span() const { return rows; }
};

// The audio kit as creaencoder sees it: channels with a format, encoders set on them.
class FakeHost final : public EncoderHost {
public:
    // A channel missing from this map counts as gone: channel_format returns nullopt for it.
    std::map<std::int32_t, PcmFormat> channels;
    // Shared ownership keeps an attached encoder alive after creaencoder returns, so a test can
    // release it, feed it and close it by hand.
    std::map<std::int32_t, std::shared_ptr<Encoder>> encoders;  // by handle
    std::uint32_t last_flags = 0;
    int last_error = 0;
    bool refuse_attach = false;

    std::optional<PcmFormat> channel_format(std::int32_t channel) override {
        auto it = channels.find(channel);
        if (it == channels.end()) return std::nullopt;
        return it->second;
    }
    // The flags are recorded before a refusal, so they can be read in either case. Handles start
    // at 0x20001 and grow with the map, from which nothing is removed, so they stay distinct and
    // do not collide with 0, the failure value. On refusal the encoder pointer passed in is
    // dropped.
    std::int32_t attach_encoder(std::int32_t, std::shared_ptr<Encoder> encoder,
                                std::uint32_t flags) override {
        last_flags = flags;
        if (refuse_attach) return 0;
        const std::int32_t handle = 0x20000 + static_cast<std::int32_t>(encoders.size()) + 1;
        encoders[handle] = std::move(encoder);
        return handle;
    }
    void set_last_error(int code) override { last_error = code; }
};

// The zeroed job leaves the cast and stereo options off. A path too long for the job's field fails
// the test here instead of passing on as an odd start later. Channel 7 is the one CreaEncoder
// registers with the fake host.
encoder_job make_job(int preset, const std::string& path, std::int32_t channel = 7) {
    encoder_job job{};
    job.preset = preset;
    EXPECT_TRUE(set_job_output_path(job, path));
    job.source_channel = channel;
    return job;
}

}  // namespace

TEST(EncoderPresetTable, RowsAsTheCodecListsShowThem) {
    const PresetTable t;
    const char* expected[kEncoderPresetRows] = {
        // clang-format off
        "Opus 20k Mono", "Opus 32k Mono", "Opus 32k", "Opus 48k Mono", "Opus 48k", "Opus 64k Mono", "Opus 64k",
        "Opus 96k", "Opus 128k", "Opus 192k", "Opus 256k", "Opus 320k", "", "", "", "MP3 24k Mono", "MP3 32k Mono",
        "MP3 48k Mono", "MP3 48k", "MP3 64k Mono", "MP3 64k", "MP3 96k Mono", "MP3 96k", "MP3 128k", "MP3 192k",
        "MP3 256k", "MP3 320k", "", "", "", "", "", "", "AAC+ 16k", "AAC+ 32k", "AAC+ 48k", "AAC+ 64k", "AAC+ 96k",
        "AAC+ 128k", "AAC 192k", "AAC 256k", "AAC 320k", "FLAC Mono", "FLAC", "WAV 700k Mono", "WAV 1400k",
        "OGG 32k Mono", "OGG 48k Mono", "OGG 48k", "OGG 64k Mono", "OGG 64k", "OGG 96k", "OGG 128k", "OGG 256k",
        "Video H264 512k", "Video H264 1024k", "Video H264 1536k", "Video H264 2048k", "Video H264 2560k",
        "Video H264 3072k", "Video H264 4096k", "Video H265 512k", "Video H265 1024k", "Video H265 1536k",
        "Video H265 2048k", "Video H265 2560k", "Video H265 3072k", "Video H265 4096k", ""
        // clang-format on
    };
    // The empty texts stand for numbers without a preset. They hold the later numbers in place, so
    // a stored number such as 15 keeps meaning "MP3 24k Mono".
    for (int n = 0; n < kEncoderPresetRows; ++n) EXPECT_EQ(descriviencoder(t.span(), n), expected[n]) << n;

    // Rows without a preset stay zero bytes; a fill of such a number leaves a row as it was.
    const encoder_preset zero{};
    // The comparison covers the whole struct, not just its name, so a stray bitrate or flag in an
    // unused row would show.
    for (int n : {12, 13, 14, 27, 32, 68})
        EXPECT_EQ(std::memcmp(&t.rows[static_cast<std::size_t>(n)], &zero, sizeof zero), 0) << n;
    encoder_preset kept{};
    // 77 is a marker: it must survive a gap in the table (30), the last row (68) and a negative
    // number, which shows that the fill returns without clearing the row first.
    kept.bitrate = 77;
    fill_encoder_preset(kept, 30);
    fill_encoder_preset(kept, 68);
    fill_encoder_preset(kept, -1);
    EXPECT_EQ(kept.bitrate, 77);
    // The name field is zero-padded after the text.
    EXPECT_EQ(std::string(t.rows[42].name, 6), std::string("FLAC\0\0", 6));
}

class EncoderPresetLog : public test::AppFolderFixture {};

TEST_F(EncoderPresetLog, DescriptionOfANumberOutsideTheTableIsEmptyAndLogged) {
    const PresetTable t;
    // Rows run from 0 to 68, so 69 is the first number past the end. Both calls must return an
    // empty text instead of reading outside the span.
    EXPECT_EQ(descriviencoder(t.span(), 69), "");
    EXPECT_EQ(descriviencoder(t.span(), -1), "");
    const std::string log = test::read_text(debug_log_path());
    EXPECT_NE(log.find("Error on descriviencoder "), std::string::npos) << log;
}

TEST(EncoderPresetTable, FileExtensions) {
    const PresetTable t;
    struct Case {
        int number;
        const char* file;
        const char* plain;
    } cases[] = {
        // clang-format off
        {0, ".opus", ".opus"}, {11, ".opus", ".opus"}, {12, "", ""},        {15, ".mp3", ".mp3"},
        {26, ".mp3", ".mp3"},  {27, "", ""},           {33, ".aac", ".aac"}, {37, ".aac", ".aac"},
        {38, ".m4a", ".aac"},  {41, ".m4a", ".aac"},   {42, ".flac", ".flac"}, {43, ".flac", ".flac"},
        {44, ".wav", ".wav"},  {45, ".wav", ".wav"},   {46, "", ""},        {53, "", ""},
        {54, ".mp4", ".mp4"},  {67, ".mp4", ".mp4"},   {68, "", ""},        {-3, "", ""},
        {500, "", ""},
        // clang-format on
    };
    // The two functions differ for AAC from 128k up: row 38 gives ".m4a" as a file and ".aac" as
    // plain, while row 37 gives ".aac" for both. The OGG rows 46 and 53 have a description but no
    // extension, and numbers outside the table give empty texts.
    for (const Case& c : cases) {
        EXPECT_EQ(preset_file_extension(t.span(), c.number), c.file) << c.number;
        EXPECT_EQ(preset_plain_extension(c.number), c.plain) << c.number;
    }
}

TEST(EncoderStartPlan, OptionTextsAndFlags) {
    const PresetTable t;
    // These two bits are expected in all cases, even where no encoder can start. The others are
    // added on top: preset 45 with queue 1 gives 0x40020 | 0x200 | 0x40 | 0x4 = 0x40264.
    constexpr std::uint32_t base = encoder_flag::autofree | encoder_flag::pause;  // 0x40020
    struct Case {
        int preset;
        const char* path;
        int queue;
        // Matters here for a path without a folder: with 0 the plan adds 0x1000, with 1 it leaves
        // that bit out.
        int cast_rate_flag;
        // Changes the object type of row 38 from 5 to 29, but leaves row 39 at type 2.
        int parametric_stereo;
        bool start;
        const char* options;
        std::uint32_t flags;
        bool has_file;
    } cases[] = {
        // clang-format off
        {23, "C:\\Rec\\a.mp3", 1, 0, 0, true, "--noreplaygain -t  --resample 44100 -m j -b 128", base | 0x200, true},
        {20, "C:\\Rec\\a.mp3", 0, 0, 0, true, "--noreplaygain -t -m j -b 64", base, true},
        {17, "/rec/a.mp3", 0, 0, 0, true, "--noreplaygain -t  --resample 44100 -m m -b 48", base, true},
        {22, "/rec/a.mp3", 0, 0, 0, true, "--noreplaygain -t  --resample 44100 -m j -b 96", base, true},
        {15, "/rec/a.mp3", 0, 0, 0, true, "--noreplaygain -t -m m -b 24", base, true},
        {23, "rec.mp3", 0, 0, 0, true, "--noreplaygain -t  --resample 44100 -m j -b 128", base | 0x1000, false},
        {23, "rec.mp3", 0, 1, 0, true, "--noreplaygain -t  --resample 44100 -m j -b 128", base, false},
        {38, "\\\\srv\\pod\\a.m4a", 1, 0, 0, true, "--bitrate 128000 --vbr 0 --object-type 5", base | 0x200, true},
        {38, "/pod/a.m4a", 0, 0, 1, true, "--bitrate 128000 --vbr 0 --object-type 29", base, true},
        {37, "/pod/a.aac", 0, 0, 0, true, "--bitrate 96000 --vbr 0 --object-type 5", base, true},
        {39, "/pod/a.m4a", 0, 0, 1, true, "--bitrate 192000 --vbr 0 --object-type 2", base, true},
        {6, "/pod/a.opus", 0, 0, 0, true, "--bitrate 64", base, true},
        {6, "", 0, 0, 0, true, "--bitrate 64 --cvbr", base | 0x1000, false},
        {43, "/pod/a.flac", 0, 0, 0, true, "", base | 0x4, true},
        {43, "", 0, 0, 0, true, "--ogg --no-padding --no-seektable --limit-min-bitrate", base | 0x4 | 0x1000, false},
        {45, "/pod/a.wav", 1, 0, 0, true, "", base | 0x200 | 0x40 | 0x4, true},
        {12, "/pod/a", 0, 0, 0, false, "", base, true},
        {27, "/pod/a", 0, 0, 0, false, "", base, true},
        {46, "/pod/a", 0, 0, 0, false, "", base, true},
        {54, "/pod/a", 0, 0, 0, false, "", base, true},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.preset) + " " + c.path);
        encoder_job job = make_job(c.preset, c.path);
        job.cast_rate_flag = c.cast_rate_flag;
        job.parametric_stereo = c.parametric_stereo;
        // The path decides more than the file. Row 6 with a file gets "--bitrate 64", but with an
        // empty path it also gets "--cvbr", and has_file turns false. The texts are compared
        // character by character, including the double space before "--resample", so a change in
        // spacing fails here too.
        const EncoderStart s = plan_encoder_start(job, c.queue, t.span());
        // A plan that does not start still fills in flags and has_file; its options stay empty.
        EXPECT_EQ(s.start, c.start);
        EXPECT_EQ(s.options, c.options);
        EXPECT_EQ(s.flags, c.flags);
        EXPECT_EQ(s.has_file, c.has_file);
    }
}

// Jobs name their files as the programs store them ("R:\show.mp3"), with drive R mapped to a fresh
// folder: a job's path field holds 128 bytes, less than a test folder's local path may take.
class CreaEncoder : public test::AppFolderFixture {
protected:
    PresetTable table;
    FakeHost host;
    std::unique_ptr<test::TempFolder> out;
    // The base fixture goes first. Channel 7 then gets the 44.1 kHz stereo format that feed()
    // produces, and drive R has to be mapped before a job path made by stored() is used.
    void SetUp() override {
        AppFolderFixture::SetUp();
        host.channels[7] = PcmFormat{44100, 2};
        out = std::make_unique<test::TempFolder>();
        set_drive_folder('R', out->path());
    }
    // Undone in reverse order. The mapping is set through a free function and not held by this
    // object, so without the reset drive R would still point at the deleted folder in later tests.
    void TearDown() override {
        reset_path_mapping();
        out.reset();
        AppFolderFixture::TearDown();
    }
    static std::string stored(const std::string& name) { return "R:\\" + name; }
    // Pushes a stereo sine in blocks of 4410 frames, a tenth of a second, with a shorter last
    // block if the length needs it. One second makes 44100 frames in 10 blocks. The offset is
    // doubled because the samples are interleaved in two channels. A failed write leaves this
    // helper, not the calling test.
    static void feed(Encoder& enc, double seconds) {
        const std::size_t frames = static_cast<std::size_t>(seconds * 44100);
        const auto block = test::sine_block(44100, 2, frames);
        for (std::size_t at = 0; at < frames; at += 4410)
            ASSERT_TRUE(enc.write(block.data() + at * 2, std::min<std::size_t>(4410, frames - at)));
    }
};

TEST_F(CreaEncoder, StartsPausedOnTheChannelAndWritesTheFile) {
    struct Case {
        int preset;
        const char* file;
        const char* codec;
        int channels;
    } cases[] = {
        // clang-format off
        {23, "show.mp3", "mp3float", 2},
        {17, "mono.mp3", "mp3float", 1},
        {38, "show.m4a", "aac", 2},
        {3, "talk.opus", "opus", 2},  // the file has the channel's layout, the row only sets the bitrate
        {43, "show.flac", "flac", 2},
        {44, "mono.wav", "pcm_s16le", 2},
        // The edges of the table: the lowest AAC+, MP3 and Opus rows and the highest Opus row.
        {33, "low.aac", "aac", 2},
        {15, "low.mp3", "mp3float", 1},
        {0, "low.opus", "opus", 2},
        {11, "high.opus", "opus", 2},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        encoder_job job = make_job(c.preset, stored(c.file));
        // The second argument asks for a queue, which the encoder's settings must show as queued
        // below.
        const std::int32_t handle = creaencoder(job, 1, table.span(), host);
        ASSERT_NE(handle, 0) << host.last_error;
        EXPECT_EQ(job.encoder_handle, handle);
        EXPECT_TRUE(host.last_flags & encoder_flag::autofree);
        Encoder& enc = *host.encoders.at(handle);
        // The start must hand over a paused encoder, so the caller decides at which moment the
        // recording begins.
        EXPECT_EQ(enc.activity(), EncoderActivity::paused);
        EXPECT_TRUE(enc.settings().queued);
        feed(enc, 0.3);  // dropped: the caller has not released it yet
        enc.set_paused(false);
        feed(enc, 1.0);
        // An exact count: the 0.3 s fed while paused must not be in it, not even in part.
        EXPECT_EQ(enc.input_frames(), 44100u);
        // Closing comes before decoding, because the end of a file and its header fields may be
        // written just then.
        ASSERT_TRUE(enc.close());
        const test::DecodedAudio d = test::decode_audio_file(out->file(c.file));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.codec, c.codec);
        EXPECT_EQ(d.channels, c.channels);
        // Within the codec's priming and padding (MP3 at 22.05 kHz: 1105 + 576 frames).
        EXPECT_NEAR(static_cast<double>(d.frames()) / d.sample_rate, 1.04, 0.045);
        if (c.preset == 43) {
            // The feed is made of float samples, so this shows that the FLAC file was stored with
            // 16 bits.
            EXPECT_EQ(d.bits_per_raw_sample, 16);
        }
    }
}

TEST_F(CreaEncoder, NothingStartsWithoutChannelOrEncodablePreset) {
    // Channel 99 is not registered with the fake host. The job gets an old handle on purpose: a
    // failed start must set it to 0, or the caller could go on to use an encoder that is not
    // there.
    encoder_job gone = make_job(23, stored("a.mp3"), 99);
    gone.encoder_handle = 1234;
    EXPECT_EQ(creaencoder(gone, 1, table.span(), host), 0);
    EXPECT_EQ(gone.encoder_handle, 0);
    // 5 is the BASS code for an invalid handle.
    EXPECT_EQ(host.last_error, 5);
    // Rows 12, 27 and 68 are empty. Rows 46 (OGG) and 54 (video) have a name in the lists, but
    // must not start an encoder either.
    for (int preset : {12, 27, 46, 54, 68}) {
        encoder_job job = make_job(preset, stored("b"));
        EXPECT_EQ(creaencoder(job, 1, table.span(), host), 0) << preset;
    }
    EXPECT_TRUE(host.encoders.empty());
    EXPECT_TRUE(fs::is_empty(out->path()));

    // A number outside the table: the run-time error is logged with the step reached.
    encoder_job bad = make_job(400, stored("c.mp3"));
    // Number 400 lies far past the table. The failure has to end inside creaencoder as a log line
    // and a 0, not reach the caller as an exception.
    EXPECT_EQ(creaencoder(bad, 1, table.span(), host), 0);
    const std::string log = test::read_text(debug_log_path());
    EXPECT_NE(log.find("<Error on creaencoder Subscript out of range Lastsub: 0 >"), std::string::npos)
        << log;
}

TEST_F(CreaEncoder, AFailedStartLeavesTheCodeForTheCallerAndNoFile) {
    // The path fits the field and counts as a file, but its folder does not exist under drive R,
    // so the start gets as far as creating the file and fails there.
    encoder_job job = make_job(23, stored("missing\\show.mp3"));
    EXPECT_EQ(creaencoder(job, 1, table.span(), host), 0);
    // The code must stay in the host after the return, since the 0 alone does not tell the caller
    // what went wrong.
    EXPECT_EQ(host.last_error, 33);
    EXPECT_EQ(bass_error_text(host.last_error), "couldn't create the file");
    EXPECT_TRUE(host.encoders.empty());

    // The kit refuses the encoder: nothing is left on disk.
    host.refuse_attach = true;
    // This job is valid up to the attach step, so whatever the start has put in the folder by then
    // must be gone again when it returns 0.
    encoder_job job2 = make_job(43, stored("show.flac"));
    EXPECT_EQ(creaencoder(job2, 1, table.span(), host), 0);
    EXPECT_TRUE(fs::is_empty(out->path()));
}

TEST_F(CreaEncoder, APathWithoutFolderStartsAnEncoderForACast) {
    // A bare name has no folder, so it is not treated as a file. The job still succeeds and its
    // encoder delivers the bytes to a callback.
    encoder_job job = make_job(6, "rec.opus");
    const std::int32_t handle = creaencoder(job, 1, table.span(), host);
    ASSERT_NE(handle, 0);
    Encoder& enc = *host.encoders.at(handle);
    EXPECT_TRUE(enc.settings().file_path.empty());
    EXPECT_FALSE(enc.settings().cast_real_time_limit);
    EXPECT_EQ(enc.settings().options, "--bitrate 64 --cvbr");
    std::vector<std::uint8_t> bytes;
    // Set before the release, so that the first bytes of the stream are caught as well. The lambda
    // holds a reference to the vector, which therefore has to live until the encoder is closed.
    enc.set_bytes_callback(
        [&](const std::uint8_t* p, std::size_t n) { bytes.insert(bytes.end(), p, p + n); });
    enc.set_paused(false);
    feed(enc, 0.5);
    ASSERT_TRUE(enc.close());
    // At 64 kbit/s half a second comes to about 4000 bytes, so 1000 leaves ample room for
    // variation while ruling out a stream of headers alone.
    EXPECT_GT(bytes.size(), 1000u);
    // A relative name would have landed in the working directory, not in the test folder.
    EXPECT_FALSE(fs::exists("rec.opus"));
}

TEST(EncoderJob, PathsThatDoNotFitAreRefused) {
    encoder_job job{};
    // 128 characters fill the field completely and leave no room for a terminating zero, so
    // reading must stop at the field's end. The refused 129 characters must leave the earlier path
    // untouched, not a shortened new one.
    EXPECT_TRUE(set_job_output_path(job, std::string(128, 'a')));
    EXPECT_FALSE(set_job_output_path(job, std::string(129, 'b')));
    EXPECT_EQ(read_field(job.output_path), std::string(128, 'a'));
    // A path is a file if it starts with a slash, a backslash, or a drive letter, colon and
    // backslash. A folder in a relative path is not enough, nor is a drive without the backslash,
    // as in "C:a.mp3".
    for (const char* p : {"C:\\Rec\\a.mp3", "\\\\srv\\a.mp3", "\\Download\\a.mp3", "/home/a.mp3"})
        EXPECT_TRUE(job_path_is_file(p)) << p;
    for (const char* p : {"", "rec.mp3", "Rec/a.mp3", "C:a.mp3"}) EXPECT_FALSE(job_path_is_file(p)) << p;
}

TEST(PodcastNames, QuarterHourSuffix) {
    struct Case {
        int hour, minute;
        const char* suffix;
    } cases[] = {
        // clang-format off
        {9, 0, "_0900"},  {9, 7, "_0900"},  {9, 8, "_0915"},  {9, 23, "_0915"}, {9, 24, "_0930"},
        {9, 37, "_0930"}, {9, 38, "_0945"}, {9, 52, "_0945"}, {9, 53, "_0945"}, {9, 54, "_1000"},
        {9, 55, "_1000"}, {23, 54, "_0000"}, {23, 57, "_0000"}, {0, 5, "_0000"},
        // clang-format on
    };
    // The cases fix where the quarter changes: minutes 0 to 7 give 00, 8 to 23 give 15, 24 to 37
    // give 30, 38 to 53 give 45, and from 54 on the next hour. At 23:54 the hour wraps to 00
    // instead of 24.
    for (const Case& c : cases) {
        // The clock stands at 30 seconds past the minute, and 9:07:30 must still give "_0900":
        // seconds do not push the time into the next quarter.
        ManualClock clk(ole_from_civil(2026, 3, 5, c.hour, c.minute, 30));
        ScopedClock use(clk);
        std::string name = "Show";
        // The suffix is added to the caller's string itself as well as returned, so calling it
        // twice on one variable would append two suffixes.
        EXPECT_EQ(quarter_hour_suffix(name), std::string("Show") + c.suffix) << c.hour << ":" << c.minute;
        EXPECT_EQ(name, std::string("Show") + c.suffix);
    }
}

TEST(PodcastNames, UniqueNumberedName) {
    test::TempFolder folder;
    const PresetTable t;
    const std::string f = folder.path();
    EXPECT_EQ(unique_numbered_name(f, "name", 23, t.span()), "name_1");  // the bare name is never tested
    test::write_text(f + "name_1.mp3", "x");
    EXPECT_EQ(unique_numbered_name(f, "name", 23, t.span()), "name_2");
    test::write_text(f + "name_3.mp3", "x");
    EXPECT_EQ(unique_numbered_name(f, "name", 23, t.span()), "name_2");  // the gap is used
    // AAC rows of 128k and more are numbered by the ".m4a" their files get, the others by ".aac".
    test::write_text(f + "pod_1.aac", "x");
    // The existing "pod_1.aac" does not block row 38, which looks for "pod_1.m4a". Once that file
    // exists too, row 38 moves on to 2, and row 37 gets 2 because of the ".aac" file.
    EXPECT_EQ(unique_numbered_name(f, "pod", 38, t.span()), "pod_1");
    test::write_text(f + "pod_1.m4a", "x");
    EXPECT_EQ(unique_numbered_name(f, "pod", 38, t.span()), "pod_2");
    EXPECT_EQ(unique_numbered_name(f, "pod", 37, t.span()), "pod_2");
    // With numbers 1 to 1000 taken the search gives up and returns the bare name, which may itself
    // be in use. The extension is part of the test, so an MP3 preset still gets "full_1" beside
    // the same FLAC files.
    for (int n = 1; n <= 1000; ++n) test::write_text(f + "full_" + std::to_string(n) + ".flac", "");
    EXPECT_EQ(unique_numbered_name(f, "full", 43, t.span()), "full");
    EXPECT_EQ(unique_numbered_name(f, "full", 23, t.span()), "full_1");
}

TEST(AudioTexts, ErrorTextsAndChannelTypes) {
    EXPECT_EQ(bass_error_text(0), "");
    // The number is written with a place for its sign: a blank for 4, hence two spaces, and a
    // minus for -7. Code -1 is not unknown and has a text of its own.
    EXPECT_EQ(bass_error_text(4), "Unknown error  4");
    EXPECT_EQ(bass_error_text(-7), "Unknown error -7");
    EXPECT_EQ(bass_error_text(-1), "some other mystery problem");
    EXPECT_EQ(bass_error_text(8), "BASS_Init has not been successfully called");
    EXPECT_EQ(bass_error_text(5000), "no WASAPI");
    EXPECT_EQ(bass_error_text(6000), "non-streamable due to MP4 atom order (mdat before moov)");
    EXPECT_EQ(encoder_error_text(2100), "Wrong Password");
    EXPECT_EQ(encoder_error_text(2), "Could not connect to the server");
    EXPECT_EQ(encoder_error_text(49), "access denied");
    EXPECT_EQ(encoder_error_text(4), "Unknown error  4");
    EXPECT_EQ(encoder_error_text(45),
              "No more data may be fed to the encoder. The encoder has died, or the encoder's queue is being "
              "processed before it's closed.");
    struct Case {
        std::uint32_t type;
        const char* name;
    } types[] = {{0x10000, "PCM"}, {0x10801, "PCM"}, {0x50003, "WAV"},  {0x50002, "ADPCM"},
                 {0x10005, "MP3"}, {0x10B01, "MP4"}, {0x10901, "FLAC"}, {0x11200, "OPUS"},
                 {0x10301, "WMA"}, {0x10008, "MF"},  {0x1080A, "67594"}};
    // A type without a name comes back as its decimal number: 0x1080A is 65536 + 2058 = 67594.
    for (const Case& c : types) EXPECT_EQ(channel_type_name(c.type), c.name) << c.type;
}

TEST(AudioHelpers, ChannelMapsPairsAndContainerExtensions) {
    using Map = std::vector<std::int32_t>;
    // Bit n stands for the channels 2(n - 1) and 2(n - 1) + 1, so bit 2 gives 2 and 3. The list
    // ends with -1. Bit 31 keeps just the second channel of the pair and bit 30 just the first:
    // bit 4 with bit 30 gives 6.
    EXPECT_EQ(input_matrix_from_pairs(1u << 2), (Map{2, 3, -1}));
    EXPECT_EQ(input_matrix_from_pairs((1u << 2) | (1u << 31)), (Map{3, -1}));
    EXPECT_EQ(input_matrix_from_pairs((1u << 4) | (1u << 30)), (Map{6, -1}));
    // With several pair bits set, the lowest pair wins and the others are ignored.
    EXPECT_EQ(input_matrix_from_pairs((1u << 1) | (1u << 3)), (Map{0, 1, -1}));
    EXPECT_EQ(input_matrix_from_pairs((1u << 1) | (1u << 2)), (Map{0, 1, -1}));
    EXPECT_EQ(input_matrix_from_pairs(0), (Map{-1}));
    EXPECT_EQ(input_matrix_from_pairs(1u), (Map{-1}));  // bit 0 is no pair
    EXPECT_EQ(channel_pair_offset(1), 0);
    EXPECT_EQ(channel_pair_offset(2), 2);
    EXPECT_EQ(channel_pair_offset(4), 6);
    // A pair number past 4 falls back to offset 0, the first pair, instead of giving 8.
    EXPECT_EQ(channel_pair_offset(5), 0);
    EXPECT_EQ(unpacked_audio_extension(1), ".wav");
    EXPECT_EQ(unpacked_audio_extension(3), ".wma");
    EXPECT_EQ(unpacked_audio_extension(5), ".mp2");
    EXPECT_EQ(unpacked_audio_extension(2), ".mp3");
}
