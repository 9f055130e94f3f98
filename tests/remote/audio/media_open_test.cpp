// Opening an element's media on generated files: lengths, gaps, the trailer's cues and their checks,
// bitrates, the file's own tags, the folder search, files that are not audio, pictures, tempo mode,
// the media lock and containers, good and bad.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine_fixture.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/vornas_container.h"
#include "remote/songs/tag_trailer_io.h"

namespace vorna::test {
namespace {

namespace fs = std::filesystem;
using audio::test::first_above;
using audio::test::silence;
using audio::test::sine;

// The full opening used by the tests below unless a case is about a flag: without the measure flag
// the bitrate comes back as 0, and without keep_stream the element returns with stream 0.
constexpr std::uint32_t kOpenMeasureKeep = media_flag::open | media_flag::measure | media_flag::keep_stream;

// Copies samples and nothing else, so the result has Pcm's default rate and channel count. The
// parts must share that layout, or the joined sound would run at the wrong speed or swap channels.
Pcm join(std::initializer_list<Pcm> parts) {
    Pcm out;
    for (const Pcm& p : parts) out.samples.insert(out.samples.end(), p.samples.begin(), p.samples.end());
    return out;
}

// Writes the raw tag_trailer struct behind the audio, so the media file has to exist first. A
// second call on the same file would put a second trailer after the first. Fields not given here
// keep what init_id3tag set.
void append_trailer(const std::string& path, const cue_points& cues, const std::string& artist = {},
                    const std::string& title = {}) {
    tag_trailer t;
    init_id3tag(t);
    t.cue_points = cues;
    write_field(t.tag_artist, artist);
    write_field(t.tag_title, title);
    std::ofstream f(path, std::ios::binary | std::ios::app);
    f.write(reinterpret_cast<const char*>(&t), sizeof t);
}

class MediaOpenTest : public EngineFixture {
protected:
    // 0.5 s of silence, 1 s of a 440 Hz sine, 0.7 s of silence.
    Pcm gapped() { return join({silence(0.5), sine(440.0, 1.0), silence(0.7)}); }
};

// The expected cues are worked out from the samples themselves and compared with what the opening
// measured. The second half repeats the opening with gap level 0, where the cues must span the
// whole file.
TEST_F(MediaOpenTest, LeadingAndTrailingSilenceBecomeStartAndEnd) {
    const Pcm pcm = gapped();
    const std::string path = media("gapped.wav", pcm);
    state().config.studio_settings->gap_level = 1;  // 400 on the 16-bit scale
    engine().refresh_timing();
    playout_element e = element_for(path);
    ASSERT_NE(engine().sound_header1(e, kOpenMeasureKeep, true), 0);
    // Samples are floats of full scale 1, so 400 of 32768 becomes about 0.0122.
    const float threshold = 400.0f / 32768.0f;
    const double first = static_cast<double>(first_above(pcm, threshold)) / 44100;
    // Walks back from the last frame to the last one whose first channel reaches the threshold. It
    // stops at frame 0, so a silent signal would not run below the array.
    std::int64_t last = pcm.frames() - 1;
    while (last > 0 && std::fabs(pcm.at(last, 0)) < threshold) --last;
    // 32 frames are about 0.7 ms. The start may lie that much before the first sound but, by the
    // next check, not after it, so the attack of the song is not cut.
    EXPECT_NEAR(e.cue_points.start, first, 32.0 / 44100) << "first sound at " << first;
    EXPECT_LE(e.cue_points.start, first);
    EXPECT_NEAR(e.cue_points.end, static_cast<double>(last) / 44100, 32.0 / 44100);
    EXPECT_NEAR(e.cue_points.original_length, 2.2, 1e-4);
    // The duration is the span between the cues, here about 1 s, while original_length stays at
    // the file's 2.2 s.
    EXPECT_NEAR(e.duration, e.cue_points.end - e.cue_points.start, 1e-5);
    EXPECT_TRUE(engine().live(e.stream));
    EXPECT_EQ(kit().channel_get_position(e.stream), 0);  // kept, at its start
    EXPECT_EQ(engine().current_media_extension(), ".wav");
    EXPECT_NE(log_text().find("Result: " + path + " WAV"), std::string::npos);

    // The new level is followed by refresh_timing before the next opening, as in the first half.
    // With it the 0.5 s and 0.7 s of silence stay part of the song.
    state().config.studio_settings->gap_level = 0;
    engine().refresh_timing();
    playout_element plain = element_for(path);
    ASSERT_NE(engine().sound_header1(plain, kOpenMeasureKeep, true), 0);
    EXPECT_EQ(plain.cue_points.start, 0.0f);
    EXPECT_NEAR(plain.cue_points.end, 2.2, 1e-4);
}

TEST_F(MediaOpenTest, TheTrailersCuesWinAndAreCheckedAgainstTheLength) {
    struct Case {
        const char* what;
        cue_points trailer;
        std::uint32_t flags;
        float start, end;
    };
    // In each cue list the first number is the start and the sixth the end, in seconds, for a file
    // of 2 s. A start of 20 falls back to 0. An end of 600 falls back to 2.0 while the good start
    // beside it is kept, so that duration is 2.0 - 0.3 = 1.7 s.
    const Case cases[] = {
        {"cues of the trailer", {0.3f, 0, 0, 0, 0, 1.2f, -1.0f, 0}, kOpenMeasureKeep, 0.3f, 1.2f},
        {"a start after the length", {20.0f, 0, 0, 0, 0, 0, 0, 0}, kOpenMeasureKeep, 0.0f, 2.0f},
        {"an end the tags lie about", {0.3f, 0, 0, 0, 0, 600.0f, 0, 600.0f}, kOpenMeasureKeep, 0.3f, 2.0f},
        {"tags not read", {0.3f, 0, 0, 0, 0, 1.2f, 0, 0}, kOpenMeasureKeep | media_flag::no_tags, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is made anew for each case because append_trailer adds to whatever is there;
        // otherwise the trailers of earlier cases would stay in it.
        const std::string path = media("cued.wav", sine(440.0, 2.0));
        append_trailer(path, c.trailer, "Artist", "Title");
        playout_element e = element_for(path);
        e.cue_points.start = 9.0f;  // what the element held before: the file's cues replace it
        ASSERT_NE(engine().sound_header1(e, c.flags, true), 0);
        EXPECT_NEAR(e.cue_points.start, c.start, 1e-5);
        EXPECT_NEAR(e.cue_points.end, c.end, 1e-3);
        EXPECT_NEAR(e.duration, c.end - c.start, 1e-3);
        // A case that skips the tags has no trailer title to compare; the title it gets is checked
        // in the test of the file's own tags.
        if (!(c.flags & media_flag::no_tags)) {
            EXPECT_EQ(read_field(e.title), "Artist - Title");
        }
        // Frees the kept stream before the next pass writes the same path again.
        engine().liberarisorseoggetto(e);
    }
}

TEST_F(MediaOpenTest, TheBitrateIsMeasuredOnlyWhenAsked) {
    struct Case {
        const char* what;
        const char* name;
        std::vector<std::string> ffmpeg;  // empty: a WAV written here
        bool as_float;
        std::uint32_t flags;
        double kbps;  // 0: the file's size over its length
        double within;
    };
    // The WAV rates follow from the format: 44100 frames x 2 channels x 16 bits = 1411.2 kb/s, and
    // twice that, 2822.4, for 32-bit floats. The FLAC has no fixed rate, so its 0 selects the size
    // calculation below, with 3 % of tolerance. The -1 of the last case stands for a bitrate that
    // must stay 0.
    const Case cases[] = {
        {"16-bit WAV", "pcm16.wav", {}, false, kOpenMeasureKeep, 1411, 0.5},
        {"float WAV", "float.wav", {}, true, kOpenMeasureKeep, 2822, 0.5},
        {"MP3 at 128 kb/s",
         "cbr.mp3",
         {"-c:a", "libmp3lame", "-b:a", "128k"},
         false,
         kOpenMeasureKeep,
         128,
         0.5},
        {"mono MP3 at 64 kb/s",
         "mono.mp3",
         {"-c:a", "libmp3lame", "-b:a", "64k", "-ac", "1"},
         false,
         kOpenMeasureKeep,
         64,
         0.5},
        {"FLAC", "lossless.flac", {"-c:a", "flac"}, false, kOpenMeasureKeep, 0, 0.03},
        {"MP3 checked from its header",
         "head.mp3",
         {"-c:a", "libmp3lame", "-b:a", "128k"},
         false,
         media_flag::open | media_flag::measure,
         128,
         0.5},
        {"16-bit WAV checked from its header",
         "head.wav",
         {},
         false,
         media_flag::open | media_flag::measure,
         1411,
         0.5},
        {"MP3 opened without measuring",
         "plain.mp3",
         {"-c:a", "libmp3lame", "-b:a", "128k"},
         false,
         media_flag::open | media_flag::keep_stream,
         -1,
         0},
    };
    // Four seconds in total; the size calculation below divides by this length, so the two have to
    // change together.
    const Pcm tone = join({sine(440.0, 2.0), sine(660.0, 2.0, 44100, 2, 0.3f)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = app() + "media/" + c.name;
        if (c.ffmpeg.empty()) {
            audio::test::write_wav(path, tone, c.as_float);
        } else {
            // GTEST_SKIP leaves the whole test, not just this case. The first two WAV cases have
            // been checked by then.
            if (!audio::test::have_ffmpeg()) GTEST_SKIP() << "no ffmpeg program to make the media";
            const std::string source = media("source.wav", tone, false);
            ASSERT_TRUE(audio::test::ffmpeg_encode(source, path, c.ffmpeg));
        }
        playout_element e = element_for(path);
        // A leftover value from an earlier opening. The case without measuring expects 0, which
        // shows that the opening resets the field and does not leave the 77 standing.
        e.bitrate = 77;
        ASSERT_NE(engine().sound_header1(e, c.flags, true), 0);
        // The tolerance leaves room for an MP3's whole frames: one holds 1152 samples, about 26
        // ms, so 0.06 s is a little over two frames.
        ASSERT_NEAR(e.cue_points.original_length, 4.0, 0.06);
        if (c.kbps < 0) {
            EXPECT_EQ(e.bitrate, 0);
        } else if (c.kbps == 0) {
            // Bytes x 8 / 1000 gives kilobits, divided by the 4 s of the tone: a file of 300000
            // bytes would give 600 kb/s and pass within 18 of it.
            const double expected = static_cast<double>(fs::file_size(path)) * 8 / 1000 / 4.0;
            EXPECT_NEAR(e.bitrate, expected, expected * c.within);
        } else {
            EXPECT_NEAR(e.bitrate, c.kbps, c.within);
        }
        EXPECT_EQ(e.stream != 0, (c.flags & media_flag::keep_stream) != 0);
        engine().liberarisorseoggetto(e);
    }
}

TEST_F(MediaOpenTest, AFileWithoutATrailerGivesItsOwnTags) {
    if (!audio::test::have_ffmpeg()) GTEST_SKIP() << "no ffmpeg program to make the media";
    struct Case {
        const char* what;
        bool trailer;
        std::uint32_t flags;
        const char* title;
        float start, end;
    };
    // An expected end of 0 means that the file gives none, and the check at the end of the loop
    // then compares with the measured length. In the second case the file carries both kinds of
    // tags, with different names, so the title tells which one was taken.
    const Case cases[] = {
        {"no trailer", false, kOpenMeasureKeep, "Tag Artist - Tag Title", 0.0f, 0.0f},
        {"a trailer", true, kOpenMeasureKeep, "Trailer Artist - Trailer Title", 0.25f, 1.0f},
        {"no trailer, tags not read", false, kOpenMeasureKeep | media_flag::no_tags, "", 0.0f, 0.0f},
    };
    const std::string source = media("source.wav", sine(440.0, 1.5), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = app() + "media/tagged.mp3";
        // Encoded again for each case so that the trailer appended in the second one is not at the
        // end of the third. The ID3v2 tag sits at the head of the MP3, so the two kinds do not
        // touch each other.
        ASSERT_TRUE(
            audio::test::ffmpeg_encode(source, path,
                                       {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "3",
                                        "-metadata", "artist=Tag Artist", "-metadata", "title=Tag Title"}));
        if (c.trailer)
            append_trailer(path, {0.25f, 0, 0, 0, 0, 1.0f, 0, 0}, "Trailer Artist", "Trailer Title");
        playout_element e = element_for(path);
        ASSERT_NE(engine().sound_header1(e, c.flags, true), 0);
        EXPECT_EQ(read_field(e.title), c.title);
        EXPECT_NEAR(e.cue_points.original_length, 1.5, 0.03);
        EXPECT_NEAR(e.cue_points.start, c.start, 1e-5);
        // an End the file does not give is its length
        EXPECT_NEAR(e.cue_points.end, c.end > 0 ? c.end : e.cue_points.original_length, 1e-5);
        engine().liberarisorseoggetto(e);
    }
}

// Both folders hold a song.wav, one of 1 s and one of 3 s, so the measured length tells which file
// was opened.
TEST_F(MediaOpenTest, AFileOutsideItsFolderIsFoundThroughTheFolderListUnderTheProgramFirst) {
    const std::string elsewhere = test::make_short_folder("vcb");
    ASSERT_FALSE(elsewhere.empty());
    fs::create_directories(app() + "music");
    const Pcm pcm = sine(440.0, 1.0);
    audio::test::write_wav(app() + "music/song.wav", pcm, true);
    audio::test::write_wav(elsewhere + "song.wav", sine(440.0, 3.0), true);
    // The outside folder takes the earlier slot on purpose. A search that simply went down the
    // list would find the 3 s file first; the expected order prefers a folder under the program's
    // own.
    state().config.folder_texts[3] = elsewhere;
    state().config.folder_texts[5] = app() + "music/";
    playout_element e = element_for(app() + "wrong/song.wav");
    // The last argument false lets the opening search the folder list; true, as in most tests
    // here, restricts it to the element's own path.
    ASSERT_NE(engine().sound_header1(e, kOpenMeasureKeep, false), 0);
    // A successful search leaves three traces: the element's folder is corrected, slot 0 takes the
    // folder found, and the slot it came from, 5, gets today's day number as its last use.
    EXPECT_EQ(read_field(e.second_text), app() + "music/");
    EXPECT_EQ(state().config.folder_texts[0], app() + "music/");
    EXPECT_EQ(state().config.folder_last_use[5], today_day_number());
    EXPECT_NEAR(e.cue_points.original_length, 1.0, 1e-4);

    playout_element missing = element_for(app() + "wrong/none.wav");
    EXPECT_EQ(engine().sound_header1(missing, kOpenMeasureKeep, false), 0);
    // The same wrong path as the one found above, but with the search turned off it has to fail.
    // Neither failure shows the operator a message, unlike a file that exists and cannot be
    // decoded.
    playout_element no_search = element_for(app() + "wrong/song.wav");
    EXPECT_EQ(engine().sound_header1(no_search, kOpenMeasureKeep, true), 0);
    EXPECT_TRUE(calls_.messages.empty());
    fs::remove_all(elsewhere);
}

TEST_F(MediaOpenTest, AFileThatIsNotAudioIsReportedAndLeavesNothingOpen) {
    const std::string path = app() + "media/text.mp3";
    write_text(path, "this is no audio at all, only some text that looks like nothing");
    // The kit's count of open handles before the attempts. A stream left behind by a failed
    // opening would raise it, even though the element itself shows stream 0.
    const int handles = kit().get_config(audio::ConfigOption::handles);
    // Opened to play, and checked from its header only.
    for (const std::uint32_t flags : {kOpenMeasureKeep, media_flag::open}) {
        SCOPED_TRACE(flags);
        calls_.messages.clear();
        playout_element e = element_for(path);
        // A value from before the failed opening, which must survive it; the last check of the
        // loop looks for it.
        e.cue_points.end = 4.0f;
        EXPECT_EQ(engine().sound_header1(e, flags, true), 0);
        EXPECT_EQ(e.stream, 0u);
        EXPECT_EQ(kit().get_config(audio::ConfigOption::handles), handles);
        ASSERT_EQ(calls_.messages.size(), 1u);
        EXPECT_EQ(calls_.messages[0].title, "Audio");
        // rfind with position 0 tests for a prefix, so the message may go on after the path with
        // the reason of the failure.
        EXPECT_EQ(calls_.messages[0].text.rfind("Cannot open\r\n" + path + "\r\n", 0), 0u);
        EXPECT_EQ(calls_.messages[0].kind, 0);
        EXPECT_EQ(e.cue_points.end, 4.0f);  // the element keeps its old cues
    }
}

TEST_F(MediaOpenTest, APictureWithoutDurationPlaysForTheConfiguredTime) {
    // The content is plain text and the opening still succeeds as a picture, so nothing here
    // depends on a decodable image.
    write_text(app() + "media/still.jpg", "not looked at");
    playout_element e = element_for(app() + "media/still.jpg");
    ASSERT_NE(engine().sound_header1(e, kOpenMeasureKeep, true), 0);
    EXPECT_EQ(e.media_type, 2);
    EXPECT_EQ(e.duration, 7.0f);
    EXPECT_EQ(e.cue_points.end, 7.0f);
    ASSERT_TRUE(engine().live(e.stream));
    // A full second comes back and its peak is 0: the picture is given a real stream of silence,
    // which can be mixed and timed like that of a song.
    const Pcm quiet = audio::test::read_frames(kit(), e.stream, 44100);
    EXPECT_EQ(quiet.frames(), 44100);
    EXPECT_EQ(audio::test::peak(quiet, 0, quiet.frames()), 0.0f);
}

TEST_F(MediaOpenTest, TempoModeAnalysesAtOneMinuteOrAtTheStartOfAShortSong) {
    const std::string path = media("beat.wav", sine(440.0, 1.0));
    playout_element e = element_for(path);
    // The file is 1 s long, but the cue says 200 s and the BPM port just records the position it
    // is asked for, so a position of 60 s can be tested without a long file.
    e.cue_points.end = 200.0f;
    ASSERT_NE(engine().sound_header1(e, media_flag::open | media_flag::tempo, true), 0);
    playout_element short_song = element_for(path);
    short_song.element_properties.start_mode = cue_point::intro;  // no intro: one minute in
    short_song.cue_points.start = 1.5f;
    short_song.cue_points.end = 65.0f;  // ... which is within 10 s of its end
    engine().sound_header1(short_song, media_flag::open | media_flag::tempo, true);
    // The long element is analysed at 60 s. For the short one 65 - 60 = 5 s are left, less than
    // 10, so its start cue of 1.5 s is used instead.
    EXPECT_EQ(calls_.bpm_positions, (std::vector<double>{60.0, 1.5}));
    // 120 is the answer of the recording port for any position, so this shows that the answer is
    // stored in the element.
    EXPECT_EQ(e.bpm_from, 120);
    EXPECT_EQ(e.stream, 0u);
}

TEST_F(MediaOpenTest, AMediaLockHeldElsewhereIsWaitedForAndNeverReleasedByTheOpener) {
    const std::string path = media("tone.wav", sine(440.0, 0.5));
    std::atomic<bool> held{false}, release{false};
    // The lock is taken by a second thread because it has to belong to someone other than the
    // opener, which runs in the test's own thread.
    std::thread other([&] {
        std::unique_lock lock(state().audio.sound_mutex);
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Reached once `held` is set. Without that wait the opening could run before the other thread
    // has the lock and find it free.
    playout_element e = element_for(path);
    EXPECT_NE(engine().sound_header1(e, kOpenMeasureKeep, true), 0);
    // EXPECT rather than ASSERT matters here: returning before the join would destroy a running
    // std::thread, which terminates the program.
    EXPECT_FALSE(state().audio.sound_mutex.try_lock());  // still the other thread's
    // Has to come before the join, since the other thread loops until it sees this flag.
    release = true;
    other.join();
    EXPECT_TRUE(state().audio.sound_mutex.try_lock());
    state().audio.sound_mutex.unlock();
    EXPECT_NE(log_text().find("the media lock was not free after 200 ms"), std::string::npos);
}

// ---- containers ---------------------------------------------------------------------------------

std::vector<char> container(const std::vector<std::uint8_t>& audio_file, bool long_form, int header_type,
                            int trailing_type, std::int32_t claimed_length = -2) {
    // The body is enciphered in place with the same key derivation that the direct reader test
    // uses, so the reader gets the original audio bytes back.
    std::vector<char> body(audio_file.begin(), audio_file.end());
    text_cipher()->encipher(body, derive_cipher_key(kVornasKeyConstant, kDefaultTextCipherKey));
    std::vector<char> out;
    // Writes 32 bits with the lowest byte first: 1 becomes 01 00 00 00. The cast to unsigned makes
    // negative numbers shift as bit patterns, so -1 becomes four bytes of FF.
    auto put32 = [&](std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    };
    // -2 stands for the true body length. Any other value is written as it is, which lets a test
    // claim 50000000 bytes or a length of -7.
    const std::int32_t n = claimed_length == -2 ? static_cast<std::int32_t>(body.size()) : claimed_length;
    if (long_form) {
        // The long form has -1 where the short form has its body length. Then come 520 header
        // bytes, the first of which is the audio type, and the length at offset 524; the body
        // starts at 528 instead of 4.
        put32(-1);
        std::vector<char> header(520, 0);
        header[0] = static_cast<char>(header_type);
        out.insert(out.end(), header.begin(), header.end());
    }
    put32(n);
    out.insert(out.end(), body.begin(), body.end());
    // A negative trailing type writes nothing, so the file ends with its body.
    if (trailing_type >= 0) put32(trailing_type);
    return out;
}

void write_file(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The unpacked copies of that name under <App>/Temp/.
std::vector<std::string> unpacked(const std::string& temp, const std::string& name) {
    std::vector<std::string> found;
    // With an error code, a Temp folder that cannot be opened gives an empty list instead of an
    // exception, which suits the tests that expect no copy.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(temp, ec))
        if (entry.path().filename() == name) found.push_back(entry.path().string());
    return found;
}

TEST_F(MediaOpenTest, AContainerIsUnpackedOnceIntoTempAndPlayed) {
    const auto wav = audio::test::wav_bytes(sine(440.0, 1.5), true);
    const std::string path = app() + "media/song.vornas";
    write_file(path, container(wav, true, 3, 1));  // the trailing type (wav) wins over the header's
    playout_element e = element_for(path);
    ASSERT_NE(engine().sound_header1(e, kOpenMeasureKeep, true), 0);
    EXPECT_NEAR(e.cue_points.original_length, 1.5, 1e-4);
    const std::vector<std::string> copies = unpacked(app() + "Temp/", "song.wav");
    // ASSERT, because front() on an empty list below would be undefined.
    ASSERT_EQ(copies.size(), 1u);
    const std::string copy = copies.front();
    EXPECT_EQ(read_bytes(copy), wav);
    // The copy takes over the container's date. The second half relies on this: equal dates mean
    // that the copy is still current.
    EXPECT_EQ(fs::last_write_time(copy), fs::last_write_time(path));
    engine().liberarisorseoggetto(e);

    // A copy with the container's date is taken as it is.
    audio::test::write_wav(copy, sine(440.0, 0.5), true);
    // Writing the shorter file gave it a new date, so the container's is put back. The length of
    // 0.5 s instead of 1.5 s then proves that the container was not unpacked again.
    fs::last_write_time(copy, fs::last_write_time(path));
    playout_element again = element_for(path);
    ASSERT_NE(engine().sound_header1(again, kOpenMeasureKeep, true), 0);
    EXPECT_NEAR(again.cue_points.original_length, 0.5, 1e-4);
}

TEST_F(MediaOpenTest, ContainersOfOneNameInTwoFoldersEachPlayTheirOwnAudio) {
    fs::create_directories(app() + "media/a");
    fs::create_directories(app() + "media/b");
    const std::string first = app() + "media/a/tune.vornas", second = app() + "media/b/tune.vornas";
    write_file(first, container(audio::test::wav_bytes(sine(440.0, 1.0), true), true, 1, -1));
    write_file(second, container(audio::test::wav_bytes(sine(440.0, 2.0), true), true, 1, -1));
    // With the same name and the same date, neither can tell the two containers apart; a copy kept
    // under the name alone would play the wrong song for one of them.
    fs::last_write_time(second, fs::last_write_time(first));  // written in the same minute
    // The first round unpacks, the second finds the copies there. Both must give 1 s and 2 s, and
    // the count after the loop stays at two copies.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "unpacked" : "the copies taken again");
        playout_element a = element_for(first);
        ASSERT_NE(engine().sound_header1(a, kOpenMeasureKeep, true), 0);
        EXPECT_NEAR(a.cue_points.original_length, 1.0, 1e-4);
        engine().liberarisorseoggetto(a);
        playout_element b = element_for(second);
        ASSERT_NE(engine().sound_header1(b, kOpenMeasureKeep, true), 0);
        EXPECT_NEAR(b.cue_points.original_length, 2.0, 1e-4);
        engine().liberarisorseoggetto(b);
    }
    EXPECT_EQ(unpacked(app() + "Temp/", "tune.wav").size(), 2u);
}

TEST_F(MediaOpenTest, AShortFormContainerGivesAnMp3NamedCopy) {
    const auto wav = audio::test::wav_bytes(sine(440.0, 1.0), true);
    const std::string path = app() + "media/jingle.vornas";
    // The short form has no header and no trailing type, so the copy is named .mp3 by default. It
    // holds WAV data here and still opens with the right length.
    write_file(path, container(wav, false, 0, -1));
    playout_element e = element_for(path);
    ASSERT_NE(engine().sound_header1(e, kOpenMeasureKeep, true), 0);
    EXPECT_EQ(unpacked(app() + "Temp/", "jingle.mp3").size(), 1u);
    EXPECT_NEAR(e.cue_points.original_length, 1.0, 1e-4);
}

TEST_F(MediaOpenTest, AContainerWhoseBodyExceedsTheFileIsNotUnpacked) {
    const auto wav = audio::test::wav_bytes(sine(440.0, 0.2), true);
    const std::string path = app() + "media/broken.vornas";
    // The body is some 70000 bytes and the length field claims 50 million. The reader has to
    // compare the claim with the file instead of relying on it.
    write_file(path, container(wav, true, 1, -1, 50'000'000));
    playout_element e = element_for(path);
    EXPECT_EQ(engine().sound_header1(e, kOpenMeasureKeep, true), 0);
    EXPECT_TRUE(unpacked(app() + "Temp/", "broken.wav").empty());
    EXPECT_NE(log_text().find("Error reading " + path + " - Bad record length"), std::string::npos);
    ASSERT_EQ(calls_.messages.size(), 1u);  // the container itself cannot be decoded
}

TEST_F(MediaOpenTest, ABadContainerSaysWhyAndIsNotUnpacked) {
    const auto wav = audio::test::wav_bytes(sine(440.0, 0.2), true);
    // A valid container that is cut at its field borders: 3 bytes break the first number, 4 leave
    // just the long-form mark, 300 end inside the header, and 524 = 4 + 520 end just before the
    // body length.
    std::vector<char> long_head = container(wav, true, 1, -1);
    auto first = [&](std::size_t n) { return std::vector<char>(long_head.begin(), long_head.begin() + n); };
    struct Case {
        const char* what;
        std::vector<char> bytes;  // no file when empty and `missing`
        bool missing;
        const char* error;  // "" when the container is read (and holds nothing to unpack)
    };
    const Case cases[] = {
        {"no file", {}, true, "File not found"},
        {"an empty file", {}, false, "Input past end of file"},
        {"a head of 3 bytes", first(3), false, "Input past end of file"},
        {"a long form without its header", first(4), false, "Input past end of file"},
        {"a long-form header cut short", first(300), false, "Input past end of file"},
        {"a long form without its body length", first(524), false, "Input past end of file"},
        {"a body longer than the file", container(wav, true, 1, -1, 50'000'000), false,
         "Bad record length: the body of 50000000 bytes exceeds the file"},
        {"a short-form body length of 0", container({}, false, 0, -1), false, ""},
        {"a long-form body length below 0", container(wav, true, 1, -1, -7), false, ""},
    };
    const CipherKey key = derive_cipher_key(kVornasKeyConstant, kDefaultTextCipherKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = app() + "media/bad.vornas";
        // Clears the file of the previous case, so that the first case has no file at all;
        // removing one that does not exist is no error.
        fs::remove(path);
        if (!c.missing) write_file(path, c.bytes);
        VornasContents got;
        // The result is filled with leftovers first. The checks below then show that the reader
        // clears them on failure too, and does not hand back an old body.
        got.audio_type = 9;
        got.body_length = 5;
        got.body = {'x'};
        std::string error;
        // An empty expected error means success. A length of 0 or less counts as a container that
        // was read and has nothing to unpack, not as a broken one.
        EXPECT_EQ(read_vornas_container(path, key, got, error), *c.error == 0);
        EXPECT_EQ(error, c.error);
        EXPECT_LE(got.body_length, 0);
        EXPECT_TRUE(got.body.empty());
        if (c.missing) continue;
        // the program hands the container itself to the kit, which cannot decode it
        const std::size_t messages = calls_.messages.size();
        const std::size_t logged = log_text().size();
        playout_element e = element_for(path);
        EXPECT_EQ(engine().sound_header1(e, kOpenMeasureKeep, true), 0);
        EXPECT_EQ(calls_.messages.size(), messages + 1);
        // No copy, not even a partial one, may stay behind from a container that could not be
        // unpacked.
        EXPECT_TRUE(fs::is_empty(app() + "Temp"));
        const std::string log = log_text().substr(logged);
        if (*c.error) {
            EXPECT_NE(log.find("Error reading " + path + " - " + c.error), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("Error reading"), std::string::npos) << log;
        }
    }
}

TEST_F(MediaOpenTest, FreeingAnElementLeavesAStreamItDoesNotOwn) {
    playout_element owner{}, sharer{};
    owner.stream = constant(0.1f);
    sharer.stream = owner.stream;
    // With this flag, freeing the element clears its own handle field but leaves the stream to the
    // owner, which still uses it.
    sharer.item_flags = item_flag::stream_not_owned;
    engine().liberarisorseoggetto(sharer);
    EXPECT_EQ(sharer.stream, 0u);
    EXPECT_TRUE(engine().live(owner.stream));
    // Kept aside because freeing sets owner.stream to 0, and the check needs the old handle.
    const Handle h = owner.stream;
    engine().liberarisorseoggetto(owner);
    EXPECT_FALSE(engine().live(h));
    EXPECT_EQ(owner.stream, 0u);
}

TEST_F(MediaOpenTest, ALoopingElementGoesBackToItsStartAtItsEnd) {
    // In the ramp, frame n has the value n / 44100, so a rendered sample tells which position of
    // the file it came from.
    const Pcm ramp = audio::test::ramp(44100, 44100, 2);
    const std::string path = media("ramp.wav", ramp);
    playout_element e = element_for(path);
    ASSERT_NE(engine().sound_header1(e, kOpenMeasureKeep, true), 0);
    // Set after the opening, which writes the cues itself. The loop is 0.25 s long, that is 11025
    // frames.
    e.cue_points.start = 0.25f;
    e.cue_points.end = 0.5f;
    const Handle mixer = decoding_mixer();
    ASSERT_TRUE(kit().mixer_add_channel(mixer, e.stream, 0));
    kit().channel_set_position(e.stream, kit().channel_seconds_to_bytes(e.stream, 0.25));
    engine().set_object_loop(e);
    EXPECT_EQ(e.element_properties.repeat, 1);
    EXPECT_NE(e.sync_handle, 0u);
    const Pcm out = audio::test::read_frames(kit(), mixer, 44100);
    // Past the end cue the ramp starts again at a quarter.
    EXPECT_NEAR(out.at(11025 - 1, 0), 0.5f, 0.001f);
    // Frame 11024 is the last before the end cue, at about 0.5; two frames later the value is back
    // near 0.25. Frame 2 x 11025 + 100 lies 100 frames into the third pass, so the loop works more
    // than once.
    EXPECT_NEAR(out.at(11025 + 1, 0), 0.25f, 0.001f);
    EXPECT_NEAR(out.at(2 * 11025 + 100, 0), 0.25f + 100.0f / 44100, 0.001f);
}

}  // namespace
}  // namespace vorna::test
