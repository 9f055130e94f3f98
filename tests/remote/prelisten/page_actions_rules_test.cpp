// The rules behind the pre-listen window's outward pages: the copy list's rows into songs and random-file
// entries (byte by byte), the tag page's values and lookup rows, renaming and replacing a song file
// without losing another file, and the names and playing plans of song announcements.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "platform/text/fixed_field.h"
#include "remote/media/catalogue_client.h"
#include "remote/prelisten/property_copy.h"
#include "remote/prelisten/song_announcements.h"
#include "remote/prelisten/song_file_rename.h"
#include "remote/prelisten/tag_page.h"
#include "remote/records/command_codes.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// A record whose every byte differs from the other's, so that a copied field shows in every byte.
template <class R>
R filled(std::uint8_t byte) {
    // memset fills padding as well as fields, so changed_bytes compares defined values throughout.
    // This is only valid for plain records that may be written as raw bytes.
    R r;
    std::memset(&r, byte, sizeof r);
    return r;
}

template <class R>
std::set<std::size_t> changed_bytes(const R& before, const R& after) {
    // Offsets count from the start of the record. Comparing the result with an expected set finds
    // both a byte changed by mistake and one that should have changed and did not.
    std::set<std::size_t> changed;
    const auto* a = reinterpret_cast<const std::uint8_t*>(&before);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&after);
    for (std::size_t i = 0; i < sizeof(R); ++i)
        if (a[i] != b[i]) changed.insert(i);
    return changed;
}

std::set<std::size_t> span(std::size_t offset, std::size_t width) {
    // The offsets from offset to offset + width - 1: span(872, 2) is 872 and 873.
    std::set<std::size_t> s;
    for (std::size_t i = 0; i < width; ++i) s.insert(offset + i);
    return s;
}

TEST(PropertyCopyTest, EachRowCopiesExactlyItsFieldsIntoAnotherSong) {
    const song_record from = filled<song_record>(0x11);
    // Row 23 takes its value from this argument and not from the source record. All four bytes of
    // -2.5f differ from the 0x22 of the target, so the whole of 936 to 939 must show as changed.
    const float fade = -2.5f;
    // row -> the byte ranges of song_record it may change (offset, width).
    const std::vector<std::pair<int, std::vector<std::pair<std::size_t, std::size_t>>>> rows = {
        {1, {{0, 60}}},
        {2, {{870, 1}}},
        {3, {{580, 10}}},
        {4, {{590, 10}}},
        {5, {{600, 10}}},
        {6, {{872, 2}}},
        {7, {{876, 1}}},
        {8, {{877, 1}}},
        {9, {{250, 60}}},
        {10, {{944, 1}}},
        {11, {{945, 1}}},
        {12, {{888, 4}}},
        {13, {{906, 1}}},
        {14, {{896, 1}}},
        {15, {{900, 4}}},
        {16, {{880, 4}}},
        {17, {{884, 2}}},
        {18, {{886, 2}}},
        {19, {{310, 60}}},
        {20, {{460, 60}}},
        {21, {{370, 60}}},
        {22, {{520, 60}}},
        {23, {{936, 4}}},
        {24, {{892, 4}}},
        {25, {{708, 4}, {712, 4}}},
        {26, {{610, 30}}},
        {27, {{640, 30}}},
        {28, {{670, 30}}},
        {29, {{728, 60}}},
        {30, {{862, 2}}}};
    for (const auto& [row, ranges] : rows) {
        // A new target for each row, so that a row is measured alone. Source and target differ in
        // every byte, and a field that is copied shows over its full width.
        song_record to = filled<song_record>(0x22);
        const song_record before = to;
        CopyRows ticked;
        // The bit number is the row number itself; the rows run from 1 to 30.
        ticked.set(static_cast<std::size_t>(row));
        copy_song_rows(ticked, from, fade, to);
        std::set<std::size_t> allowed;
        // Row 25 is the one row with two ranges; merged they give the offsets 708 to 715.
        for (const auto& [offset, width] : ranges) allowed.merge(span(offset, width));
        EXPECT_EQ(changed_bytes(before, to), allowed) << "row " << row;
    }
    song_record to = filled<song_record>(0x22);
    copy_song_rows(CopyRows().set(23), from, fade, to);
    EXPECT_EQ(to.cue_points.fade_out, fade) << "row 23 takes the pre-listen object's fade-out";
    // With no row ticked, the fade-out passed along must not be written either.
    const song_record untouched = to;
    copy_song_rows(CopyRows(), from, fade, to);
    EXPECT_TRUE(changed_bytes(untouched, to).empty()) << "nothing ticked, nothing copied";
}

TEST(PropertyCopyTest, ARandomFileEntryTakesOnlyGenresAndValidity) {
    const song_record from = filled<song_record>(0x11);
    random_category_record to = filled<random_category_record>(0x22);
    const random_category_record before = to;
    CopyRows ticked;
    // Of these rows only 16 has a counterpart in a random-file entry. The others are ticked to
    // show that they are ignored and write nothing to unrelated bytes.
    for (int r : {1, 2, 16, 19, 23, 30}) ticked.set(static_cast<std::size_t>(r));
    EXPECT_TRUE(copies_to_random_file(ticked));
    copy_random_file_rows(ticked, from, to);
    EXPECT_EQ(changed_bytes(before, to), span(168, 4)) << "of rows 1 and 16 only the hour mask";
    to = before;
    CopyRows all;
    all.set();
    copy_random_file_rows(all, from, to);
    // With all rows ticked, two blocks change. Bytes 129 to 158 are as wide as the three ten-byte
    // genres of rows 3 to 5. Bytes 168 to 183 match the 16 bytes at 880 to 895 of a song, which
    // rows 16, 17, 18, 12 and 24 cover.
    std::set<std::size_t> allowed = span(129, 30);
    allowed.merge(span(168, 16));
    EXPECT_EQ(changed_bytes(before, to), allowed);
    // Rows 1 and 23 are ticked, but neither has anything a random-file entry takes, so the answer
    // is the same as for an empty list.
    EXPECT_FALSE(copies_to_random_file(CopyRows().set(1).set(23)));
}

TEST(TagPageTest, GenresTagValuesAndLookupRows) {
    song_record s{};
    write_field(s.genre1, "Pop");
    EXPECT_FALSE(store_genre(s, 2, "Pop")) << "a genre is never entered twice";
    EXPECT_EQ(read_field(s.genre2), "");
    EXPECT_TRUE(store_genre(s, 2, " Rock "));
    EXPECT_EQ(read_field(s.genre2), "Rock");
    EXPECT_TRUE(store_genre(s, 2, "")) << "emptying a genre always works";
    EXPECT_EQ(read_field(s.genre2), "");
    // Genre 1 holds "Pop" already. Storing it again in its own place is accepted, so only the
    // other genre fields count as duplicates.
    EXPECT_TRUE(store_genre(s, 1, "Pop"));

    const std::vector<std::pair<std::string, int>> ratings = {{"11", 0},  {"-1", 0}, {"10", 10},
                                                              {"---", 0}, {"3", 3},  {"abc", 0}};
    // combo_number reads the number at the start of the text and rating_value turns what lies
    // outside 0 to 10 into 0: "11" gives 0, while "10" stays 10.
    for (const auto& [text, value] : ratings) EXPECT_EQ(rating_value(combo_number(text)), value) << text;
    EXPECT_EQ(combo_number("1998 remaster"), 1998);
    // Quotes, the semicolon and the line break are removed, and the spaces at both ends trimmed.
    EXPECT_EQ(tag_box_value(" Say \"hi\"; now\r\n "), "Say hi now");

    // The tolerance is 3 seconds either way with the limit included: 203.0 matches 200.0 and 203.1
    // does not.
    EXPECT_TRUE(lookup_length_matches(200.0f, 203.0f));
    EXPECT_TRUE(lookup_length_matches(203.0f, 200.0f));
    EXPECT_FALSE(lookup_length_matches(200.0f, 203.1f));

    catalogue_result r{};
    // The semicolon separates the columns of a row, so one inside a value must be taken out or
    // every later column would shift by one.
    write_field(r.artist, "A;rtist");
    write_field(r.other_artists, "B, C");
    write_field(r.title, "Song");
    write_field(r.album, "Album");
    std::memcpy(r.year, "2001", 4);
    // 3725.4 s is 3600 + 120 + 5 and a fraction, which is dropped: "1:02:05".
    r.duration_seconds = 3725.4f;
    std::memcpy(r.isrc, "GBABC1234567", 12);
    write_field(r.album_id, "id1");
    write_field(r.cover_address, "http://x/c.jpg");
    const std::string row = lookup_row_text(r);
    EXPECT_EQ(row, "Artist;B, C;Song;Album;2001;1:02:05;GBABC1234567;id1;http://x/c.jpg");
    const std::vector<std::string> columns = lookup_row_columns(row);
    // The row has nine values but ten columns come back, and the mask counts from 1: bit 3 below
    // selects the title, the third value.
    ASSERT_EQ(columns.size(), 10u);

    song_record song = filled<song_record>(0x33);
    const song_record before = song;
    apply_lookup_columns(kDefaultLookupMask, columns, song);
    EXPECT_EQ(read_field(song.artist), "Artist");
    EXPECT_EQ(read_field(song.artist_alias), "B, C");
    EXPECT_EQ(read_field(song.title), "Song");
    EXPECT_EQ(read_field(song.album), "Album");
    EXPECT_EQ(song.year, 2001);
    EXPECT_EQ(read_field(song.isrc, sizeof song.isrc), "GBABC1234567");
    std::set<std::size_t> allowed = span(0, 120);
    for (auto [o, w] : {std::pair<std::size_t, std::size_t>{310, 60}, {520, 60}, {872, 2}, {716, 12}})
        allowed.merge(span(o, w));
    // Changed bytes must lie inside the allowed fields, but not every allowed byte has to change.
    // The record is filled with 0x33, which is the character "3", and the copied ISRC contains a
    // "3", so that byte looks untouched.
    for (std::size_t b : changed_bytes(before, song)) EXPECT_TRUE(allowed.count(b)) << "byte " << b;
    song = before;
    apply_lookup_columns(0, columns, song);
    EXPECT_TRUE(changed_bytes(before, song).empty()) << "mask 0 copies nothing";
    apply_lookup_columns(1 << 3, columns, song);
    // All 60 bytes differ although "Song" has four characters, so the copy rewrites the rest of
    // the field as well and leaves no old text behind it.
    EXPECT_EQ(changed_bytes(before, song), span(60, 60)) << "the title alone";
}

TEST(SongFileRenameTest, RenamingNeverOverwritesAnotherFile) {
    test::TempFolder folder("rename");
    const std::string dir = folder.path();
    song_record s{};
    write_field(s.artist, "Caf\xe9 Tacuba");  // ANSI e-acute
    write_field(s.title, "Eres: live?");
    // The accent is reduced to its base letter, the colon and question mark are dropped, and the
    // extension comes from the old name.
    EXPECT_EQ(artist_title_file_name(s, "old.mp3"), "Cafe Tacuba - Eres live.mp3");
    EXPECT_EQ(artist_title_file_name(s, "Cafe Tacuba - Eres live.mp3"), "") << "it bears the name already";

    test::write_text(dir + "old.mp3", "old song");
    test::write_text(dir + "taken.mp3", "another song");
    // The target exists, so the step fails before touching anything; the checks after it read both
    // files to show that neither was lost or changed.
    FileStep refused = rename_song_file(dir, "old.mp3", "taken.mp3");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("already exists"), std::string::npos);
    EXPECT_EQ(test::read_text(dir + "taken.mp3"), "another song");
    EXPECT_EQ(test::read_text(dir + "old.mp3"), "old song");
    EXPECT_FALSE(rename_song_file(dir, "old.mp3", "../up.mp3").ok) << "no other folder";
    EXPECT_FALSE(rename_song_file(dir, "gone.mp3", "x.mp3").ok);
    ASSERT_TRUE(rename_song_file(dir, "old.mp3", "new.mp3").ok);
    EXPECT_EQ(test::read_text(dir + "new.mp3"), "old song");
    EXPECT_FALSE(fs::exists(dir + "old.mp3"));

    const std::string songs = dir + "songs/";
    fs::create_directories(songs);
    test::write_text(dir + "outside/take.mp3", "replacement");
    ASSERT_TRUE(place_replacement(dir + "outside/take.mp3", songs).ok);
    EXPECT_EQ(test::read_text(songs + "take.mp3"), "replacement");
    // Source and target are one file here. That counts as success, and it must not be mistaken for
    // a foreign file of the same name, which is refused below.
    EXPECT_TRUE(place_replacement(songs + "take.mp3", songs).ok) << "chosen from the songs folder itself";
    test::write_text(dir + "other/take.mp3", "a third file");
    EXPECT_FALSE(place_replacement(dir + "other/take.mp3", songs).ok);
    EXPECT_EQ(test::read_text(songs + "take.mp3"), "replacement");
    EXPECT_FALSE(place_replacement(dir + "missing.mp3", songs).ok);

    std::string expected;
    // The two leading bytes are appended one at a time. In a literal, the hex escape would swallow
    // the "a" of "a.mp3", which is a hex digit too.
    expected += static_cast<char>(0xF8);
    expected += static_cast<char>(0xE5);
    expected += "a.mp3;b c.mp3;3";
    EXPECT_EQ(media_replaced_payload("a.mp3", "b;c.mp3"), expected.substr(0, 2) + "a.mp3;bc.mp3;3")
        << "a separator inside a name is taken out";
    EXPECT_EQ(media_replaced_payload("a.mp3", "b c.mp3"), expected);
    EXPECT_EQ(video_search_address("https://v/", "The Band", "Big Song"),
              "https://v/results?search_query=The+Band+Big+Song+official+original");
}

TEST(SongAnnouncementsTest, NamesAreNumberedAndThePlanFollowsTheIntro) {
    test::TempFolder folder("announce");
    song_record s{};
    write_field(s.artist, "Artist");
    write_field(s.title, "Title");
    // The plain name is used while it is free; once that file exists the number 1 is appended.
    // With the second argument true, the title is left out of the name.
    EXPECT_EQ(free_song_announcement_name(s, false, "Intro", ".mp3", folder.path()),
              "Artist - Title_Intro.mp3");
    test::write_text(folder.path() + "Artist - Title_Intro.mp3", "a");
    EXPECT_EQ(free_song_announcement_name(s, false, "Intro", ".mp3", folder.path()),
              "Artist - Title_Intro1.mp3");
    EXPECT_EQ(free_song_announcement_name(s, true, "Intro", ".wav", folder.path()), "Artist_Intro.wav");
    write_field(s.title, "");
    // Without a title there is no name for an announcement of this one song, and the empty result
    // says so.
    EXPECT_EQ(free_song_announcement_name(s, false, "Intro", ".mp3", folder.path()), "");

    // An 8 s announcement fits into a 12 s intro, so the song starts at 12 - 8 = 4 s and both end
    // together.
    const AnnouncementPlan early = announcement_plan(false, 12.0f, 0.0f, 8.0f);
    EXPECT_TRUE(early.song_moves);
    EXPECT_DOUBLE_EQ(early.song_start, 4.0);
    // 15 s is longer than the 12 s intro. The song is held back and starts once 15 - 12 = 3 s of
    // the announcement have played.
    const AnnouncementPlan late = announcement_plan(false, 12.0f, 0.0f, 15.0f);
    EXPECT_TRUE(late.song_waits);
    EXPECT_DOUBLE_EQ(late.restart_at, 3.0);
    EXPECT_TRUE(announcement_plan(true, 12.0f, 0.0f, 15.0f).fade_kind);
}

}  // namespace
}  // namespace vorna
