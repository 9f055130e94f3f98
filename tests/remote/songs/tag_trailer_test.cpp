// The program's tag trailer: initial state, repairs on reading, the writers on real and made-up files.
#include "remote/songs/tag_trailer_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/tags/media_files.h"
#include "platform/text/fixed_field.h"
#include "remote/songs/songs_test_support.h"

namespace vorna {
namespace {

// Checks the 879-byte tag trailer that follows a song file's audio: its initial bytes, the repairs
// made on reading, and where and when it is written. Songs go through write_song_trailer, or a
// ready trailer through write_tag_trailer; the file is then examined as raw bytes or through
// read_tag_trailer. The last 128 bytes of the trailer are an ordinary ID3v1 tag, so a file with
// such a tag has it replaced and not doubled. The shared calls object holds the error messages and
// the payloads sent to the studio.
std::string bytes_at(const std::vector<std::uint8_t>& v, std::size_t at, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(v.data()) + at, n);
}

// Takes the last bytes of the file as the trailer without looking for markers. The file must be at
// least that long, or the copy would start before the buffer.
tag_trailer trailer_of(const std::vector<std::uint8_t>& file) {
    tag_trailer t;
    std::memcpy(&t, file.data() + file.size() - sizeof t, sizeof t);
    return t;
}

// A song record with a value in every field the trailer carries.
song_record full_song(const std::string& file_name) {
    // Several texts are longer than the shorter copies in the trailer, so that the cut can be
    // seen: the artist has 43 characters where ID3v1 has room for 30.
    song_record s{};
    write_field(s.artist, "Artist With A Name Longer Than Thirty Chars");
    write_field(s.title, "Title");
    write_field(s.file_name, file_name);
    write_field(s.comment, "A comment that runs past the thirty characters");
    write_field(s.album, "Album");
    write_field(s.label, "Label Records International Limited Company");
    write_field(s.catalogue_text, "CAT-0123456789-ABCDEFGHIJKLMN");
    write_field(s.composers, "Composer One; Composer Two and Composer Three");
    write_field(s.artist_alias, "alias one;alias two");
    write_field(s.genre1, "pop");
    write_field(s.genre2, "rock");
    write_field(s.genre3, "jazz");
    write_field(s.custom_text1, "c1");
    write_field(s.custom_text2, "c2");
    write_field(s.custom_text3, "c3");
    write_field(s.isrc, "GBAYE0000001");
    s.opener = 1;
    s.closer = 2;
    s.tempo_on = 1;
    // A negative tempo shows that the sign survives the round trip.
    s.tempo_percent = -4;
    s.language = 7;
    s.year = 1999;
    s.bpm = 128;
    s.flag_bits = 3;
    s.rate = 8;
    s.weight = 9;
    // The fields are hours, weekdays, months, first day and last day. The last day, 80000, is
    // above the limit on purpose, so the writer has something to clamp.
    s.validity_rule = {0x00FFFF00, 0x3E, 0x0FF0, 47000, 80000};
    s.hit_value = 5;
    s.hit_end_day = 47600;
    // The seventh value, -2.5, is the fade-out, which may be negative. The set breaks none of the
    // reader's rules, otherwise the byte comparison after reading back would fail.
    s.cue_points = {1.5f, 10.25f, 30.0f, 45.0f, 170.0f, 180.0f, -2.5f, 181.0f};
    s.artist_distance = 3;
    s.title_distance = 4;
    return s;
}

// Supplies a songs folder inside the test's app folder, the texts of the write error message and a
// folder search that tests can script.
class TagTrailerTest : public test::SongsFixture {
protected:
    std::string songs_folder() const { return app() + "Download/Songs/"; }
    void SetUp() override {
        SongsFixture::SetUp();
        std::filesystem::create_directories(songs_folder());
        // Text 198 is the title of the error message and 191 its first line, followed by the path.
        state.config.texts.set(198, "Tag");
        state.config.texts.set(191, "Cannot write the tag of");
        state.config.texts.set(498, "Check the file");
    }
    // The song is passed by reference because the writer also clamps its validity dates in the
    // caller's record. The default folder is relative to the app folder and uses backslashes,
    // which the writer must turn into a real path.
    bool write_song(song_record& s, const std::string& folder = "\\Download\\Songs\\") {
        return write_song_trailer(s, folder, state.config.texts, {&calls, &calls, &folders});
    }
    // The folder list: its find, when set, answers for a song file missing from its folder.
    struct Folders final : FolderSearch {
        // While this is unset the search answers with an empty string, which stands for not found.
        std::function<std::string(const std::string&)> find;
        std::string find_in_folder_list(const std::string& name) override { return find ? find(name) : ""; }
    } folders;
};

TEST_F(TagTrailerTest, InitialStateBytes) {
    tag_trailer t;
    // Filled with non-zero bytes first, so a byte that init_id3tag fails to set is caught by the
    // zero count below.
    std::memset(&t, 0xAB, sizeof t);
    init_id3tag(t);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&t);
    // Three markers fix the layout: offsets 0, 367 and 751, the last opening the ID3v1 part of 128
    // bytes (751 + 128 = 879).
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 3), "TAG");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 367, 3), "TAG");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 751, 3), "TAG");
    EXPECT_EQ(test::copy_of(t.validity_rule.hour_mask), 0x7FFFFFFF);
    EXPECT_EQ(test::copy_of(t.validity_rule.day_flags), 127);
    EXPECT_EQ(test::copy_of(t.validity_rule.month_mask), 4095);
    EXPECT_EQ(test::copy_of(t.validity_rule.first_day), today_day_number());
    EXPECT_EQ(b[371], 255);
    EXPECT_EQ(b[394], 127);
    // The month mask is stored low byte first: 255 + 15 * 256 = 4095, all twelve months.
    EXPECT_EQ(b[530] | (b[531] << 8), 4095);
    std::size_t others = 0;
    for (std::size_t i = 0; i < sizeof t; ++i) {
        // Lists the offsets where a non-zero byte is allowed. A field that moves, or gets a new
        // preset, raises the count, and this list must then change with it.
        const bool set = i < 3 || (i >= 35 && i < 51) || (i >= 367 && i < 370) || i == 371 || i == 394 ||
                         i == 530 || i == 531 || (i >= 751 && i < 754);
        if (!set && b[i] != 0) ++others;
    }
    EXPECT_EQ(others, 0u);
}

TEST_F(TagTrailerTest, SongTrailerOnAnMp3ReadsBackFieldForField) {
    VORNA_REQUIRE_FFMPEG();
    const std::string path = songs_folder() + "tone.mp3";
    test::make_tone(path, {"-c:a", "libmp3lame", "-b:a", "64k"}, 2.0);
    double length_before = 0;
    // The length is measured before the write so that it can be compared afterwards.
    ASSERT_TRUE(test::ffmpeg_decodes(path, &length_before));
    const auto size_before = std::filesystem::file_size(path);

    song_record s = full_song("tone.mp3");
    ASSERT_TRUE(write_song(s));
    // The encoded file ends with neither a trailer nor an ID3v1 tag, so it grows by the full 879
    // bytes.
    EXPECT_EQ(std::filesystem::file_size(path), size_before + 879);
    EXPECT_EQ(s.validity_rule.last_day, 73050);  // clamped in the song too

    tag_trailer t;
    init_id3tag(t);
    // The result -1 means the trailer holds data. The path is the app-relative form with
    // backslashes.
    ASSERT_EQ(read_tag_trailer("\\Download\\Songs\\tone.mp3", t), -1);
    EXPECT_EQ(read_field(t.tag_artist), "Artist With A Name Longer Than Thirty Chars");
    EXPECT_EQ(read_field(t.tag_title), "Title");
    EXPECT_EQ(read_field(t.tag_album), "Album");
    EXPECT_EQ(read_field(t.tag_comment), "A comment that runs past the thirty characters");
    EXPECT_EQ(read_field(t.tag_composer), "Composer One; Composer Two and Composer Three");
    // Composer and label are stored twice, in full and cut to 30 characters; the catalogue text is
    // cut to 27.
    EXPECT_EQ(read_field(t.tag_composer30), "Composer One; Composer Two and");
    EXPECT_EQ(read_field(t.tag_label), "Label Records International Limited Company");
    EXPECT_EQ(read_field(t.tag_label30), "Label Records International Li");
    EXPECT_EQ(read_field(t.tag_catalogue27), "CAT-0123456789-ABCDEFGHIJKL");
    EXPECT_EQ(read_field(t.tag_alias), "alias one;alias two");
    EXPECT_EQ(read_field(t.tag_genre1), "pop");
    EXPECT_EQ(read_field(t.tag_genre2), "rock");
    EXPECT_EQ(read_field(t.tag_genre3), "jazz");
    EXPECT_EQ(read_field(t.tag_custom1), "c1");
    EXPECT_EQ(read_field(t.tag_custom3), "c3");
    EXPECT_EQ(read_field(t.tag_isrc), "GBAYE0000001");
    EXPECT_EQ(t.tag_opener, 1);
    EXPECT_EQ(t.tag_closer, 2);
    EXPECT_EQ(test::copy_of(t.tag_tempo_on), 1);
    EXPECT_EQ(test::copy_of(t.tag_tempo), -4);
    EXPECT_EQ(t.tag_language, 7);
    EXPECT_EQ(t.tag_song_flags, 3);
    EXPECT_EQ(t.tag_rate, 8);
    EXPECT_EQ(t.tag_weight, 9);
    EXPECT_EQ(t.tag_bpm, 128);
    EXPECT_EQ(t.tag_hit, 5);
    EXPECT_EQ(t.tag_hit_end, 47600);
    EXPECT_EQ(t.tag_artist_distance, 3);
    EXPECT_EQ(t.tag_title_distance, 4);
    // The fade-out has a second place in the trailer, which must agree with the one in the cue
    // points.
    EXPECT_EQ(test::copy_of(t.tag_fade_out_copy), -2.5f);
    // The whole block is compared byte by byte, so a cue point swapped or changed on the way is
    // found.
    EXPECT_EQ(std::memcmp(&t.cue_points, &s.cue_points, sizeof t.cue_points), 0);
    EXPECT_EQ(test::copy_of(t.validity_rule.hour_mask), 0x00FFFF00);
    EXPECT_EQ(test::copy_of(t.validity_rule.day_flags), 0x3E);
    EXPECT_EQ(test::copy_of(t.validity_rule.month_mask), 0x0FF0);
    EXPECT_EQ(test::copy_of(t.validity_rule.first_day), 47000);
    // 80000 was lowered to 73050, which is 31 December 2099 as a day number.
    EXPECT_EQ(test::copy_of(t.validity_rule.last_day), 73050);
    EXPECT_EQ(std::string(t.tag_marker2, 3), "TAG");
    EXPECT_EQ(read_field(t.id3_title), "Title");
    // The ID3v1 part repeats the texts cut to 30 characters, for programs that know only that tag.
    EXPECT_EQ(read_field(t.id3_artist), "Artist With A Name Longer Than");
    EXPECT_EQ(read_field(t.id3_year), "1999");
    EXPECT_EQ(read_field(t.id3_comment), "A comment that runs past the t");
    EXPECT_EQ(t.id3_genre, 0);

    double length_after = 0;
    std::string log;
    EXPECT_TRUE(test::ffmpeg_decodes(path, &length_after, &log)) << log;
    // A decoder must not take the added bytes for audio, so the length may differ by 0.1 s at
    // most.
    EXPECT_NEAR(length_after, length_before, 0.1);

    // The same trailer went to the studio with the file name.
    ASSERT_EQ(calls.sent.size(), 1u);
    // The payload is rebuilt from the bytes in the file, which shows that the studio receives
    // exactly what was written.
    EXPECT_EQ(calls.sent[0], remote_tag_payload("tone.mp3", trailer_of(test::read_bytes(path))));
}

TEST_F(TagTrailerTest, WritePositionFollowsWhatTheFileEndsWith) {
    const std::string path = songs_folder() + "plain.mp3";
    // These bytes contain no marker, so the trailer goes after them and starts at offset 1000.
    test::write_bytes(path, std::vector<std::uint8_t>(1000, 0x55));
    song_record s = full_song("plain.mp3");
    ASSERT_TRUE(write_song(s));
    auto bytes = test::read_bytes(path);
    ASSERT_EQ(bytes.size(), 1879u);
    EXPECT_EQ(bytes_at(bytes, 1000, 3), "TAG");
    EXPECT_EQ(bytes_at(bytes, 1000 + 367, 3), "TAG");
    EXPECT_EQ(bytes_at(bytes, 1000 + 751, 3), "TAG");
    EXPECT_EQ(bytes[999], 0x55);

    write_field(s.title, "Second");
    ASSERT_TRUE(write_song(s));  // a second write overwrites in place
    bytes = test::read_bytes(path);
    EXPECT_EQ(bytes.size(), 1879u);
    EXPECT_EQ(read_field(trailer_of(bytes).tag_title), "Second");

    // A file that ends with a bare ID3v1 tag: it is replaced, the old ID3v1 texts stay where the song
    // has none.
    const std::string v1 = songs_folder() + "v1.mp3";
    std::vector<std::uint8_t> audio(2000, 0x33);
    // A hand-made ID3v1 tag: marker at 0, title at 3, artist at 33 and album at 63, in 128 bytes.
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, 9, "Old title");
    tag.replace(33, 10, "Old artist");
    tag.replace(63, 9, "Old album");
    audio.insert(audio.end(), tag.begin(), tag.end());
    test::write_bytes(v1, audio);
    // Only file name and title are set. The empty artist and album let the old ID3v1 texts show
    // through, while the new title replaces the old one.
    song_record bare{};
    write_field(bare.file_name, "v1.mp3");
    write_field(bare.title, "New title");
    ASSERT_TRUE(write_song(bare));
    bytes = test::read_bytes(v1);
    // The trailer starts at 2000, over the old tag: 2000 + 879 = 2879, which is 751 more than the
    // 2128 before. Appending without replacing would give 3007.
    ASSERT_EQ(bytes.size(), 2128u + 751u);
    const tag_trailer t = trailer_of(bytes);
    EXPECT_EQ(read_field(t.id3_title), "New title");
    EXPECT_EQ(read_field(t.id3_artist), "Old artist");
    EXPECT_EQ(read_field(t.id3_album), "Old album");
    EXPECT_EQ(std::string(t.tag_marker, 3), "TAG");
    EXPECT_EQ(bytes[1999], 0x33);
}

TEST_F(TagTrailerTest, ReaderRepairs) {
    // One row for each repair: prepare spoils an initial trailer, check looks at what the reader
    // made of it. Both are plain function pointers, so the lambdas cannot capture anything, and
    // today's day number is passed in.
    struct Case {
        const char* name;
        void (*prepare)(tag_trailer&);
        void (*check)(const tag_trailer&, std::int32_t today);
    };
    // The fade-out rows test its own range, in which -11 stays and 10.5 becomes 0. NaN needs its
    // row because every ordered comparison with it is false, so a test for "too low or too high"
    // alone would let it pass.
    const Case cases[] = {
        {"RefIn below Intro",
         [](tag_trailer& t) {
             // Intro 5 breaks no rule although it lies before Start 10; RefIn 3 is below Intro and
             // is reset.
             t.cue_points.start = 10, t.cue_points.intro = 5, t.cue_points.ref_in = 3,
             t.cue_points.ref_out = 1;
         },
         [](const tag_trailer& t, std::int32_t) {
             EXPECT_EQ(test::copy_of(t.cue_points.start), 10);
             EXPECT_EQ(test::copy_of(t.cue_points.intro), 5);
             EXPECT_EQ(test::copy_of(t.cue_points.ref_in), 0);
             EXPECT_EQ(test::copy_of(t.cue_points.ref_out), 1);  // checked against the repaired RefIn
         }},
        {"End before Start, negative Intro",
         [](tag_trailer& t) { t.cue_points.start = 10, t.cue_points.end = 2, t.cue_points.intro = -3; },
         [](const tag_trailer& t, std::int32_t) {
             // End 2 lies before Start 10 and is reset to 0, not raised to the start.
             EXPECT_EQ(test::copy_of(t.cue_points.end), 0);
             EXPECT_EQ(test::copy_of(t.cue_points.intro), 0);
         }},
        {"cue a day long",
         [](tag_trailer& t) {
             // A cue must be shorter than a day: 86400 is reset while 86399.4 stays. The original
             // length is not held to that limit.
             t.cue_points.start = 86400, t.cue_points.outro = 86399.4f, t.cue_points.original_length = 99999;
         },
         [](const tag_trailer& t, std::int32_t) {
             EXPECT_EQ(test::copy_of(t.cue_points.start), 0);
             EXPECT_EQ(test::copy_of(t.cue_points.outro), 86399.4f);
             EXPECT_EQ(test::copy_of(t.cue_points.original_length), 99999);
         }},
        {"fade-out limits kept", [](tag_trailer& t) { t.cue_points.fade_out = -11; },
         [](const tag_trailer& t, std::int32_t) { EXPECT_EQ(test::copy_of(t.cue_points.fade_out), -11); }},
        {"fade-out above 10", [](tag_trailer& t) { t.cue_points.fade_out = 10.5f; },
         [](const tag_trailer& t, std::int32_t) { EXPECT_EQ(test::copy_of(t.cue_points.fade_out), 0); }},
        {"fade-out not a number", [](tag_trailer& t) { t.cue_points.fade_out = NAN; },
         [](const tag_trailer& t, std::int32_t) { EXPECT_EQ(test::copy_of(t.cue_points.fade_out), 0); }},
        {"first day 0, last day beyond 2099",
         [](tag_trailer& t) { t.validity_rule.first_day = 0, t.validity_rule.last_day = 80000; },
         [](const tag_trailer& t, std::int32_t today) {
             // The two ends are repaired differently: an unusable first day becomes today, a last
             // day beyond the limit is lowered to it.
             EXPECT_EQ(test::copy_of(t.validity_rule.first_day), today);
             EXPECT_EQ(test::copy_of(t.validity_rule.last_day), 73050);
         }},
        {"first day beyond 2099", [](tag_trailer& t) { t.validity_rule.first_day = 90000; },
         [](const tag_trailer& t, std::int32_t today) {
             EXPECT_EQ(test::copy_of(t.validity_rule.first_day), today);
         }},
        {"no weekdays, no months, no hours",
         [](tag_trailer& t) {
             // A rule without weekdays or months would never apply, so both masks are set to all.
             // The empty hour mask is left at 0.
             t.validity_rule.day_flags = 0, t.validity_rule.month_mask = -5, t.validity_rule.hour_mask = 0;
         },
         [](const tag_trailer& t, std::int32_t) {
             EXPECT_EQ(test::copy_of(t.validity_rule.day_flags), 127);
             EXPECT_EQ(test::copy_of(t.validity_rule.month_mask), 4095);
             EXPECT_EQ(test::copy_of(t.validity_rule.hour_mask), 0);
         }},
        {"hit end outside the calendar", [](tag_trailer& t) { t.tag_hit_end = 100; },
         [](const tag_trailer& t, std::int32_t) { EXPECT_EQ(t.tag_hit_end, 0); }},
        {"texts from the ID3v1 part",
         [](tag_trailer& t) {
             // The long title is empty and is filled from ID3v1. The long artist has a text, which
             // wins over the ID3v1 one.
             write_field(t.tag_title, "");
             write_field(t.id3_title, "From ID3v1");
             write_field(t.tag_artist, "Kept");
             write_field(t.id3_artist, "Not used");
         },
         [](const tag_trailer& t, std::int32_t) {
             EXPECT_EQ(read_field(t.tag_title), "From ID3v1");
             EXPECT_EQ(read_field(t.tag_artist), "Kept");
         }},
    };
    const std::string path = songs_folder() + "repair.mp3";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_trailer t;
        init_id3tag(t);
        // A fixed valid day that differs from the test's today, so a reset to today can be told
        // from a value left alone.
        t.validity_rule.first_day = 47000;
        c.prepare(t);
        // A hundred bytes ahead of the trailer make the reader find it from the end of the file.
        std::vector<std::uint8_t> file(100, 0);
        const std::size_t at = file.size();
        file.resize(at + sizeof t);
        std::memcpy(file.data() + at, &t, sizeof t);
        test::write_bytes(path, file);
        tag_trailer read{};
        ASSERT_EQ(read_tag_trailer(path, read), -1);
        c.check(read, today_day_number());
    }
}

TEST_F(TagTrailerTest, ReaderWithoutAFileOrTrailer) {
    tag_trailer prepared;
    init_id3tag(prepared);
    write_field(prepared.tag_title, "kept");
    tag_trailer t = prepared;
    bool unreadable = false;
    // A missing file leaves a prepared trailer as it was and still gives -1, so the result alone
    // does not prove that a file was read; the flag does.
    EXPECT_EQ(read_tag_trailer("\\Download\\Songs\\missing.mp3", t, &unreadable), -1);
    EXPECT_TRUE(unreadable);
    EXPECT_EQ(read_field(t.tag_title), "kept");
    EXPECT_NE(
        test::read_text(debug_log_path()).find("Error reading custom Tag \\Download\\Songs\\missing.mp3"),
        std::string::npos);

    tag_trailer zero{};
    // The same missing file with an all-zero buffer gives 0 and puts the buffer into the initial
    // state.
    EXPECT_EQ(read_tag_trailer("\\Download\\Songs\\missing.mp3", zero), 0);
    tag_trailer initial;
    init_id3tag(initial);
    EXPECT_EQ(std::memcmp(&zero, &initial, sizeof zero), 0);

    test::write_bytes(songs_folder() + "none.mp3", std::vector<std::uint8_t>(5000, 1));
    tag_trailer t2 = prepared;
    // The file can be read but has no trailer. The prepared title is then discarded, unlike with a
    // missing file, and the initial state comes back with 0.
    EXPECT_EQ(read_tag_trailer("\\Download\\Songs\\none.mp3", t2), 0);
    EXPECT_EQ(std::memcmp(&t2, &initial, sizeof t2), 0);
}

TEST_F(TagTrailerTest, WriteErrorsAndFilesElsewhere) {
    // Shorter than a trailer: the message is shown, the file stays and nothing is sent.
    const std::string tiny = songs_folder() + "tiny.mp3";
    // 500 bytes is less than the 879 of a trailer.
    test::write_bytes(tiny, std::vector<std::uint8_t>(500, 7));
    song_record s = full_song("tiny.mp3");
    EXPECT_FALSE(write_song(s));
    EXPECT_EQ(test::read_bytes(tiny), std::vector<std::uint8_t>(500, 7));
    ASSERT_EQ(calls.messages.size(), 1u);
    EXPECT_EQ(calls.messages[0].title, "Tag");
    // The path appears as the caller gave it, not as the real path on disk. Only the start of the
    // message is compared.
    EXPECT_EQ(calls.messages[0].text.rfind("Cannot write the tag of\r\n\\Download\\Songs\\tiny.mp3\r\n", 0),
              0u);
    EXPECT_TRUE(calls.sent.empty());

    // write_tag_trailer sends its record in every case, also for a file that is not here.
    tag_trailer t;
    init_id3tag(t);
    EXPECT_FALSE(write_tag_trailer("\\Download\\Songs\\tiny.mp3", t, state.config.texts, trailer_ports()));
    EXPECT_FALSE(write_tag_trailer("D:\\Studio\\Music\\far.mp3", t, state.config.texts, trailer_ports()));
    ASSERT_EQ(calls.sent.size(), 2u);
    // The folder is dropped from the payload: just "far.mp3" is sent, with no drive or directory.
    EXPECT_EQ(calls.sent[1], remote_tag_payload("far.mp3", t));
    // Two prefix bytes, seven for the name, one semicolon and the trailer: 889 in all.
    EXPECT_EQ(calls.sent[1].size(), 2u + 7u + 1u + 879u);
    EXPECT_EQ(calls.sent[1].substr(0, 13),
              "\xF8\xEA"
              "far.mp3;TAG");

    // A song file missing from its folder is looked for in the folder list.
    std::filesystem::create_directories(app() + "Music");
    test::write_bytes(app() + "Music/listed.mp3", std::vector<std::uint8_t>(1000, 0));
    // The answer is a folder ending in a slash, to which the file name is added, and not the path
    // of the file.
    folders.find = [&](const std::string& name) {
        return name == "listed.mp3" ? app() + "Music/" : std::string();
    };
    song_record listed = full_song("listed.mp3");
    EXPECT_TRUE(write_song(listed));
    EXPECT_EQ(std::filesystem::file_size(app() + "Music/listed.mp3"), 1879u);
    song_record nowhere = full_song("nowhere.mp3");
    // Neither its folder nor the list has this file, so the write fails and no new file takes its
    // place.
    EXPECT_FALSE(write_song(nowhere));
}

TEST_F(TagTrailerTest, NoWriteLeavesTheSongsFolder) {
    std::filesystem::create_directories(app() + "Download/Other");
    const std::string outside = app() + "Download/Other/victim.mp3";
    // Both targets are longer than a trailer, so a refusal here cannot come from the length check.
    test::write_bytes(outside, std::vector<std::uint8_t>(1000, 9));
    test::write_bytes(app() + "Download/victim.mp3", std::vector<std::uint8_t>(1000, 9));
    // The names step up with backslashes, with slashes and with nothing after the dots; the last
    // goes down into a subfolder. A song's file name has to be a bare name.
    for (const char* name : {"..\\Other\\victim.mp3", "../victim.mp3", "..", "sub/victim.mp3"}) {
        song_record s = full_song(name);
        EXPECT_FALSE(write_song(s)) << name;
    }
    EXPECT_EQ(std::filesystem::file_size(outside), 1000u);
    EXPECT_EQ(std::filesystem::file_size(app() + "Download/victim.mp3"), 1000u);
    // The refusal comes before the studio is told, so no payload leaves for these names either.
    EXPECT_TRUE(calls.sent.empty());
}

TEST_F(TagTrailerTest, ReadOnlyFileIsMadeWritable) {
    const std::string path = songs_folder() + "locked.mp3";
    test::write_bytes(path, std::vector<std::uint8_t>(1000, 0));
    ::chmod(path.c_str(), 0444);
    song_record s = full_song("locked.mp3");
    // The writer has to lift the read-only mode itself; the file then grows by 879 bytes like a
    // writable one.
    EXPECT_TRUE(write_song(s));
    EXPECT_EQ(std::filesystem::file_size(path), 1879u);
}

}  // namespace
}  // namespace vorna
