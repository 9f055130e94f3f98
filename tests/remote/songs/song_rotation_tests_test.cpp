// The rotation's song tests: language, distances, aliases, genres, refrain, availability and counts.
#include "remote/songs/song_rotation_tests.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "remote/songs/songs_test_support.h"

namespace vorna {
namespace {

// Exercises the rotation's rule functions on small tables held in memory. A test fills the archive
// through song and the playlists through place, then passes the whole state as
// RotationTables::of(state) to the rule under test. The checks that judge a candidate answer -1
// when it may stay and 0 when it is refused; checkalias uses the same two values, with 0 for a
// shared name. The order of filling matters, because the rules read song indexes out of playlist
// places and look those songs up in the archive.
class RotationTestsTest : public test::SongsFixture {
protected:
    // A fixed noon, which the tests give to playlist places as their date, so the measured gaps do
    // not move with the clock.
    const double now = ole_from_civil(2030, 3, 5, 12, 0, 0);
    // These dates count in days, so -3 hours becomes now - 0.125.
    double hours_from_now(double h) { return now + h / 24.0; }
    void SetUp() override {
        SongsFixture::SetUp();
        small_table(20);
    }
    // List 0 writes the player's list and other numbers write the edit list. The element is reset
    // first, so nothing from an earlier use of the same place survives.
    void place(int list, int at, std::uint8_t kind, std::int32_t song = 0, double when = 0) {
        auto& table = list == 0 ? state.lists.player_list : state.lists.edit_list;
        playout_element& e = table[static_cast<std::size_t>(at)];
        e = playout_element{};
        e.kind = kind;
        e.song_index = song;
        e.item_date = when;
    }
    // The returned reference points into the archive table, so later changes through it are seen
    // by the rules.
    song_record& song(std::int32_t i, std::string_view artist, std::string_view title,
                      std::uint8_t language = 0) {
        song_record& s = set_song(i, artist, title, "f" + std::to_string(i) + ".mp3");
        s.language = language;
        return s;
    }
    // The arguments are in another order than in check_distanza_canzone: the artist distance da
    // and the title distance dt come first, because nearly each call sets them, and dh is the hit
    // list distance in hours.
    std::int32_t distance(int list, std::int32_t i, std::int32_t at, std::int32_t da, std::int32_t dt,
                          std::int32_t relaxation = 0, bool refrain = false, std::int32_t dh = 48) {
        return check_distanza_canzone(RotationTables::of(state), list,
                                      state.archive.songs[static_cast<std::size_t>(i)], at, relaxation,
                                      refrain, da, dt, dh);
    }
};

TEST_F(RotationTestsTest, LanguageOfTheNearestSongBefore) {
    song(1, "A", "a", 3);
    song(2, "B", "b", 4);
    std::vector<playout_element> history(3);
    // List 0, place 1, empty history: pass.
    EXPECT_EQ(check_lingua_canzone(RotationTables::of(state), history, 0, 3, 1), -1);
    // Song 1 has language 3, the same as the candidate's, so the candidate is refused.
    history[1].kind = element_kind::song, history[1].song_index = 1;
    EXPECT_EQ(check_lingua_canzone(RotationTables::of(state), history, 0, 3, 1), 0);
    // The history's remaining song is song 2 with language 4, so a candidate with language 3 no
    // longer repeats it.
    history[1].kind = element_kind::media_file;
    history[2].kind = element_kind::song, history[2].song_index = 2;
    EXPECT_EQ(check_lingua_canzone(RotationTables::of(state), history, 0, 3, 1), -1);
    // List 1: a jingle between does not hide the song before it; no history there.
    place(1, 1, element_kind::song, 1);
    place(1, 2, element_kind::media_file);
    // Looking back from place 3 skips the media file at place 2 and reaches song 1 with language
    // 3, so 3 is refused and 4 passes on the next line.
    EXPECT_EQ(check_lingua_canzone(RotationTables::of(state), history, 1, 3, 3), 0);
    EXPECT_EQ(check_lingua_canzone(RotationTables::of(state), history, 1, 4, 3), -1);
    // Nothing stands before place 1 in this list, so there is no language to compare with.
    EXPECT_EQ(check_lingua_canzone(RotationTables::of(state), history, 1, 3, 1), -1);
    EXPECT_EQ(check_lingua_canzone(RotationTables::of(state), history, 2, 3, 3), -1);
}

TEST_F(RotationTestsTest, OwnDatesAgainstTheDistances) {
    song(1, "Artist", "Title");
    place(1, 1, element_kind::song, 1, now);
    state.archive.songs[1].last_play = hours_from_now(-3);
    // The gap is 3 hours: too short for a distance of 4, enough for a distance of 3. A gap equal
    // to the distance passes.
    EXPECT_EQ(distance(1, 1, 1, 0, 4), 0);
    EXPECT_EQ(distance(1, 1, 1, 0, 3), -1);
    EXPECT_EQ(distance(1, 1, 600, 0, 100), -1);  // beyond the list: nothing is looked at

    // Clearing the last play leaves the scheduled time as the one date that can refuse the song.
    state.archive.songs[1].last_play = 0;
    state.archive.songs[1].scheduled_time = hours_from_now(-2);  // in the past: not tested
    EXPECT_EQ(distance(1, 1, 1, 0, 3), -1);
    // Two hours after the place's own date is closer than the 3 hours asked for the title.
    state.archive.songs[1].scheduled_time = hours_from_now(2);
    EXPECT_EQ(distance(1, 1, 1, 0, 3), 0);
    // The check writes to the candidate's record as a side effect, so it cannot be treated as a
    // pure read.
    EXPECT_EQ(state.archive.songs[1].artist_last_refrain, 32874.0);  // unset dates are set to 1990-01-01
}

TEST_F(RotationTestsTest, DistanceChoiceByRelaxationAndHitList) {
    song_record& s = song(1, "Artist", "Title");
    place(1, 1, element_kind::song, 1, now);
    s.artist_distance = 10;
    // Five hours since the artist was played lies between the default of 4 and the song's own 10,
    // so the result shows which of the two was used.
    s.artist_last_play = hours_from_now(-5);
    EXPECT_EQ(distance(1, 1, 1, 4, 0), 0);      // its own 10 hours
    EXPECT_EQ(distance(1, 1, 1, 4, 0, 2), -1);  // relaxed: the default 4 hours
    s.hit_value = 1;
    // The end day is counted from today, so the song is still in the hit list whenever the test
    // runs.
    s.hit_end_day = today_day_number() + 1;
    // The gap of 5 hours fails against 6 and passes against 5, even at relaxation 2, which had
    // dropped the song's own distance above.
    EXPECT_EQ(distance(1, 1, 1, 4, 0, 2, false, 6), 0);  // hit list: 6 hours for artist and title
    EXPECT_EQ(distance(1, 1, 1, 4, 0, 2, false, 5), -1);
}

TEST_F(RotationTestsTest, ListScanForArtistAndTitle) {
    song(1, "Artist", "Love");
    // The artist differs from the candidate's only in case and must still count as the same one.
    song(2, "artist", "Other");
    song(3, "Somebody", "Love (Radio Edit)");
    song(4, "Third", "Song");
    write_field(state.archive.songs[4].artist_alias, "ARTIST");
    place(1, 1, element_kind::song, 2, hours_from_now(-10));
    // This place must not be empty, or the scan would stop here and never reach place 4, which is
    // filled below.
    place(1, 2, element_kind::media_file, 0, now);
    place(1, 3, element_kind::song, 1, now);  // the candidate's own place
    // The same artist 10 hours away: fails a distance of 12, passes one of 8.
    EXPECT_EQ(distance(1, 1, 3, 12, 0), 0);
    EXPECT_EQ(distance(1, 1, 3, 8, 0), -1);
    // The same title stem anywhere in the list fails, however far.
    place(1, 4, element_kind::song, 3, hours_from_now(300));
    EXPECT_EQ(distance(1, 1, 3, 0, 0), 0);
    // Removes the title conflict, which would otherwise refuse the candidate in the checks that
    // follow.
    place(1, 4, element_kind::empty);
    // An artist alias of another song counts as the same artist.
    place(1, 1, element_kind::song, 4, hours_from_now(-1));
    EXPECT_EQ(distance(1, 1, 3, 2, 0), 0);
    // The scan ends at the first empty place.
    place(1, 1, element_kind::empty);
    // Song 2 has the candidate's artist and the same date, so it would fail a distance of 12 if
    // the scan went past the empty place 1.
    place(1, 2, element_kind::song, 2, now);
    EXPECT_EQ(distance(1, 1, 3, 12, 0), -1);
}

TEST_F(RotationTestsTest, Aliases) {
    // The aliases follow in crossed order, b's before a's. A match is a's name among b's aliases,
    // b's name among a's, or an alias both share, as delta in the third case. Comma and semicolon
    // both separate names, and a blank after the separator is ignored.
    struct Case {
        const char *a, *b, *alias_b, *alias_a;
        std::int32_t result;
    } cases[] = {
        {"alpha", "gamma", "x, alpha", "", 0},        {"alpha", "gamma", "", "beta,gamma", 0},
        {"alpha", "gamma", "delta", "beta;delta", 0}, {"alpha", "gamma", "", "", -1},
        {"alpha", "gamma", "beta", "delta", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkalias(c.a, c.b, c.alias_b, c.alias_a), c.result) << c.alias_b << "|" << c.alias_a;

    // Guests are gathered from artist and title, in small letters and joined by semicolons. An
    // alias already present is kept, and an empty artist yields nothing even when the title names
    // a guest.
    struct AutoCase {
        const char *artist, *title, *existing, *expected;
    } autos[] = {
        {"Alpha feat. Beta", "Song (ft. Gamma)", "", "alpha;beta;gamma"},
        {"Alpha & Beta", "Song", "", "alpha;beta"},
        {"AB x CD", "Song", "", ""},
        {"Plain", "Plain Title", "", ""},
        {"Alpha & Beta", "Song", "kept", "kept"},
        {"", "Song ft Gamma", "", ""},
    };
    for (const AutoCase& c : autos) {
        song_record s{};
        write_field(s.artist, c.artist);
        write_field(s.title, c.title);
        write_field(s.artist_alias, c.existing);
        canzonetrovaalias(s);
        EXPECT_EQ(read_field(s.artist_alias), c.expected) << c.artist;
    }
    // The log shows the texts after folding: small letters, with each dot and bracket turned into
    // a blank, hence the double blanks.
    EXPECT_NE(test::read_text(debug_log_path())
                  .find("Auto alias - alpha feat  beta - song  ft  gamma  = alpha;beta;gamma"),
              std::string::npos);
}

TEST_F(RotationTestsTest, GenreRequests) {
    const std::string list = "|rock|jazz||";
    // The first three genres are wanted, the next three unwanted. With the flag false one wanted
    // genre is enough, so rock passes without pop; with true, the missing pop refuses the song.
    EXPECT_EQ(controllageneri("pop", "rock", "", "", "", "", list, false), -1);
    EXPECT_EQ(controllageneri("pop", "rock", "", "", "", "", list, true), 0);
    EXPECT_EQ(controllageneri("pop", "rock", "", "jazz", "", "", list, false), 0);
    EXPECT_EQ(controllageneri("pop", "rock", "", "rock", "", "", list, false), -1);  // wanted beats unwanted
    EXPECT_EQ(controllageneri("", "", "", "", "", "soul", list, false), -1);
    EXPECT_EQ(controllageneri("", "", "", "", "", "", "|||", false), -1);
    song_record s{};
    write_field(s.genre1, " rock ");
    write_field(s.genre2, "jazz");
    // Blanks around a genre are trimmed, and the empty third genre still takes its place, which
    // gives the two bars at the end.
    EXPECT_EQ(song_genre_list(s), list);
}

TEST_F(RotationTestsTest, RefrainNeedsWholeSecondsBetweenItsCues) {
    song(1, "A", "B").cue_points.ref_in = 30.9f;
    state.archive.songs[1].cue_points.ref_out = 30.2f;
    EXPECT_FALSE(song_has_refrain(RotationTables::of(state), 1));
    // Cut to whole seconds the cues are now 30 and 31, where before both were 30. Rounding to the
    // nearest second would make both 31 and lose this refrain.
    state.archive.songs[1].cue_points.ref_out = 31.0f;
    EXPECT_TRUE(song_has_refrain(RotationTables::of(state), 1));
    EXPECT_FALSE(song_has_refrain(RotationTables::of(state), 99));
}

TEST_F(RotationTestsTest, AvailableNow) {
    song_record& s = song(1, "A", "B");
    // The hour mask has just the bit for hour 12 set, and the first valid day is yesterday.
    s.validity_rule = validity_rule{1 << 12, 127, 4095, today_day_number() - 1, 0};
    state.lists.insert_position = 1;
    EXPECT_EQ(song_available_now(RotationTables::of(state), 1, 12), -1);
    EXPECT_EQ(song_available_now(RotationTables::of(state), 1, 13), 0);  // hour not allowed
    s.suspended = 1;
    EXPECT_EQ(song_available_now(RotationTables::of(state), 1, 12), 0);
    // Lifted again so that the last refusal comes from the first valid day alone.
    s.suspended = 0;
    s.validity_rule.first_day = today_day_number() + 1;
    EXPECT_EQ(song_available_now(RotationTables::of(state), 1, 12), 0);
}

TEST_F(RotationTestsTest, ArtistCount) {
    song(1, "ABBA", "a");
    song(2, " abba", "b");
    song(3, "Queen", "c");
    song(4, "Gone", "d").record_state = -1;
    song(5, "", "e");
    // ABBA and " abba" are one artist, since case and outer blanks do not count. The record in
    // state -1 and the empty name are left out, which leaves ABBA and Queen.
    EXPECT_EQ(CanzoneContaInterpreti(RotationTables::of(state), kSongListAll), 2);
    // Row 99 lies outside the table and is passed over; rows 1 and 2 hold the same artist.
    const std::int32_t rows[] = {1, 2, 99};
    EXPECT_EQ(CanzoneContaInterpreti(RotationTables::of(state), kSongListFound, rows), 1);
    EXPECT_EQ(CanzoneContaInterpreti(RotationTables::of(state), kSongListFound, {}), 0);
}

TEST_F(RotationTestsTest, GenreTableKeepsTheFirst512Sorted) {
    small_table(300);
    for (int i = 1; i <= 300; ++i) {
        song_record& s = song(i, "A", "T");
        // Names fall from g998 and g999 for song 1 to g400 and g401 for song 300, 600 in all. With
        // three digits in each, text order equals number order.
        write_field(s.genre1, "g" + std::to_string(1000 - 2 * i));
        write_field(s.genre2, "g" + std::to_string(1000 - 2 * i + 1));
        write_field(s.genre3, "g" + std::to_string(1000 - 2 * i));  // a repeat of genre 1
    }
    CanzoneContaGeneri(state.archive);
    std::set<std::string> expected;
    // Two new names a song fill 512 entries after song 256, so g488 to g999 remain. Later songs
    // have names that sort lower but come too late to enter.
    for (int i = 1; i <= 256; ++i) {
        expected.insert("g" + std::to_string(1000 - 2 * i));
        expected.insert("g" + std::to_string(1000 - 2 * i + 1));
    }
    std::vector<std::string> got;
    for (std::size_t i = 0; i < 512; ++i) got.push_back(state.archive.song_genre_names[i]);
    EXPECT_EQ(got, std::vector<std::string>(expected.begin(), expected.end()));
    // The entry after the last name stays empty.
    EXPECT_EQ(state.archive.song_genre_names[512], "");
}

}  // namespace
}  // namespace vorna
