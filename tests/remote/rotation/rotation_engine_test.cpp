// The song rotation: seeded picks checked by an independent reading of the rules, the relaxation of
// the rules, count mode, the scores and the choice, folder songs, reverting and filling a list.
#include "remote/rotation/rotation_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "remote/rotation/rotation_fixture.h"
#include "remote/songs/song_archive.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Exercises the engine that turns a request element into a song. A test adds songs to the archive,
// lays a request into the edit list, runs the engine and then reads the same slot back, because
// the chosen song replaces the request there; logs, messages, removals and songs sent to the
// studio are recorded by the fixture. One group compares many seeded picks with a second, separate
// statement of the rules. The others take one rule at a time, with songs and dates built around
// it, and the last ones cover folder requests, whole-list filling, reverting and errors.
class RotationEngineTest : public test::RotationFixture {
protected:
    // Dates are counted in days, so an hour is 1/24; the clock stands at 12:30, and hours_ago(26)
    // is therefore 10:30 yesterday.
    double hours_ago(double h) const { return now - h / 24.0; }
    // List 1 is the edit list, and 0 asks for a real choice where -1 would only count. The result
    // is 0 after an archive request and -1 when a folder request gave a file.
    std::int32_t choose_at(int place) { return engine->CanzoneTrasformaGenere(1, place, 0); }
    const playout_element& edit(int place) const {
        return state.lists.edit_list[static_cast<std::size_t>(place)];
    }
};

// ---- the seeded table test: every pick obeys the rules, read independently of the engine ----------

// What a request of the table asks.
struct Ask {
    std::string genre;          // wanted genre 1, "" any
    std::uint8_t language = 0;  // 0 any
    bool hit = false;
    std::int16_t year_from = 0, year_to = 0;
    int mode = 0;
};

// Holds a random but repeatable archive and an oracle for it. allowed() must follow the engine's
// strictest attempt exactly, because the test compares the number of candidates as well as the
// song picked.
class SeededPicks : public RotationEngineTest {
protected:
    static constexpr const char* kGenres[] = {"pop", "rock", "jazz", "dance", "soul"};
    static constexpr int kArtists = 14;
    static constexpr std::int32_t kSongs = 90;

    // An archive whose songs differ in every field the rules look at; the dates fall on half hours, so
    // no rule meets a boundary.
    void build_archive(SeededRandom& r) {
        small_archive(0);
        for (std::int32_t i = 1; i <= kSongs; ++i) {
            song_record& s =
                add_song(i, "Artist " + std::to_string(r.below(kArtists)), "Title " + std::to_string(i),
                         kGenres[r.below(5)], static_cast<std::uint8_t>(1 + r.below(3)),
                         static_cast<std::int16_t>(1970 + r.below(56)));
            // A third of the songs draw a second genre, so a request has to be matched against
            // more than genre1.
            if (r.below(3) == 0) write_field(s.genre2, kGenres[r.below(5)]);
            // Hours: everything, or two day parts, or one.
            const std::int64_t masks[] = {0xFFFFFF, 0x000FFF, 0xFFF000, 0x03F03F, 0x00003F};
            // Each six bits are one day part: 0x03F03F allows hours 0 to 5 and 12 to 17, two
            // separate parts, and 0x00003F only hours 0 to 5.
            s.validity_rule.hour_mask = static_cast<std::int32_t>(masks[r.below(5)]);
            if (r.below(8) == 0) s.validity_rule.first_day = ole_day_from_civil(2030, 4, 1);  // not yet valid
            s.daypart_flag = r.below(2) ? -1 : 0;
            // 0 means the song has no distance of its own and falls back to the studio's default,
            // so both cases are met.
            s.artist_distance = static_cast<std::uint8_t>(r.below(3) == 0 ? 6 : 0);
            s.title_distance = static_cast<std::uint8_t>(r.below(3) == 0 ? 10 : 0);
            s.weight = static_cast<std::uint8_t>(r.below(12));
            // A quarter of the songs skip this and keep the play dates add_song gave them. The
            // artist's date is drawn apart from the song's, so either of the two distances can be
            // the one that rules a song out.
            if (r.below(4)) {
                s.last_play = hours_ago(0.5 + static_cast<double>(r.below(400)));
                s.title_last_play = s.last_play;
                s.artist_last_play = hours_ago(0.5 + static_cast<double>(r.below(30)));
                s.scheduled_time = s.last_play;  // list 1 scores by the last scheduling
            }
            if (r.below(5) == 0) {
                s.hit_value = static_cast<std::uint8_t>(1 + r.below(5));
                s.hit_end_day = ole_day_from_civil(2030, 6, 1);
                s.hit_schedules_left = s.hit_value;
            }
            if (r.below(30) == 0) s.suspended = 1;
        }
        // The hit-play history: some hits were scheduled today at 14:20, near tomorrow's 14:45.
        for (std::int32_t i = 1, n = 0; i <= kSongs && n < 1025; ++i) {
            const song_record& s = state.archive.songs[static_cast<std::size_t>(i)];
            // Only about half of the hits get an entry; those without one fail the one-hour check
            // on the first attempt.
            if (s.hit_value && r.below(2))
                state.archive.song_statistics[static_cast<std::size_t>(n++)] = {
                    i, std::floor(now) + 14.333 / 24};
        }
    }

    // The rules of attempt 0 for the request at the air time, written out here on their own rather
    // than taken from the engine, so that the engine is checked against them.
    bool allowed(const song_record& s, std::int32_t index, const Ask& ask, double t) const {
        const studio_settings_block& studio = *state.config.studio_settings;
        // Whether a hit has ended is judged by the clock's day, while the hours and the first day
        // are judged by the air time t.
        const std::int32_t today = static_cast<std::int32_t>(std::floor(now));
        if (read_field(s.file_name).empty() || read_field(s.artist).empty() || s.suspended == 1) return false;
        const bool is_hit = s.hit_value != 0 && s.hit_end_day >= today;
        if (is_hit != ask.hit) return false;
        // The small addend keeps a whole hour whole: 9:00 stored as a fraction could multiply back
        // to just under 9 and floor to 8.
        const int hour = static_cast<int>(std::floor((t - std::floor(t)) * 24 + 1e-9));
        if (!(s.validity_rule.hour_mask & (1 << hour))) return false;
        if (s.validity_rule.first_day > static_cast<std::int32_t>(std::floor(t))) return false;
        if (ask.language != 0 && s.language != ask.language) return false;
        if (!ask.genre.empty() && read_field(s.genre1) != ask.genre && read_field(s.genre2) != ask.genre &&
            read_field(s.genre3) != ask.genre)
            return false;
        const int this_year = 2030;
        // A last year of 0 means the current year, and a reversed pair is read in order: 1990 and
        // 1980 give 1980 to 1990.
        const int low = ask.year_from, high = ask.year_to == 0 ? this_year : ask.year_to;
        if (s.year < std::min(low, high) || s.year > std::max(low, high)) return false;
        // A date up to 32874 counts as no play at all and gives a gap longer than every distance.
        auto hours_since = [t](double d) { return d <= 32874 ? 1e9 : (t - d) * 24.0; };
        if (ask.hit) {
            // Scheduled yesterday within an hour of this time, and schedules left.
            if (s.hit_schedules_left == 0) return false;
            bool near = false;
            // Two conditions on each history entry: at most 48 hours before the air time, and a
            // time of day at most 3600 seconds away. A play at 14:20 today serves 14:45 tomorrow,
            // 25 minutes off, but not 9:15.
            for (const song_statistics_entry& h : state.archive.song_statistics.all())
                if (h.song_index == index && (t - h.date) * 24 <= 48 && (t - h.date) * 24 >= 0 &&
                    std::fabs(std::fmod(t, 1.0) - std::fmod(h.date, 1.0)) * 86400 <= 3600)
                    near = true;
            if (!near) return false;
        } else {
            // The day parts: a song of several day parts that played within six months must not
            // play again in the day part of that play.
            int parts = 0;
            // Shifts out six hours at a time and counts the parts with at least one hour set, so
            // 0x03F03F gives 2 and 0x00003F gives 1.
            for (int p = 0; p < 4; ++p) parts += (s.validity_rule.hour_mask >> (6 * p)) & 0x3F ? 1 : 0;
            if (parts > 1 && s.daypart_flag != 0 && hours_since(s.last_play) < 24 * 180) {
                const int played_hour =
                    static_cast<int>(std::floor((s.last_play - std::floor(s.last_play)) * 24 + 1e-9));
                // Integer division gives the part: hours 6 to 11 are part 1, so a play at 10
                // blocks 11 but not 12.
                if (played_hour / 6 == hour / 6) return false;
            }
        }
        // Hit requests replace both distances with the single hit-list distance; otherwise a
        // song's own non-zero value goes before the studio's.
        const double d = ask.hit ? studio.hit_list_distance
                                 : (s.title_distance ? s.title_distance : studio.default_title_distance);
        const double a = ask.hit ? studio.hit_list_distance
                                 : (s.artist_distance ? s.artist_distance : studio.default_artist_distance);
        if (hours_since(s.last_play) < d || hours_since(s.title_last_play) < d) return false;
        if (hours_since(s.artist_last_play) < a) return false;
        return true;
    }
};

TEST_F(SeededPicks, EveryPickObeysTheRulesAndNoRequestThatCanBeMetRelaxesThem) {
    SeededRandom fixture_random(42);
    build_archive(fixture_random);
    const std::vector<Ask> asks = {
        {"", 0, false, 0, 0, 0},          {"rock", 0, false, 0, 0, 0}, {"jazz", 2, false, 0, 0, 0},
        {"pop", 0, false, 1990, 1980, 0}, {"", 3, false, 2000, 0, 1},  {"dance", 0, false, 0, 0, 2},
        {"", 0, true, 0, 0, 0},           {"soul", 1, false, 0, 0, 3}, {"", 0, false, 0, 1985, 5},
    };
    int checked = 0, met_at_once = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        for (const Ask& ask : asks) {
            for (const double hour : {3.5, 9.25, 14.75, 21.5}) {
                SeededRandom picks(seed);
                // A new engine and generator for each case, so that the picks depend on the seed
                // and not on how many were drawn before.
                RotationEngine run(RotationEngineTables::of(state), clock, picks, *folders,
                                   recording_ports());
                // Tomorrow's date keeps the air time after all the plays laid into the archive.
                const double t = std::floor(now) + 1 + hour / 24.0;  // tomorrow at that hour
                playout_element& e = place_request(1, t, ask.mode);
                write_field(e.code_a1, ask.genre);
                e.sub_type = ask.language;
                e.song_flags = ask.hit ? song_flag::hit : 0;
                e.year_from = ask.year_from;
                e.year_to = ask.year_to;
                // Collected before the run, from the archive as the engine will find it; an empty
                // set means that the rules have to be relaxed.
                std::set<std::int32_t> fair;
                for (std::int32_t i = 1; i <= kSongs; ++i)
                    if (allowed(state.archive.songs[static_cast<std::size_t>(i)], i, ask, t)) fair.insert(i);
                const std::string label = "seed " + std::to_string(seed) + " genre '" + ask.genre +
                                          "' hour " + std::to_string(hour) + " hit " +
                                          std::to_string(ask.hit);

                // The result is 0 whether or not a song was found, so the outcome is read from the
                // element.
                ASSERT_EQ(run.CanzoneTrasformaGenere(1, 1, 0), 0) << label;
                const playout_element& chosen = edit(1);
                ++checked;
                if (chosen.kind != element_kind::song) {
                    // Nothing even with the rules relaxed: the request stays in list 1.
                    EXPECT_TRUE(fair.empty()) << label;
                    EXPECT_EQ(run.last_run().timeouts, 5) << label;
                    EXPECT_EQ(chosen.kind, element_kind::genre_request) << label;
                    continue;
                }
                const std::int32_t song = chosen.song_index;
                EXPECT_EQ(read_field(chosen.file_name),
                          read_field(state.archive.songs[static_cast<std::size_t>(song)].file_name));
                if (!fair.empty()) {
                    ++met_at_once;
                    // With a fitting song there the first attempt must succeed. The size of the
                    // candidate set is compared too, which shows a song wrongly kept out even when
                    // the pick itself is fair.
                    EXPECT_EQ(run.last_run().timeouts, 0) << label << ": a song was there";
                    EXPECT_EQ(run.last_run().candidates, static_cast<std::int32_t>(fair.size())) << label;
                    EXPECT_TRUE(fair.count(song)) << label << ": song " << song << " breaks a rule";
                    if (ask.mode == 0 && !ask.hit) {
                        // Mode 0: among the best tenth of the songs that rested longest (weighted).
                        const song_record& s = state.archive.songs[static_cast<std::size_t>(song)];
                        // Minutes since the last scheduling times the weight, where weight 0
                        // counts as 1 and 11 as 10: 10 hours at weight 3 give 600 * 3 = 1800. A
                        // song never scheduled scores above all of these.
                        auto score = [t](const song_record& x) {
                            return x.scheduled_time <= 32874
                                       ? 1e18
                                       : std::floor((t - x.scheduled_time) * 1440 + 1e-6) *
                                             std::clamp<int>(x.weight ? x.weight : 1, 1, 10);
                        };
                        int better = 0;
                        for (std::int32_t i : fair)
                            if (score(state.archive.songs[static_cast<std::size_t>(i)]) > score(s)) ++better;
                        if (s.scheduled_time > 32874) {
                            // With 25 candidates the limit is 2, so at most one song may score
                            // higher than the pick.
                            EXPECT_LT(better, first_tenth(static_cast<std::int64_t>(fair.size()))) << label;
                        }
                    }
                } else {
                    // Relaxed rules never give up what every attempt keeps: hours, language, genre, years.
                    EXPECT_GT(run.last_run().timeouts, 0) << label;
                    Ask kept = ask;
                    kept.hit = false;
                    const song_record& s = state.archive.songs[static_cast<std::size_t>(song)];
                    const int h = static_cast<int>(hour);
                    EXPECT_TRUE(s.validity_rule.hour_mask & (1 << h)) << label;
                    if (ask.language) {
                        EXPECT_EQ(s.language, ask.language) << label;
                    }
                    if (!ask.genre.empty()) {
                        EXPECT_TRUE(read_field(s.genre1) == ask.genre || read_field(s.genre2) == ask.genre)
                            << label;
                    }
                }
            }
        }
    }
    EXPECT_EQ(checked, 12 * 9 * 4);
    EXPECT_GT(met_at_once, checked / 2) << "the fixture should mostly be satisfiable";
}

TEST_F(SeededPicks, TheSameSeedGivesTheSameRun) {
    SeededRandom fixture_random(5);
    build_archive(fixture_random);
    std::vector<std::int32_t> first, second;
    // The requests are laid out anew for each run, since the first run put songs in their places.
    // The modes go round 0 to 3, so each of them is covered by the comparison.
    for (std::vector<std::int32_t>* out : {&first, &second}) {
        SeededRandom picks(99);
        RotationEngine run(RotationEngineTables::of(state), clock, picks, *folders, recording_ports());
        for (int p = 1; p <= 20; ++p) place_request(p, now + p / 96.0, p % 4);
        for (int p = 1; p <= 20; ++p) {
            run.CanzoneTrasformaGenere(1, p, 0);
            out->push_back(edit(p).song_index);
        }
    }
    EXPECT_EQ(first, second);
}

// ---- the rules one by one ------------------------------------------------------------------------

TEST_F(RotationEngineTest, FirstTenth) {
    // A tenth of the candidates, a half rounded to the even number, then held between 1 and 100:
    // 15 gives 1.5 and so 2, 25 gives 2.5 and also 2, 35 gives 3.5 and so 4; 4 would give 0 and
    // becomes 1.
    for (auto [k, n] : std::initializer_list<std::pair<int, int>>{
             {1, 1}, {4, 1}, {14, 1}, {15, 2}, {25, 2}, {35, 4}, {999, 100}, {1000, 100}, {20000, 100}})
        EXPECT_EQ(first_tenth(k), n) << k;
}

// The genre splits the songs into two sets: "pop" varies the year alone, "rock" varies rate and
// BPM together at one year.
TEST_F(RotationEngineTest, YearsRatesAndBpmAreNormalisedBeforeTheyFilter) {
    // Songs of 1975, 1985, 1995 and 2025, rates 0, 5 and 9, BPM 40, 100 and 200.
    const std::int16_t years[] = {1975, 1985, 1995, 2025};
    for (int i = 0; i < 4; ++i) add_song(i + 1, "Y" + std::to_string(i), "y", "pop", 1, years[i]);
    const std::uint8_t rates[] = {0, 5, 9}, bpms[] = {40, 100, 200};
    for (int i = 0; i < 3; ++i) {
        song_record& s = add_song(5 + i, "R" + std::to_string(i), "r", "rock", 1, 2000);
        s.rate = rates[i];
        s.bpm = bpms[i];
    }
    struct Case {
        std::int16_t year_from, year_to;
        std::uint8_t rate_low, rate_high, bpm_low, bpm_high;
        const char* genre;
        int count;
    };
    // Worked through: 1990 with no last year takes 1995 and 2025; rates 9 and 5 become 5 to 9 and
    // leave out the song rated 0; a lone 90 BPM runs up to 230 and takes 100 and 200, while 90 to
    // 150 takes 100 only.
    for (const Case& c : std::initializer_list<Case>{
             {0, 0, 0, 0, 0, 0, "pop", 4},        // no years: every year up to this one
             {2031, 0, 0, 0, 0, 0, "pop", 4},     // a first year after this one counts as none
             {1990, 1980, 0, 0, 0, 0, "pop", 1},  // swapped into 1980-1990
             {1990, 0, 0, 0, 0, 0, "pop", 2},
             {0, 0, 11, 0, 0, 0, "rock", 3},    // a lowest rate above 10 counts as 0
             {0, 0, 0, 5, 0, 0, "rock", 2},     // 0..5
             {0, 0, 9, 5, 0, 0, "rock", 2},     // swapped into 5..9
             {0, 0, 0, 0, 30, 0, "rock", 3},    // a BPM bound below 45 counts as none
             {0, 0, 0, 0, 90, 0, "rock", 2},    // 90..230
             {0, 0, 0, 0, 150, 90, "rock", 1},  // swapped into 90..150
         }) {
        playout_element r{};
        r.kind = element_kind::genre_request;
        write_field(r.code_a1, c.genre);
        r.year_from = c.year_from;
        r.year_to = c.year_to;
        r.range_from = c.rate_low;
        r.range_to = c.rate_high;
        r.bpm_from = c.bpm_low;
        r.bpm_to = c.bpm_high;
        place_request(1, now);
        EXPECT_EQ(engine->count_matching_songs(1, 1, r), c.count)
            << c.year_from << "-" << c.year_to << " rate " << int(c.rate_low) << "-" << int(c.rate_high)
            << " bpm " << int(c.bpm_low) << "-" << int(c.bpm_high);
    }
}

TEST_F(RotationEngineTest, TheArtistFilterComparesTheStoredTextAndTwoExclamationMarksAskForTheWholeName) {
    add_song(1, "ABC", "one");
    add_song(2, "abcd", "two");
    add_song(3, "The abc band", "three");
    // A plain filter is put in lower case and looked for inside the stored name, capitals and all:
    // "abc" and "ABC" both find "abcd" and "The abc band" but not "ABC". With "!!" the whole name
    // is compared without regard to case, so "!!ABCD" finds "abcd".
    for (auto [filter, count] : std::initializer_list<std::pair<const char*, int>>{
             {";abc;", 2}, {";ABC;", 2}, {";!!abc;", 1}, {";!!ABCD;", 1}, {";abc band;", 1}}) {
        playout_element r{};
        r.kind = element_kind::genre_request;
        write_field(r.conditions, filter);
        place_request(1, now);
        EXPECT_EQ(engine->count_matching_songs(1, 1, r), count) << filter;
    }
    // "!!abc" takes the capital ABC and not the longer abcd.
    playout_element& e = place_request(1, now);
    write_field(e.conditions, ";!!abc;");
    choose_at(1);
    EXPECT_EQ(edit(1).song_index, 1);
}

// All the songs have a last play, song 9 too (209 hours ago), which shows that this list scores by
// scheduling and not by play. Without a scheduling date song 9 outranks even 314 hours at weight
// 10.
TEST_F(RotationEngineTest, ASongNeverPlayedWinsWhateverTheOthersWeights) {
    for (int i = 1; i <= 14; ++i) {
        song_record& s = add_song(i, "A" + std::to_string(i), "t" + std::to_string(i));
        s.weight = 10;
        s.scheduled_time = s.title_scheduled_time = 0;
        s.last_play = hours_ago(200 + i);
    }
    // List 1 scores by the last scheduling: only song 9 was never scheduled.
    for (int i = 1; i <= 14; ++i)
        if (i != 9) state.archive.songs[static_cast<std::size_t>(i)].scheduled_time = hours_ago(300 + i);
    place_request(1, now);
    choose_at(1);
    EXPECT_EQ(edit(1).song_index, 9) << "14 candidates leave only the best one";
    EXPECT_EQ(engine->last_run().candidates, 14);
}

// Three hits can be scheduled but no history entry is near, so the first attempts find nothing.
// The fourth song is there to show that relaxing the rules for a hit request does not reach an
// ordinary song at this stage.
TEST_F(RotationEngineTest, AHitListRequestWithoutANearHitPlayTimesOutTwiceThenTakesAHit) {
    for (int i = 1; i <= 3; ++i) {
        song_record& s = add_song(i, "H" + std::to_string(i), "h");
        s.hit_value = 2;
        s.hit_end_day = ole_day_from_civil(2030, 12, 31);
        s.hit_schedules_left = 2;
    }
    add_song(4, "Not a hit", "n");
    playout_element& e = place_request(1, now);
    e.song_flags = song_flag::hit;
    choose_at(1);
    // Two timeouts are logged, but the message appears from the second on, hence a single message.
    EXPECT_EQ(log_count("Timeout genre"), 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Random song");
    EXPECT_EQ(messages[0].text.rfind("...TIMEOUT 2 ", 0), 0u) << messages[0].text;
    EXPECT_EQ(edit(1).kind, element_kind::song);
    EXPECT_GE(edit(1).song_index, 1);
    EXPECT_LE(edit(1).song_index, 3);
    EXPECT_TRUE(edit(1).item_flags & (1u << 22)) << "chosen after the rules were relaxed";

    // With a play of song 2 yesterday at this time, the hit comes at once.
    state.archive.song_statistics[0] = {2, hours_ago(24.5)};
    // Emptied so that the check below sees only messages of the second choice; the history entry
    // lies at 12:00 yesterday, 30 minutes off the air time.
    messages.clear();
    playout_element& again = place_request(1, now);
    again.song_flags = song_flag::hit;
    choose_at(1);
    EXPECT_EQ(edit(1).song_index, 2);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(engine->check_hitliststessaora(2, now), 2147483647);
    EXPECT_EQ(engine->check_hitliststessaora(2, now + 0.1), 0) << "more than an hour off the time of day";
    EXPECT_EQ(engine->check_hitliststessaora(2, now + 3), 0) << "more than 48 hours later";
}

// No song has the genre "polka", and the genre is not given up at any attempt, so each attempt
// fails.
TEST_F(RotationEngineTest, ARequestNoSongCanMeetEndsAfterTheFifthTimeout) {
    add_song(1, "A", "a", "pop");
    // List 1: four messages (2 to 5), the request stays.
    playout_element& e = place_request(1, now);
    write_field(e.code_a1, "polka");
    EXPECT_EQ(choose_at(1), 0);
    ASSERT_EQ(messages.size(), 4u);
    for (int n = 2; n <= 5; ++n)
        EXPECT_EQ(messages[n - 2].text.rfind("...TIMEOUT " + std::to_string(n), 0), 0u);
    EXPECT_EQ(edit(1).kind, element_kind::genre_request);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(engine->last_run().timeouts, 5);

    // List 0: the request leaves the list.
    messages.clear();
    playout_element& p = state.lists.player_list[3];
    p = edit(1);
    EXPECT_EQ(engine->CanzoneTrasformaGenere(0, 3, 0), 0);
    EXPECT_EQ(messages.size(), 4u);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], std::make_pair(0, 3));
}

TEST_F(RotationEngineTest, LaterTimeoutsLetTheDistancesGoAndThenTheOrder) {
    // The only rock song played an hour ago: its distance keeps it out until timeout 4.
    song_record& s = add_song(1, "Only", "one", "rock");
    // 1.5 hours lies between the relaxed distance of 1 and the studio's 4, which is what makes the
    // third attempt the first to succeed; the song's own 6 stops it before that.
    s.last_play = s.title_last_play = s.artist_last_play = hours_ago(1.5);
    s.title_distance = 6;
    playout_element& e = place_request(1, now);
    write_field(e.code_a1, "rock");
    choose_at(1);
    EXPECT_EQ(edit(1).song_index, 1);
    // Attempt 2 leaves the song's own distance for the studio's (4 hours), attempt 3 makes that 1.
    EXPECT_EQ(engine->last_run().attempt, 3);
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(RotationEngineTest, CountModeCountsTodaysValidSongsIgnoringDistancesHitCountersAndDayParts) {
    // The play half an hour ago would break the distances on a real choice; a count must ignore
    // it.
    song_record& played = add_song(1, "A", "played", "pop", 1);
    played.last_play = played.title_last_play = played.artist_last_play = hours_ago(0.5);
    add_song(2, "B", "other language", "pop", 2);
    song_record& later = add_song(3, "C", "valid from next month", "pop", 1);
    later.validity_rule.first_day = ole_day_from_civil(2030, 4, 1);
    song_record& night = add_song(4, "D", "night only", "pop", 1);
    night.validity_rule.hour_mask = 0x3F;
    song_record& hit = add_song(5, "E", "hit", "pop", 1);
    hit.hit_value = 1;
    hit.hit_end_day = ole_day_from_civil(2030, 12, 31);

    playout_element request{};
    request.kind = element_kind::genre_request;
    write_field(request.code_a1, "pop");
    place_request(1, now);
    EXPECT_EQ(engine->count_matching_songs(1, 1, request), 2) << "songs 1 and 2";
    request.sub_type = 255;  // another language than the song before: every language counts
    EXPECT_EQ(engine->count_matching_songs(1, 1, request), 2);
    request.sub_type = 1;
    EXPECT_EQ(engine->count_matching_songs(1, 1, request), 1);
    request.sub_type = 0;
    request.sub_type2 = 1;
    EXPECT_EQ(engine->count_matching_songs(1, 1, request), 1) << "language 1 excluded";
    request.sub_type2 = 0;
    request.song_flags = song_flag::hit;
    EXPECT_EQ(engine->count_matching_songs(1, 1, request), 1) << "only the hit";

    EXPECT_EQ(engine->count_matching_songs(1, 0, request), 1) << "a count needs no insert position";

    // The window's request is element template 2.
    state.lists.element_template[2] = request;
    // With -1 the request comes from the template and not from the list, and the result is the
    // count.
    EXPECT_EQ(engine->CanzoneTrasformaGenere(1, 1, -1), 1);
    EXPECT_EQ(edit(1).kind, element_kind::genre_request) << "count mode changes nothing";
    EXPECT_EQ(log_count("Random request:"), 0) << "and logs nothing";
}

TEST_F(RotationEngineTest, TheDayPartRuleKeepsASongOutOfThePartItLastPlayedIn) {
    song_record& s = add_song(1, "A", "a");
    s.daypart_flag = -1;
    s.last_play = s.title_last_play = s.artist_last_play = hours_ago(26);  // yesterday 10:30
    EXPECT_TRUE(engine->song_spans_dayparts(1));
    // Hour 10 falls in the part from 6 to 11, the same as yesterday's play at 10:30.
    EXPECT_FALSE(engine->daypart_rotation_ok(1, now - 2.0 / 24, 1)) << "10:30 today, same part";
    EXPECT_TRUE(engine->daypart_rotation_ok(1, now, 1)) << "12:30 is the next part";
    s.validity_rule.hour_mask = 0xFC0;  // 6..11 only: one part, no rule
    EXPECT_TRUE(engine->daypart_rotation_ok(1, now - 2.0 / 24, 1));
    s.validity_rule.hour_mask = 0xFFFFFF;
    s.daypart_flag = 0;
    EXPECT_TRUE(engine->daypart_rotation_ok(1, now - 2.0 / 24, 1));
    s.daypart_flag = -1;
    s.last_play = now - 200;  // more than six months ago
    EXPECT_TRUE(engine->daypart_rotation_ok(1, now - 2.0 / 24, 1));
    // For list 1 a scheduling counts like a play, even one that lies ahead of the time asked
    // about.
    s.scheduled_time = now + 1 - 2.0 / 24;  // list 1: scheduled tomorrow at 10:30
    EXPECT_FALSE(engine->daypart_rotation_ok(1, now - 2.0 / 24, 1));
    EXPECT_TRUE(engine->daypart_rotation_ok(0, now - 2.0 / 24, 1)) << "list 0 ignores the scheduling";
}

TEST_F(RotationEngineTest, TheChosenSongReplacesTheRequestAndRevertingGivesTheRequestBack) {
    song_record& s = add_song(7, "Artist", "Song");
    s.cue_points = {1, 5, 0, 0, 170, 181, 0, 185};
    playout_element& e = place_request(4, now);
    write_field(e.code_a1, "pop");
    e.song_flags = song_flag::option_4 | song_flag::video_only;
    s.flag_bits = 0x2;
    // Copied now, because the choice overwrites the slot that e refers to.
    const playout_element request = e;
    choose_at(4);
    const playout_element& c = edit(4);
    EXPECT_EQ(c.kind, element_kind::song);
    EXPECT_EQ(c.song_index, 7);
    EXPECT_EQ(read_field(c.file_name), "Artist - Song.mp3");
    EXPECT_EQ(test::copy_of(c.cue_points.end), 181.0f);
    EXPECT_EQ(test::copy_of(c.duration), 180.0f) << "the media opened";
    EXPECT_EQ(c.song_flags, request.song_flags) << "the options are carried";
    // These bytes start at the wanted language and hold what was asked. Leaving them alone is what
    // lets a revert rebuild the request from the song element.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&c) + 488,
                          reinterpret_cast<const char*>(&request) + 488, 648 - 488),
              0)
        << "the request's fields stay";

    playout_element reverted = c;
    // Choosing alone does not set the mark; filling a list does, and only a marked element may be
    // turned back.
    engine->revert_rotation_song(reverted);
    EXPECT_EQ(reverted.kind, element_kind::song) << "not marked as the rotation's";
    reverted.item_flags |= item_flag::rotation_song;
    engine->revert_rotation_song(reverted);
    EXPECT_EQ(reverted.kind, element_kind::genre_request);
    EXPECT_EQ(reverted.item_flags, 0u);
    EXPECT_EQ(test::copy_of(reverted.duration), 210.0f);
    EXPECT_EQ(test::copy_of(reverted.cue_points.end), 210.0f);
}

// The requests of one turn take kFillTurnMs at most: here each takes 4 ms (the expected start times
// worked out before it), so a turn chooses three and the rest follow on later turns.
TEST_F(RotationEngineTest, FillingAListChoosesEveryRequestInTurnAndMarksTheSongs) {
    for (int i = 1; i <= 30; ++i) add_song(i, "Artist " + std::to_string(i), "Title " + std::to_string(i));
    place_request(1, now);
    state.lists.edit_list[2].kind = element_kind::media_file;
    write_field(state.lists.edit_list[2].file_name, "jingle.mp3");
    // Together with place 1 this makes seven requests, with a media file between them that the
    // fill must step over.
    for (int p = 3; p <= 8; ++p) place_request(p, now + 0.01 * p);
    // A song placed by hand is never reverted.
    state.lists.edit_list[9] = state.lists.edit_list[1];
    state.lists.edit_list[9].kind = element_kind::song;
    state.lists.edit_list[9].song_index = 30;
    // The clock is moved here, by 4 ms for each request, so the turn limit is reached after a
    // fixed number of choices.
    parts.expected_times = [this](int) { clock.advance_ms(4); };
    std::vector<std::function<void()>> turns;
    // Later turns are kept and not run, so the test can look at the list between them.
    parts.post = [&turns](std::function<void()> step) { turns.push_back(std::move(step)); };
    int chosen = -1;
    engine->fill_rotation(1, [&chosen](int n) { chosen = n; });
    EXPECT_EQ(chosen, -1) << "the fill goes on on later turns";
    std::vector<int> songs_after_turn;
    const auto songs_now = [this] {
        int n = 0;
        for (int p = 1; p <= 9; ++p) n += edit(p).kind == element_kind::song && p != 9 ? 1 : 0;
        return n;
    };
    songs_after_turn.push_back(songs_now());
    while (!turns.empty()) {
        // Taken out of the queue before it runs, because the step may post the next turn to the
        // same vector.
        auto step = std::move(turns.front());
        turns.erase(turns.begin());
        step();
        songs_after_turn.push_back(songs_now());
    }
    EXPECT_EQ(songs_after_turn, (std::vector<int>{3, 6, 7}));
    EXPECT_EQ(chosen, 7);
    EXPECT_EQ(edit(1).kind, element_kind::song);
    EXPECT_TRUE(edit(1).item_flags & item_flag::rotation_song);
    EXPECT_EQ(edit(2).kind, element_kind::media_file);
    EXPECT_EQ(edit(9).song_index, 30);
    // Place 9 has a song but not the mark, since it copied place 1 while that was still a request.
    engine->revert_rotation(1);
    EXPECT_EQ(edit(1).kind, element_kind::genre_request);
    EXPECT_EQ(edit(3).kind, element_kind::genre_request);
    EXPECT_EQ(edit(9).kind, element_kind::song);
}

TEST_F(RotationEngineTest, AFolderRequestTakesTheArchiveSongOfThatNameOrMakesATemporaryOne) {
    const std::string folder = test::make_short_folder("vrot");
    ASSERT_FALSE(folder.empty());
    test::write_text(folder + "Known - Song.mp3", "x");
    add_song(1, "Known", "Song");
    add_song(2, "Known", "Song");  // the last song of that name wins
    add_song(3, "Other", "Song");
    playout_element& e = place_request(1, now, 4);
    write_field(e.second_text, folder);
    e.choice_mode = 1;
    EXPECT_EQ(choose_at(1), -1);
    EXPECT_EQ(edit(1).kind, element_kind::song);
    EXPECT_EQ(edit(1).song_index, 2);

    // Another file becomes a temporary song record, sent to the studio.
    fs::remove(folder + "Known - Song.mp3");
    test::write_text(folder + "New one.mp3", "x");
    // A record without a file name is free, so the file that is in no archive song can take slot
    // 4.
    add_song(4, "", "");
    write_field(state.archive.songs[4].file_name, "");
    playout_element& f = place_request(1, now, 4);
    write_field(f.second_text, folder);
    EXPECT_EQ(choose_at(1), -1);
    EXPECT_EQ(edit(1).kind, element_kind::song);
    EXPECT_EQ(edit(1).song_index, 4);
    const song_record& made = state.archive.songs[4];
    EXPECT_EQ(read_field(made.file_name), "New one.mp3");
    // This state marks the record as temporary, which also bars it from ordinary choices.
    EXPECT_EQ(test::copy_of(made.record_state), -1);
    EXPECT_EQ(read_field(made.title), "New one") << "the title from the file name";
    EXPECT_EQ(sent_songs, std::vector<std::int32_t>{4});

    // The chooser never takes a temporary record.
    playout_element& g = place_request(2, now);
    write_field(g.code_a1, "");
    for (int round = 0; round < 5; ++round) {
        choose_at(2);
        EXPECT_NE(edit(2).song_index, 4);
        place_request(2, now);
    }

    // No media: the element stays a file element; an empty folder: list 0 drops the request.
    media_opens = false;
    sent_songs.clear();
    fs::remove(folder + "New one.mp3");
    test::write_text(folder + "Third.mp3", "x");
    state.lists.edit_list[1].kind = element_kind::media_file;  // song 4 is no longer named by a list
    playout_element& h = place_request(1, now, 4);
    write_field(h.second_text, folder);
    EXPECT_EQ(choose_at(1), -1);
    // With media that does not open no record is filled, so nothing is sent to the studio.
    EXPECT_EQ(edit(1).kind, element_kind::media_file);
    EXPECT_EQ(read_field(edit(1).file_name), "Third.mp3");
    EXPECT_TRUE(sent_songs.empty());
    fs::remove(folder + "Third.mp3");
    state.lists.player_list[2] = h;
    // The folder is empty by now, so nothing can replace the element, and list 0 loses it.
    EXPECT_EQ(engine->CanzoneTrasformaGenere(0, 2, 0), 0);
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{0, 2}}));
    fs::remove_all(folder);
}

TEST_F(RotationEngineTest, ATemporaryRecordThatAListStillNamesIsNotGivenToAnotherFile) {
    const std::string folder = test::make_short_folder("vrot");
    test::write_text(folder + "b.mp3", "x");
    add_song(1, "A", "a");
    song_record& t = add_song(2, "T", "t");
    t.record_state = -1;
    add_song(3, "C", "c");
    state.archive.songs[3].record_state = -1;
    // Song 2 is a temporary record still on the player list.
    state.lists.player_list[5].kind = element_kind::song;
    // This reference alone protects record 2; the edit list does not name it.
    state.lists.player_list[5].song_index = 2;
    parts.free_song = [] { return 2; };  // the archive's first temporary record
    playout_element& e = place_request(1, now, 4);
    write_field(e.second_text, folder);
    choose_at(1);
    // The port offered record 2, so the engine has to notice that it is in use and go on to the
    // next temporary record, 3.
    EXPECT_EQ(edit(1).song_index, 3);
    EXPECT_EQ(read_field(state.archive.songs[2].title), "t") << "the record the list names is kept";
    fs::remove_all(folder);
}

TEST_F(RotationEngineTest, AnErrorInsideARunIsLoggedWithItsStepAndGivesZero) {
    add_song(1, "A", "a");
    place_request(1, now);
    // Thrown while the chosen song's media is opened, that is in the middle of a run, after the
    // song was found.
    media.opens = [](playout_element&, std::uint32_t, bool, tag_trailer*) -> bool {
        throw std::runtime_error("broken media");
    };
    EXPECT_EQ(choose_at(1), 0);
    EXPECT_TRUE(logged("Error on CanzoneTrasformaGenere: ")) << "logged";
    // The step number says how far the run had come when it failed.
    EXPECT_TRUE(logged("lastsub:26"));
    EXPECT_EQ(engine->CanzoneTrasformaGenere(1, 600, 0), 0) << "no such place";
    EXPECT_EQ(engine->CanzoneTrasformaGenere(1, 0, 0), 0) << "place 0 holds no request";
}

}  // namespace
}  // namespace vorna
