// The song archive file, the index lookups and the studio's single-record commands.
#include "remote/songs/song_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "remote/songs/songs_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

using test::read_bytes;
using test::write_bytes;

// An archive image: header with the version and recognisable studio blocks, records 0..n with
// bytes that differ from record to record (file names set on records 1..n).
std::vector<std::uint8_t> archive_image(float version, std::int32_t n) {
    // The image is a header of 472 bytes and n + 1 records of 1036 bytes, because record 0 is
    // stored too. With n = 0 that makes 472 + 1036 = 1508 bytes, with n = 2 it makes 3580.
    std::vector<std::uint8_t> out(472 + static_cast<std::size_t>(n + 1) * 1036);
    // Bytes 0 to 3 are left for the version. The rest of the header gets a running pattern (byte 4
    // is 53, byte 5 is 66), so a header that is shifted or partly lost on the way through load and
    // save shows up in a comparison.
    for (std::size_t i = 4; i < 472; ++i) out[i] = static_cast<std::uint8_t>(i * 13 + 1);
    std::memcpy(out.data(), &version, 4);
    for (std::int32_t r = 0; r <= n; ++r) {
        auto* rec = reinterpret_cast<song_record*>(out.data() + 472 + static_cast<std::size_t>(r) * 1036);
        // Byte 0 is 0 in record 0, 31 in record 1 and 62 in record 2, so a record copied to the
        // neighbouring place is noticed. The pattern repeats after 256 records; the file name and
        // own_index below still tell such records apart.
        for (std::size_t b = 0; b < 1036; ++b)
            reinterpret_cast<std::uint8_t*>(rec)[b] = static_cast<std::uint8_t>((r * 31 + b * 7) & 0xFF);
        // The name and index are written after the pattern, which would otherwise overwrite them.
        write_field(rec->file_name, r == 0 ? "" : "song" + std::to_string(r) + ".mp3");
        rec->own_index = r;
    }
    return out;
}

// The loader takes no path, so a test chooses what is loaded by writing its image to songs_path()
// or history_path() first. The results are then read from the state, archive and calls that the
// base fixture holds.
class SongArchiveTest : public test::SongsFixture {
protected:
    std::string songs_path() const { return app() + "Download/VornaSongs.dat"; }
    std::string history_path() const { return app() + "Download/VornaTemp6.dat"; }
    void SetUp() override {
        SongsFixture::SetUp();
        std::filesystem::create_directories(app() + "Download");
    }
};

// The largest image of these tests: 20481 records and the header, 21218788 bytes. Saving to a
// second path keeps the comparison honest, since the file that was loaded is not the one read
// back.
TEST_F(SongArchiveTest, FullArchiveLoadsAndSavesBackByteIdentical) {
    const auto image = archive_image(8.81f, 20480);
    write_bytes(songs_path(), image);
    ASSERT_EQ(archive.load_song_archive(), SongArchiveLoad::loaded);
    EXPECT_EQ(state.archive.song_count, 20480);
    EXPECT_EQ(song_text(state.archive.songs[20480].file_name), "song20480.mp3");
    EXPECT_EQ(calls.rebuilds, 1);
    EXPECT_TRUE(archive.archive_loaded());

    ASSERT_TRUE(archive.save_song_archive(app() + "copy.dat"));
    // The whole file is compared, so pattern bytes in fields that mean nothing to the loader,
    // record 0 and the header blocks must come back unchanged as well.
    EXPECT_TRUE(read_bytes(app() + "copy.dat") == image);
}

TEST_F(SongArchiveTest, SongCountFollowsTheFileSize) {
    struct Case {
        std::int32_t n;
        // Bytes added after the last whole record. They stay under half a record (518 bytes), so
        // the count rounds back to n: with n = 7 and 435 extra bytes the data is 8.42 records
        // long, taken as 8, which is songs 0 to 7.
        std::size_t extra;
    } cases[] = {{0, 0}, {2, 0}, {2, 100}, {7, 1035 - 600}};
    for (const Case& c : cases) {
        auto image = archive_image(8.43f, c.n);
        // The filler is not zero on purpose: if the tail were read into record n + 1, the
        // comparison of that record with an empty one would fail.
        image.resize(image.size() + c.extra, 0xEE);
        write_bytes(songs_path(), image);
        ASSERT_EQ(archive.load_song_archive(), SongArchiveLoad::loaded) << c.n;
        EXPECT_EQ(state.archive.song_count, c.n);
        // The records after the file's stay in the table, empty, free for new songs.
        ASSERT_EQ(state.archive.songs.size(), kSongTableSize);
        // Record 0 is part of the comparison, hence n + 1 records. The table itself keeps its full
        // size whatever the file holds.
        EXPECT_EQ(std::memcmp(state.archive.songs.data(), image.data() + 472, (c.n + 1) * 1036u), 0);
        const song_record empty{};
        EXPECT_EQ(std::memcmp(&state.archive.songs[static_cast<std::size_t>(c.n) + 1], &empty, sizeof empty),
                  0);
        // The first and the last record behind the loaded ones are looked at, which catches a
        // table cleared only in part.
        EXPECT_EQ(std::memcmp(&state.archive.songs[kSongTableSize - 1], &empty, sizeof empty), 0);
        // All loaded songs have a file name, so the first free place is the one right behind them.
        // For n = 0 that is 1, not 0: record 0 is not given out.
        EXPECT_EQ(archive.free_song_index(), c.n + 1);
        // The per-song working arrays follow the table's new size.
        for (const std::vector<std::int32_t>* a :
             {&state.archive.rotation_candidates, &state.archive.rotation_scores,
              &state.archive.imported_songs})
            EXPECT_EQ(a->size(), static_cast<std::size_t>(c.n) + 1) << c.n;
    }
}

// The two limits are floats that have no exact binary form. 8.43f and the double 8.43 are
// different values, so a comparison with double constants could shut out a file that lies exactly
// on a limit.
TEST_F(SongArchiveTest, VersionLimitsAreInclusive) {
    const struct {
        float version;
        SongArchiveLoad result;
    } cases[] = {{8.43f, SongArchiveLoad::loaded},
                 {8.81f, SongArchiveLoad::loaded},
                 {8.42f, SongArchiveLoad::wrong_version},
                 {8.82f, SongArchiveLoad::wrong_version}};
    for (const auto& c : cases) {
        write_bytes(songs_path(), archive_image(c.version, 3));
        EXPECT_EQ(archive.load_song_archive(), c.result) << c.version;
    }
    // One report for each of the two refused files and none for the accepted ones.
    EXPECT_EQ(calls.wrong_versions, 2);
}

// One good load sets the reference, then files that fail in different ways are loaded over it. The
// loader has to decide on a file before it touches the table, the header or the count, or the
// comparisons with the saved copies fail.
TEST_F(SongArchiveTest, BadFilesLeaveTheTableAsItWas) {
    write_bytes(songs_path(), archive_image(8.81f, 5));
    ASSERT_EQ(archive.load_song_archive(), SongArchiveLoad::loaded);
    // The table and the header are kept by value. archive.header() yields a reference (its address
    // is taken further down), so a reference here would follow the very change the test looks for.
    const RecordTable<song_record> before = state.archive.songs;
    const song_archive_header header = archive.header();

    // Nine songs against the five already loaded: a loader that set the count before it looked at
    // the version would leave 9 behind.
    auto wrong = archive_image(8.0f, 9);
    write_bytes(songs_path(), wrong);
    EXPECT_EQ(archive.load_song_archive(), SongArchiveLoad::wrong_version);

    // The records take 9324 + 600 = 9924 bytes, or 9.58 records. That rounds to 10, so the loader
    // expects songs 0 to 9, yet record 9 has 600 of its 1036 bytes.
    auto truncated = archive_image(8.81f, 9);
    truncated.resize(472 + 9 * 1036 + 600);  // rounds to N = 9 but lacks most of record 9
    write_bytes(songs_path(), truncated);
    EXPECT_EQ(archive.load_song_archive(), SongArchiveLoad::read_error);

    auto tiny = archive_image(8.81f, 0);
    // 300 bytes end inside the 472-byte header, so there is a version to read but no song data at
    // all.
    tiny.resize(300);
    write_bytes(songs_path(), tiny);
    EXPECT_EQ(archive.load_song_archive(), SongArchiveLoad::read_error);

    EXPECT_EQ(state.archive.song_count, 5);
    ASSERT_EQ(state.archive.songs.size(), before.size());
    EXPECT_EQ(std::memcmp(state.archive.songs.data(), before.data(), before.size() * sizeof(song_record)), 0);
    EXPECT_EQ(std::memcmp(&archive.header(), &header, sizeof header), 0);
    // The truncated and the tiny file each give one message. The wrong version is reported by its
    // own call and adds none here.
    ASSERT_EQ(calls.messages.size(), 2u);
    EXPECT_EQ(calls.messages[0].title, "Archive");
    // rfind with position 0 tests a prefix: the message has to start with the full path on a line
    // of its own.
    EXPECT_EQ(calls.messages[0].text.rfind(songs_path() + "\r\n", 0), 0u);
    EXPECT_EQ(calls.rebuilds, 1);  // only the good read rebuilt the list

    // A missing file has a result of its own, apart from a read error, and it too leaves the
    // loaded songs in use.
    std::filesystem::remove(songs_path());
    EXPECT_EQ(archive.load_song_archive(), SongArchiveLoad::missing);
    EXPECT_EQ(state.archive.song_count, 5);

    // The check a configuration package passes before its archive replaces the one in use answers
    // as the loader would read each file.
    EXPECT_EQ(archive.song_archive_problem(songs_path()), "") << "a package without an archive";
    // An empty problem stands for a file the loader must accept, any other text for a part of the
    // expected message. The last image has three bytes, fewer than the four of the version, and so
    // gets a different answer from the one with 300.
    const struct {
        std::vector<std::uint8_t> image;
        const char* problem;
    } checks[] = {{archive_image(8.81f, 5), ""},    {archive_image(8.43f, 0), ""},
                  {wrong, " has version 8"},        {truncated, " bytes, no whole songs"},
                  {tiny, " bytes, no whole songs"}, {std::vector<std::uint8_t>(3, 0), " cannot be read"}};
    // Each file goes through both functions. If a rule is changed in the loader but not in
    // song_archive_problem(), or the other way round, the two answers part and this loop fails.
    for (const auto& c : checks) {
        write_bytes(songs_path(), c.image);
        const std::string problem = archive.song_archive_problem(songs_path());
        if (*c.problem == 0) {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(archive.load_song_archive(), SongArchiveLoad::loaded);
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
            EXPECT_NE(archive.load_song_archive(), SongArchiveLoad::loaded);
        }
    }
}

TEST_F(SongArchiveTest, HistoryIsReadWholeOrNotAtAll) {
    write_bytes(songs_path(), archive_image(8.81f, 2));
    // The history file has a fixed size of 12300 bytes. The test fills in the first entry and
    // leaves the rest zero.
    std::vector<std::uint8_t> history(12300);
    const song_statistics_entry newest{17, 47000.25};
    std::memcpy(history.data(), &newest, sizeof newest);
    write_bytes(history_path(), history);
    archive.load_song_archive();
    EXPECT_EQ(state.archive.song_statistics[0].song_index, 17);
    // EXPECT_EQ takes its operands by reference, so the date is compared through a copy.
    EXPECT_EQ(test::copy_of(state.archive.song_statistics[0].date), 47000.25);

    // The file is cut to 5000 bytes and its first 12 are zeroed. Had even a part of it been taken
    // over, entry 0 would now show song 0 in place of 17.
    history.resize(5000);
    std::memset(history.data(), 0, 12);
    write_bytes(history_path(), history);
    archive.load_song_archive();
    EXPECT_EQ(state.archive.song_statistics[0].song_index, 17);
    // The short file is reported once; the complete one before it gave no message.
    EXPECT_EQ(calls.messages.size(), 1u);
}

TEST_F(SongArchiveTest, FreeAndLastUsedIndex) {
    state.archive.songs.assign(11, song_record{});
    state.archive.song_count = 10;
    for (int i = 1; i <= 10; ++i) set_song(i, "A", "T", "f" + std::to_string(i) + ".mp3");
    // The table ends at record 10 and all ten songs are in use, so 0 means that nothing is free.
    EXPECT_EQ(archive.free_song_index(), 0);
    // A state of -1 marks a temporary record, which may be reused when no empty one is left.
    state.archive.songs[7].record_state = -1;
    EXPECT_EQ(archive.free_song_index(), 7);
    // The empty record 9 is preferred to the temporary record 7 although its index is higher.
    state.archive.songs[9] = song_record{};
    EXPECT_EQ(archive.free_song_index(), 9);
    EXPECT_EQ(archive.last_used_song_index(), 10);
    // Records after the loaded songs come before the temporary ones; the one taken joins the table.
    state.archive.songs.assign(13, song_record{});
    for (int i = 1; i <= 10; ++i) set_song(i, "A", "T", "f" + std::to_string(i) + ".mp3");
    state.archive.songs[7].record_state = -1;
    EXPECT_EQ(archive.free_song_index(), 11);
    // Taking record 11 raises song_count from 10 to 11. Index 13 lies behind the 13 records 0 to
    // 12, so it gives a null pointer and must not move the count.
    EXPECT_EQ(state.archive.take_record(11), &state.archive.songs[11]);
    EXPECT_EQ(state.archive.song_count, 11);
    EXPECT_EQ(state.archive.take_record(13), nullptr) << "beyond the table";
    EXPECT_EQ(state.archive.song_count, 11);

    state.archive.songs.assign(501, song_record{});
    state.archive.song_count = 500;
    EXPECT_EQ(archive.last_used_song_index(), 0);
    // The one song sits in the very last record, which a search that starts one place too low
    // would miss.
    set_song(500, "A", "T", "only.mp3");
    EXPECT_EQ(archive.last_used_song_index(), 500);
}

TEST_F(SongArchiveTest, SongRecordFromTheStudio) {
    small_table(10);
    set_song(3, "Old", "Title", "old.mp3");
    song_record incoming{};
    write_field(incoming.artist, "New");
    write_field(incoming.file_name, "new.mp3");

    // Builds the command's payload from the incoming record. The target is the own_index inside
    // the record, not a separate field; size cuts the bytes short or adds some after the record.
    auto send = [&](std::int32_t index, std::size_t size = 1036, char trailing = 0) {
        incoming.own_index = index;
        std::string bytes(reinterpret_cast<const char*>(&incoming), sizeof incoming);
        bytes.resize(size);
        if (size > 1036) bytes[1036] = trailing;
        archive.handle_song_record(bytes);
    };
    send(5, 1037);  // the payload's closing zero byte is not part of the record
    EXPECT_EQ(song_text(state.archive.songs[5].artist), "New");
    EXPECT_EQ(calls.added, (std::vector<std::int32_t>{5}));
    // Record 3 already holds a song, so it is replaced in place. Only record 5, empty before, is
    // counted as added, which the size check at the end confirms.
    send(3);
    EXPECT_EQ(song_text(state.archive.songs[3].file_name), "new.mp3");
    EXPECT_EQ(calls.timer_restarts, 1);

    const song_record before = state.archive.songs[4];
    // Indexes 0 and 11 lie just outside songs 1 to 10. Both are dropped without an entry in
    // calls.added.
    send(0);
    send(11);
    send(4, 1000);  // short: refused, not mixed with the buffer's old bytes
    EXPECT_EQ(std::memcmp(&state.archive.songs[4], &before, sizeof before), 0);
    EXPECT_EQ(calls.added.size(), 1u);
    EXPECT_NE(test::read_text(debug_log_path()).find("Short record CMD_SONG_RECORD: 1000 of 1036"),
              std::string::npos);
}

TEST_F(SongArchiveTest, FlagAndDistanceCommands) {
    small_table(10);
    // The artists are compared whole, without outer blanks and without regard to case: " ABBA "
    // and "abba" both match, "Abbacadabra" does not.
    set_song(2, " ABBA ", "Waterloo", "w.mp3");
    set_song(3, "abba", "SOS", "s.mp3");
    set_song(4, "Abbacadabra", "X", "x.mp3");

    // The payload starts with a semicolon, so the first field is empty and the values follow it.
    archive.handle_artist_distance(";abba;5");
    EXPECT_EQ(state.archive.songs[2].artist_distance, 5);
    EXPECT_EQ(state.archive.songs[3].artist_distance, 5);
    EXPECT_EQ(state.archive.songs[4].artist_distance, 0);
    archive.handle_artist_distance(";abba");  // too few fields
    // An empty artist is no match for a song that has one; song 2 keeps its 5.
    archive.set_artist_distance("", 9);
    EXPECT_EQ(state.archive.songs[2].artist_distance, 5);

    archive.handle_song_announcement_flag(";3;1");
    EXPECT_EQ(state.archive.songs[3].announcement_flag, 1);
    EXPECT_EQ(calls.timer_restarts, 1);
    // Song 11 is outside the table, so there is no change that would call for restarting the
    // timer.
    archive.handle_song_announcement_flag(";11;1");
    EXPECT_EQ(calls.timer_restarts, 1);

    state.archive.songs[2].announcement_requested = 1;
    state.archive.songs[3].announcement_requested = 1;
    // The length is given because a string built from the literal alone would stop at the zero
    // byte. The closing zero must not spoil the second number.
    EXPECT_TRUE(archive.handle_file_available(std::string("2;20\0", 5)));
    EXPECT_EQ(state.archive.songs[2].announcement_requested, 0);
    EXPECT_FALSE(archive.handle_file_available("3;4"));
    EXPECT_EQ(state.archive.songs[3].announcement_requested, 1);
    // The answer follows the second number and not the song: 99 is outside the table and 20 still
    // gives true.
    EXPECT_TRUE(archive.handle_file_available("99;20"));

    // Numbers out of range refuse the command, with a log line.
    archive.handle_artist_distance(";abba;9e99");
    EXPECT_EQ(state.archive.songs[2].artist_distance, 5);
    archive.handle_song_announcement_flag(";3;40000");  // the flag is 16 bits wide
    // 4294967299 is 2^32 + 3. Cut to 32 bits it would become song 3 and set its flag to 7; the
    // flag staying 1 shows that the number is checked before it is narrowed.
    archive.handle_song_announcement_flag(";4294967299;7");
    EXPECT_EQ(state.archive.songs[3].announcement_flag, 1);
    EXPECT_EQ(calls.timer_restarts, 1);
    // The refused command still answers true, as the one for song 99 did; the refusal itself is
    // found in the log.
    EXPECT_TRUE(archive.handle_file_available("9e99;20"));
    EXPECT_EQ(state.archive.songs[3].announcement_requested, 1);
    EXPECT_TRUE(test::log_mentions("CMD_ARTIST_DISTANCE refused, number out of range: 9e99"));
    EXPECT_TRUE(test::log_mentions("CMD_SONG_ANNOUNCEMENT_FLAG refused, number out of range: 40000"));
    EXPECT_TRUE(test::log_mentions("CMD_FILE_AVAILABLE refused, number out of range: 9e99"));
}

TEST_F(SongArchiveTest, SongRecordGoesToTheStudioWithItsIndex) {
    small_table(10);
    set_song(6, "A", "T", "a.mp3");
    archive.send_song_record(6);
    ASSERT_EQ(calls.sent.size(), 1u);
    ASSERT_EQ(calls.sent[0].size(), 2u + 1036u);
    // Two command bytes precede the record, so the message is 1038 bytes long.
    EXPECT_EQ(calls.sent[0].substr(0, 2), "\xF8\xE0");
    song_record sent;
    // The record starts at an odd place in the string, two bytes in, so it is copied into a
    // variable before its fields are read.
    std::memcpy(&sent, calls.sent[0].data() + 2, sizeof sent);
    EXPECT_EQ(sent.own_index, 6);
    EXPECT_EQ(std::memcmp(&sent, &state.archive.songs[6], sizeof sent), 0);
}

TEST(TitleStemTest, CutsBeforeTheFirstBracket) {
    EXPECT_EQ(title_stem("Love (Radio Edit)"), "Love");
    EXPECT_EQ(title_stem("  Love  "), "Love");
    // A bracket at the very start does not cut, since nothing of the title would remain.
    EXPECT_EQ(title_stem("(Intro) Love"), "(Intro) Love");
}

}  // namespace
}  // namespace vorna
