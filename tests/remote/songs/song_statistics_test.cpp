// Song statistics: scheduled, played and refrain events on the song and the songs that share its
// artist or title stem; the studio's relayed plays.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/songs_test_support.h"

namespace vorna {
namespace {

// Feeds playlist events and binary play records to the song archive and checks which statistics
// change on the song itself and on those tied to it by artist, alias or title stem. Five songs
// with chosen overlaps sit in a table of ten. A test sends events through aggiornastatcanzone, or
// records through handle_song_played, then reads the song records in state. The shared calls
// object shows what went to the studio and which list rows were refreshed. Dates are judged
// against the fixture's clock, which stands at noon.
class SongStatisticsTest : public test::SongsFixture {
protected:
    // The offset is added to day 5 and may be negative: at(-1, 18) is 4 March, 18:00. Results are
    // OLE dates, where 1.0 is a day, so tests add seconds as n / 86400.
    double at(int day_offset, int hour, int minute = 0) {
        return ole_from_civil(2030, 3, 5 + day_offset, hour, minute, 0);
    }
    void SetUp() override {
        SongsFixture::SetUp();
        // Ten songs need eleven slots because index 0 is not a song; 6 to 10 stay blank and 11 is
        // the first index past the table.
        small_table(10);
        set_song(1, "Singer", "Love", "love.mp3");
        // Small letters and outer blanks make this a match for "Singer" only if the comparison
        // ignores both.
        set_song(2, " singer ", "Other Song", "other.mp3");
        set_song(3, "Somebody", "Love (Live)", "live.mp3");
        set_song(4, "Guest", "Duet", "duet.mp3");
        // The alias field is a list split at semicolons; the match is its second item, so testing
        // just the first would miss it.
        write_field(state.archive.songs[4].artist_alias, "x;Singer");
        set_song(5, "Nobody", "Nothing", "nothing.mp3");
        state.archive.songs[1].hit_schedules_left = 2;
    }
    // Stop mode 5 keeps the event an ordinary one; the refrain test sets start mode 2 and stop
    // mode 3 instead.
    playout_element event(std::int32_t song, double when, std::uint8_t kind = element_kind::song) {
        playout_element e{};
        e.kind = kind;
        e.song_index = song;
        e.item_date = when;
        e.element_properties.stop_mode = 5;
        return e;
    }
};

TEST_F(SongStatisticsTest, SchedulingUpdatesTheSongAndItsMatches) {
    const double six_pm = at(0, 18);
    // The second argument selects the statistics: 1 counts a schedule, 0 a play. It comes back as
    // event_kind in the record sent.
    archive.aggiornastatcanzone(event(1, six_pm), 1);
    const song_record* s = state.archive.songs.data();
    EXPECT_EQ(test::copy_of(s[1].scheduled_time), six_pm);
    EXPECT_EQ(s[1].schedule_count, 1);
    EXPECT_EQ(s[1].hit_schedules_left, 1);
    for (int i : {1, 2, 4})
        EXPECT_EQ(test::copy_of(s[i].artist_scheduled_time), six_pm) << i;  // same artist, or by alias
    for (int i : {1, 3}) EXPECT_EQ(test::copy_of(s[i].title_scheduled_time), six_pm) << i;  // same title stem
    EXPECT_EQ(test::copy_of(s[3].artist_scheduled_time), 0);
    EXPECT_EQ(test::copy_of(s[5].artist_scheduled_time), 0);
    EXPECT_EQ(s[2].scheduled_time, 0);

    ASSERT_EQ(calls.sent.size(), 1u);
    song_play_record record;
    // Two prefix bytes precede the record, which is copied out because its place in the string
    // need not be aligned.
    ASSERT_EQ(calls.sent[0].size(), 2u + sizeof record);
    EXPECT_EQ(calls.sent[0].substr(0, 2), "\xF8\x09");
    std::memcpy(&record, calls.sent[0].data() + 2, sizeof record);
    EXPECT_EQ(record.zero_0, 0);
    EXPECT_EQ(record.event_kind, 1);
    EXPECT_EQ(record.song_index, 1);
    EXPECT_EQ(record.zero_12, 0);
    EXPECT_EQ(record.date, six_pm);
    // Songs 2, 3 and 4 changed too, yet only the scheduled song's row is refreshed.
    EXPECT_EQ(calls.refreshed, (std::vector<std::int32_t>{1}));
    EXPECT_NE(test::read_text(debug_log_path())
                  .find("Set stat scheduled 3/5/2030 6:00:00 PM to singer - love - Elapsed "),
              std::string::npos);

    // The same playlist saved again changes nothing; nor does a time already past.
    archive.aggiornastatcanzone(event(1, six_pm + 20.0 / 86400), 1);
    // Both dates lie before the clock's noon: 18:00 on the 4th and 11:00 on the 5th.
    archive.aggiornastatcanzone(event(1, at(-1, 18)), 1);
    archive.aggiornastatcanzone(event(1, at(0, 11)), 1);
    EXPECT_EQ(s[1].schedule_count, 1);
    EXPECT_EQ(calls.sent.size(), 1u);
}

TEST_F(SongStatisticsTest, RelayedPlayIsNotSentBack) {
    const double noon = at(0, 12, 30);
    state.archive.songs[1].plays_left = 1;
    // The any_file kind counts like a song when it carries a song index.
    archive.aggiornastatcanzone(event(1, noon, element_kind::any_file), 0);
    const song_record* s = state.archive.songs.data();
    EXPECT_EQ(s[1].last_play, noon);
    EXPECT_EQ(s[1].plays_left, 0);
    EXPECT_EQ(s[1].play_count, 1);
    EXPECT_EQ(test::copy_of(s[2].artist_last_play), noon);
    EXPECT_EQ(s[3].title_last_play, noon);
    EXPECT_TRUE(calls.sent.empty());
    archive.aggiornastatcanzone(event(1, noon + 1.0 / 24, element_kind::any_file), 0);
    EXPECT_EQ(s[1].plays_left, 0);  // stays at 0
    EXPECT_EQ(s[1].play_count, 2);
}

TEST_F(SongStatisticsTest, RefrainTouchesOnlyTheRefrainDates) {
    playout_element e = event(1, at(0, 13));
    e.element_properties.start_mode = 2;
    e.element_properties.stop_mode = 3;
    // Even with 1 as second argument, a refrain leaves the schedule date and count alone and sends
    // nothing.
    archive.aggiornastatcanzone(e, 1);
    const song_record* s = state.archive.songs.data();
    EXPECT_EQ(s[1].artist_last_refrain, at(0, 13));
    EXPECT_EQ(s[1].title_last_refrain, at(0, 13));
    EXPECT_EQ(s[3].title_last_refrain, at(0, 13));
    EXPECT_EQ(test::copy_of(s[2].artist_last_refrain), at(0, 13));
    EXPECT_EQ(test::copy_of(s[1].scheduled_time), 0);
    EXPECT_EQ(s[1].schedule_count, 0);
    EXPECT_TRUE(calls.refreshed.empty());
    EXPECT_TRUE(calls.sent.empty());
}

TEST_F(SongStatisticsTest, NothingForSongsWithoutArtistOrTitle) {
    set_song(6, "", "Title", "a.mp3");
    set_song(7, "Artist", "", "b.mp3");
    archive.aggiornastatcanzone(event(6, at(0, 18)), 1);
    archive.aggiornastatcanzone(event(7, at(0, 18)), 1);
    // The vector holds indexes 0 to 10, so 11 must be refused before the record is touched.
    archive.aggiornastatcanzone(event(11, at(0, 18)), 1);
    EXPECT_EQ(state.archive.songs[6].scheduled_time, 0);
    EXPECT_EQ(test::copy_of(state.archive.songs[7].scheduled_time), 0);
    EXPECT_TRUE(calls.sent.empty());
}

TEST_F(SongStatisticsTest, HitSongsGoIntoTheHistory) {
    state.archive.songs[1].hit_value = 3;
    // The end day is counted from the test clock, ten days ahead, so the hit is still running.
    state.archive.songs[1].hit_end_day = today_day_number() + 10;
    state.archive.song_statistics[1024] = {99, 1.0};
    // The newest entry goes in at 0 and the others move down one, so song 5 is expected at 1
    // afterwards.
    state.archive.song_statistics[0] = {5, 2.0};
    archive.aggiornastatcanzone(event(1, at(0, 15)), 0);
    EXPECT_EQ(state.archive.song_statistics[0].song_index, 1);
    EXPECT_EQ(test::copy_of(state.archive.song_statistics[0].date), at(0, 15));
    EXPECT_EQ(state.archive.song_statistics[1].song_index, 5);
    EXPECT_NE(state.archive.song_statistics[1024].song_index, 99);  // the oldest entry is dropped
}

TEST_F(SongStatisticsTest, PlayRecordsFromTheStudio) {
    auto relay = [&](std::int32_t kind, std::int32_t song, double when, std::size_t size = 24) {
        const song_play_record r{0, kind, song, 0, when};
        std::string bytes(reinterpret_cast<const char*>(&r), sizeof r);
        // Cutting to 20 bytes removes the last four bytes of the date, and the whole record is
        // then ignored.
        bytes.resize(size);
        archive.handle_song_played(bytes);
    };
    state.archive.songs[1].scheduled_time = at(0, 20);
    relay(1, 1, at(0, 20) + 10.0 / 86400);  // same minute as its scheduled time: dropped
    EXPECT_EQ(state.archive.songs[1].schedule_count, 0);
    relay(1, 1, at(0, 21));
    EXPECT_EQ(test::copy_of(state.archive.songs[1].scheduled_time), at(0, 21));
    EXPECT_EQ(state.archive.songs[1].schedule_count, 1);
    relay(0, 2, at(0, 12, 5));
    EXPECT_EQ(test::copy_of(state.archive.songs[2].last_play), at(0, 12, 5));
    relay(0, 3, at(0, 12, 5), 20);  // short record
    // Slot 0 exists in the vector but is no song, and 11 is past the end; neither may be counted.
    relay(0, 0, at(0, 12, 5));
    relay(0, 11, at(0, 12, 5));
    EXPECT_EQ(state.archive.songs[3].last_play, 0);
    EXPECT_TRUE(calls.sent.empty());
}

}  // namespace
}  // namespace vorna
