// The song import's new songs kept across a newly loaded archive.
#include "remote/songs/kept_songs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/text/fixed_field.h"
#include "songs_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

song_record named(const std::string& file) {
    song_record s{};
    write_field(s.file_name, file);
    write_field(s.artist, "Artist");
    write_field(s.title, file);
    return s;
}

class KeptSongsTest : public test::SongsFixture {
protected:
    // The archive as a package brings it: these files in records 1.., then free records up to count.
    void load(const std::vector<std::string>& files, std::int32_t count) {
        std::vector<std::uint8_t> image(472 + static_cast<std::size_t>(count + 1) * sizeof(song_record), 0);
        const float version = 8.81f;
        std::memcpy(image.data(), &version, 4);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const song_record s = named(files[i]);
            std::memcpy(image.data() + 472 + (i + 1) * sizeof(song_record), &s, sizeof s);
        }
        std::filesystem::create_directories(app() + "Download");
        test::write_bytes(app() + "Download/VornaSongs.dat", image);
        ASSERT_EQ(archive.load_song_archive(), SongArchiveLoad::loaded);
    }
    std::string file_at(std::int32_t i) const {
        return song_text(state.archive.songs[static_cast<std::size_t>(i)].file_name);
    }
};

TEST_F(KeptSongsTest, EachSongTheNewArchiveLacksGoesBackToItsRecordOrAFreeOne) {
    // The import added c, d, e and f in records 3..6 and took g back (its record names no file).
    load({"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3"}, 8);
    const std::vector<KeptSong> kept = songs_to_keep(archive, {3, 4, 5, 6, 7});
    ASSERT_EQ(kept.size(), 4u);

    // The studio's package: a and b, d where the import had it, its own x in record 3, e elsewhere.
    load({"a.mp3", "b.mp3", "x.mp3", "d.mp3", "", "", "e.mp3"}, 8);
    std::vector<std::int32_t> put_back;
    const std::vector<std::int32_t> now = keep_songs(archive, kept, put_back);
    // c: its record is taken, the first free one (5); d and e: where the package has them; f: its own.
    EXPECT_EQ(now, (std::vector<std::int32_t>{5, 4, 7, 6}));
    EXPECT_EQ(put_back, (std::vector<std::int32_t>{5, 6}));
    EXPECT_EQ(file_at(3), "x.mp3");
    EXPECT_EQ(file_at(5), "c.mp3");
    EXPECT_EQ(file_at(6), "f.mp3");
    EXPECT_EQ(state.archive.songs[5].own_index, 5);

    // No free record left: the song is left out, the others stay as they are.
    load({"a.mp3", "b.mp3"}, 2);
    put_back.clear();
    EXPECT_EQ(keep_songs(archive, {kept[0], KeptSong{1, named("a.mp3")}}, put_back),
              (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(put_back.empty());
    EXPECT_EQ(file_at(1), "a.mp3");
    EXPECT_EQ(file_at(2), "b.mp3");
}

}  // namespace
}  // namespace vorna
