// Adding a song for a media file (nuova_canzone): the extension and name tests, the trailer or the
// media opener, the artist's distance and last play, the full table, and the import worker's lock.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/songs_test_support.h"
#include "remote/songs/tag_trailer_io.h"

namespace vorna {
namespace {

// The songs folder in the program's own form. On the disk it is Download/Songs below app().
constexpr const char* kSongs = "\\Download\\Songs\\";

class NewSongTest : public test::SongsFixture {
protected:
    // One call to the media opener. An empty list proves that a song was refused or filled without
    // opening the media.
    struct Opened {
        std::string folder, file;
        std::uint32_t flags;
    };
    std::vector<Opened> opened;
    // The opener reads this and the two texts below at the moment it is called, so a test can
    // change them between two adds.
    bool open_succeeds = true;
    std::string media_artist, media_title;

    void SetUp() override {
        SongsFixture::SetUp();
        std::filesystem::create_directories(app() + "Download/Songs");
        small_table(10);
        // Stands in for the real media opener, so most songs here need no file on the disk. It
        // fills the tag even when it then reports failure, which lets a test check that a failed
        // open leaves nothing in the table.
        media.open = [this](const std::string& folder, const std::string& file, std::uint32_t flags,
                            tag_trailer& tag) {
            opened.push_back({folder, file, flags});
            write_field(tag.tag_artist, media_artist);
            write_field(tag.tag_title, media_title);
            // A value the trailer helper does not set, so finding it in a song shows that the cue
            // points came from the opener.
            tag.cue_points.end = 180;
            return open_succeeds;
        };
    }
    std::int32_t add(const std::string& file, const std::string& folder = kSongs) {
        return archive.nuova_canzone(folder, file, false, nullptr, tag_values ? &*tag_values : nullptr);
    }
    // Empty unless a test sets it. In that case add() passes a null pointer and the tags stand as
    // they were read.
    std::optional<ImportTagValues> tag_values;  // the import window's, for the songs added
    // A file in the songs folder with the program's trailer holding artist and title.
    void file_with_trailer(const std::string& name, const std::string& artist, const std::string& title,
                           std::int32_t first_day) {
        // The trailer is the raw record appended after 3000 filler bytes, so it forms the very end
        // of the file. The intro of 12 is not set by the media opener and thus shows which source
        // filled a song.
        tag_trailer t;
        init_id3tag(t);
        write_field(t.tag_artist, artist);
        write_field(t.tag_title, title);
        t.validity_rule.first_day = first_day;
        t.cue_points.intro = 12;
        std::vector<std::uint8_t> bytes(3000, 0x11);
        const std::size_t at = bytes.size();
        bytes.resize(at + sizeof t);
        std::memcpy(bytes.data() + at, &t, sizeof t);
        test::write_bytes(app() + "Download/Songs/" + name, bytes);
    }
};

TEST_F(NewSongTest, NamesThatAreNoSongs) {
    // Refused for different reasons: an empty name, picture and text extensions in either case, an
    // announcement despite its .mp3, and names that contain a path or lead out of the folder. All
    // of them give 0 before the media is opened.
    const char* refused[] = {"",          "Song.JPG", "cover.png", "notes.txt", "Hello_Announcement_1.mp3",
                             "..\\x.mp3", "a/b.mp3",  ".."};
    for (const char* name : refused) EXPECT_EQ(add(name), 0) << name;
    EXPECT_TRUE(opened.empty());
    EXPECT_NE(test::read_text(debug_log_path()).find("nuova_canzone refuses a/b.mp3"), std::string::npos);
    // The extension test looks for the extension inside the list text, so ".mp" passes it.
    media_artist = "A", media_title = "B";
    EXPECT_EQ(add("odd.mp"), 1);
}

TEST_F(NewSongTest, ExistingFileNames) {
    set_song(3, "X", "Y", "known.mp3");
    // Outer blanks are trimmed before the names are compared, so this is the song in record 3. The
    // result -3 stands for a file name that is already in the table.
    EXPECT_EQ(add("  known.mp3 "), -3);
    set_song(4, "X", "Y", "temp.mp3").record_state = -1;
    set_song(5, "X", "Y", "other.mp3");
    media_artist = "New", media_title = "Song";
    // A temporary record with the same file name does not count, and is reused first after empty ones.
    EXPECT_EQ(add("temp.mp3"), 1);
    // The new song went to the empty record 1, not to the temporary record 4 that holds the same
    // file name.
    EXPECT_EQ(read_field(state.archive.songs[1].file_name), "temp.mp3");
}

TEST_F(NewSongTest, TrailerOfTheFileFillsTheSong) {
    file_with_trailer("trailer.mp3", "Trailer Artist", "Trailer Title", 40000);
    // The song ends up with a daypart_flag of 1, so the upper bit of 0x10001 does not reach it.
    state.config.studio_settings->new_song_daypart = 0x10001;
    const std::int32_t i = add("trailer.mp3");
    ASSERT_EQ(i, 1);
    // The trailer was enough, so the media was not opened.
    EXPECT_TRUE(opened.empty());
    const song_record& s = state.archive.songs[1];
    EXPECT_EQ(read_field(s.artist), "Trailer Artist");
    EXPECT_EQ(read_field(s.title), "Trailer Title");
    EXPECT_EQ(s.cue_points.intro, 12);
    EXPECT_EQ(s.validity_rule.first_day, today_day_number());  // a first day in the past becomes today
    EXPECT_EQ(s.daypart_flag, 1);
    EXPECT_EQ(s.record_state, 0);

    // Importing without tags skips the trailer and opens the media without reading tags.
    state.config.settings->song_import_options = 1;
    media_artist = "Media", media_title = "Tone";
    file_with_trailer("again.mp3", "Trailer Artist", "Other", 40000);
    ASSERT_EQ(add("again.mp3"), 2);
    ASSERT_EQ(opened.size(), 1u);
    // Compared with the 0x101 of an ordinary import, the bit 0x40 is added when tags are not to be
    // read.
    EXPECT_EQ(opened[0].flags, 0x141u);
    EXPECT_EQ(read_field(state.archive.songs[2].artist), "Media");
}

TEST_F(NewSongTest, MediaOpenerWhenThereIsNoTrailer) {
    test::write_bytes(app() + "Download/Songs/plain.mp3", std::vector<std::uint8_t>(4000, 0x22));
    // With no artist and title from the opener, the name is split at " - ": "Band - Hit.mp3" gives
    // "Band" and "Hit".
    media_artist = "", media_title = "";
    ASSERT_EQ(add("Band - Hit.mp3"), 1);  // the file name supplies artist and title
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].flags, 0x101u);
    EXPECT_EQ(opened[0].folder, kSongs);
    EXPECT_EQ(read_field(state.archive.songs[1].artist), "Band");
    EXPECT_EQ(read_field(state.archive.songs[1].title), "Hit");
    EXPECT_EQ(state.archive.songs[1].cue_points.end, 180);

    // A failed open gives 0 and leaves record 2 free, although the opener had already filled the
    // tag.
    open_succeeds = false;
    EXPECT_EQ(add("plain.mp3"), 0);
    EXPECT_EQ(read_field(state.archive.songs[2].file_name), "");
}

TEST_F(NewSongTest, ArtistDistanceAndLastPlayOfTheLaterSong) {
    // Artists are compared without regard to case and outer blanks, so "Band", " BAND " and "band"
    // are the same. Records 2 and 5 compete, and both values come from record 5, which was played
    // later. Record 6 has the latest play of all but is temporary and does not count.
    set_song(2, "Band", "First", "x.mp3").artist_distance = 2;
    state.archive.songs[2].artist_last_play = 47000.5;
    set_song(5, " BAND ", "Second", "y.mp3").artist_distance = 6;
    state.archive.songs[5].artist_last_play = 47100.5;
    set_song(6, "Band", "Gone", "g.mp3").record_state = -1;
    state.archive.songs[6].artist_last_play = 47200.5;
    media_artist = "band", media_title = "Third";
    const std::int32_t i = add("z.mp3");
    ASSERT_EQ(i, 1);
    EXPECT_EQ(state.archive.songs[1].artist_distance, 6);
    EXPECT_EQ(state.archive.songs[1].artist_last_play, 47100.5);

    // Differs from record 5 only in case and blanks, so it is the same song under another file
    // name and gives -5.
    media_title = "second";
    EXPECT_EQ(add("dup.mp3"), -5);  // same artist and title: the song exists
}

TEST_F(NewSongTest, VideoSiteDownloadsSplitTheirTitle) {
    // The artist is left empty and the whole text put in the title, so the split at " - " has to
    // supply both fields.
    media_artist = "", media_title = "Singer - Song Name";
    ASSERT_EQ(add("vid.mp4", "\\Temp\\Youtube\\"), 1);
    EXPECT_EQ(read_field(state.archive.songs[1].artist), "Singer");
    EXPECT_EQ(read_field(state.archive.songs[1].title), "Song Name");
}

TEST_F(NewSongTest, ImportWindowValuesReplaceTheTags) {
    // Needed for the import window's values to be used. The opener sets no language, genre, year
    // or rate, so the values checked below come from v.
    state.config.settings->song_import_options = 2;
    ImportTagValues v;
    v.language = 4;
    v.genre = "dance";
    v.year = 2024;
    v.rate = 7;
    tag_values = v;
    media_artist = "A", media_title = "B";
    ASSERT_EQ(add("v.mp3"), 1);
    EXPECT_EQ(state.archive.songs[1].language, 4);
    EXPECT_EQ(read_field(state.archive.songs[1].genre1), "dance");
    EXPECT_EQ(state.archive.songs[1].year, 2024);
    EXPECT_EQ(state.archive.songs[1].rate, 7);
}

TEST_F(NewSongTest, FullTableIsReported) {
    // Each record gets its own artist and file name, and the new song differs from all of them.
    // The result is therefore 0 for a full table, not -3 or -5 for a song that already exists.
    for (int i = 1; i <= 10; ++i) set_song(i, "A" + std::to_string(i), "T", "f" + std::to_string(i) + ".mp3");
    media_artist = "New", media_title = "Song";
    EXPECT_EQ(add("new.mp3"), 0);
    // An assertion, because the lines below read the first message and would go out of range if
    // there were none.
    ASSERT_EQ(calls.messages.size(), 1u);
    EXPECT_EQ(calls.messages[0].title, "Songs");
    EXPECT_EQ(calls.messages[0].text, "The archive is full (10)");
    EXPECT_EQ(calls.messages[0].kind, 0);
}

TEST_F(NewSongTest, ImportWorkerAddsWhileTheInterfaceWrites) {
    // Exactly enough room: the worker adds 200 songs from the first free record on, and the
    // studio's records go to 201 through 400.
    small_table(400);
    // Set before the thread starts. From then on the worker alone changes the title and the list
    // of opened files, so the test's own data needs no lock.
    media_artist = "Worker";
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            media_title = "Song " + std::to_string(i);
            archive.nuova_canzone(kSongs, "w" + std::to_string(i) + ".mp3");
        }
    });
    song_record incoming{};
    write_field(incoming.artist, "Studio");
    for (int round = 0; round < 200; ++round) {
        incoming.own_index = 201 + round;
        write_field(incoming.file_name, "s" + std::to_string(round) + ".mp3");
        // The record is passed as raw bytes with an explicit length, because the zero bytes inside
        // it would otherwise end the string early.
        archive.handle_song_record(std::string(reinterpret_cast<const char*>(&incoming), sizeof incoming));
        // Changes the artist whose songs the worker is adding at that moment, so both threads work
        // on the same records.
        archive.set_artist_distance("worker", round & 0xFF);
    }
    // The table is read below without a lock, so the worker must have ended first.
    worker.join();
    std::set<std::string> names;
    for (int i = 1; i <= 400; ++i)
        names.insert(read_field(state.archive.songs[static_cast<std::size_t>(i)].file_name));
    // Two records with the same file name would make the set smaller than 400.
    EXPECT_EQ(names.size(), 400u);  // every song kept its own record
}

}  // namespace
}  // namespace vorna
