// The archive window's search over a table made by rule (song_fixture.h): the criteria as the filter
// frame gives them, the counts each filter finds, texts that change after they were searched, and
// search texts that hold nothing to search for.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/text/fixed_field.h"
#include "platform/text/language_texts.h"
#include "remote/settings/language.h"
#include "remote/songs/song_fixture.h"
#include "remote/songs/song_search.h"
#include "remote/songs/song_search_worker.h"
#include "remote/songs/song_tables.h"
#include "support/test_support.h"

namespace vorna {
namespace {

// Runs the archive search over a table whose records come from test::fixture_song, so the number
// of hits can be stated exactly. Filter values pass through song_search_criteria, and
// search_song_table then evaluates the criteria with an index that lives as long as the test.
// Because that index outlasts a single search, several tests change the table between two searches
// and expect the second to see the new contents. The worker test runs the same criteria in the
// background and compares generations. The expected counts hold for this table size only.
constexpr std::int32_t kSongs = 20480;

class SongSearchTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        // Songs are numbered from 1, so the table needs one slot more than there are songs and
        // slot 0 stays unfilled.
        archive.songs.resize(kSongs + 1);
        archive.song_count = kSongs;
        for (std::int32_t i = 1; i <= kSongs; ++i)
            archive.songs[static_cast<std::size_t>(i)] = test::fixture_song(i);
        // A fixed day keeps rules that depend on the date from changing the counts; the worker
        // test passes the same number.
        context.today = 47000;
    }
    // Filter values that set no criterion: "All" for language and genres, "---" for an open bound.
    // Tests change the fields they are about and leave the rest.
    SongFilterValues neutral() const {
        SongFilterValues v;
        v.language_text = "All";
        for (auto& g : v.genres) g = "All";
        v.years = {"---", "---"};
        v.rates = {"---", "---"};
        return v;
    }
    // The two "All" arguments must match the words neutral() uses, or those fields would become
    // real criteria. Calls within a test share one index, so a second call also checks that the
    // index follows the table.
    std::size_t found(const SongFilterValues& v) {
        return search_song_table(archive, song_search_criteria(v, "All", "All"), index, context).size();
    }

    SongTables archive;
    SongSearchIndex index;
    SongSearchContext context;
};

TEST_F(SongSearchTest, EachFilterFindsTheSongsItsRuleSays) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*set)(SongFilterValues&);
        std::size_t count;
    };
    // In texts, entry 0 is the artist, 1 the title and 2 the free text. Matching is by part of the
    // text: "Song 1024" finds 1024 and 10240 to 10249, which makes 11.
    const Case cases[] = {
        {"artist, its blank and case dropped", [](SongFilterValues& v) { v.texts[0] = " artist 7 "; }, 440},
        {"title", [](SongFilterValues& v) { v.texts[1] = "Song 1024"; }, 11},
        {"free text: the album", [](SongFilterValues& v) { v.texts[2] = "ALBUM42"; }, 205},
        {"genre in capitals, also as a second genre in small letters",
         [](SongFilterValues& v) { v.genres[1] = "ROCK"; }, 3072},
        {"year from only",
         [](SongFilterValues& v) {
             // A start year alone means that one year, not an open range: it finds 293 songs,
             // while the six years 1995 to 2000 below find 1752, or 292 a year.
             v.years = {"1990", "---"};
         },
         293},
        {"year to only, year 0 included",
         [](SongFilterValues& v) {
             v.years = {"---", "1990"};
         },
         12012},
        {"year range given backwards",
         [](SongFilterValues& v) {
             // The bounds are put in order before the search, so this equals 1995 to 2000.
             v.years = {"2000", "1995"};
         },
         1752},
        {"rate range",
         [](SongFilterValues& v) {
             v.rates = {"9", "10"};
         },
         3723},
        {"language", [](SongFilterValues& v) { v.language_text = "Deutsch", v.language_item = 3; }, 5120},
        {"hour allowed", [](SongFilterValues& v) { v.hour_band = 6; }, 19626},
        {"hour 23 excluded", [](SongFilterValues& v) { v.hour_band = 48; }, 853},
        {"Monday allowed", [](SongFilterValues& v) { v.weekday = 2; }, 17554},
        {"Sunday excluded", [](SongFilterValues& v) { v.weekday = 8; }, 2925},
        {"hit list and video", [](SongFilterValues& v) { v.hit_only = v.video_only = true; }, 256},
        {"artist and year together",
         [](SongFilterValues& v) {
             // Criteria narrow each other: 440 songs match the artist and 293 the year, but 5
             // match both.
             v.texts[0] = "artist7", v.years = {"1990", "1990"};
         },
         5},
    };
    for (const Case& c : cases) {
        // Starting from neutral values each time keeps one case's filter out of the next.
        SongFilterValues v = neutral();
        c.set(v);
        EXPECT_EQ(found(v), c.count) << c.what;
    }
}

TEST_F(SongSearchTest, TextsWithoutLettersOrDigitsSetNoCriterion) {
    for (const char* text : {"   ", ".*[(\"'", "\"?\\|+^$", ""}) {
        SongFilterValues v = neutral();
        // The same text goes into all three fields, so any() would report whichever field still
        // made a criterion of it.
        v.texts = {text, text, text};
        EXPECT_FALSE(song_search_criteria(v, "All", "All").any()) << text;
    }
    // Punctuation around letters leaves the letters: "(artist 7)*" searches "artist7".
    SongFilterValues v = neutral();
    v.texts[0] = "(artist 7)*";
    EXPECT_EQ(found(v), 440u);
    // A character of another script is not in the code page's ASCII fold and drops out.
    v.texts[0] = "\x81\x8D";
    EXPECT_FALSE(song_search_criteria(v, "All", "All").any());
}

TEST_F(SongSearchTest, AYearOrRateOutOfRangeSetsNoBound) {
    // These texts look like numbers but exceed what a year or rate can hold, and 1e400 exceeds
    // even a double. Converting such a double to an integer is undefined in C++, so the range has
    // to be tested first.
    for (const char* text : {"9e99", "-3e10", "1e400"}) {
        SongFilterValues v = neutral();
        // The text serves once as a lower bound and once as an upper one; both must be dropped,
        // and the log must name the text.
        v.years = {text, "---"};
        v.rates = {"---", text};
        EXPECT_FALSE(song_search_criteria(v, "All", "All").any()) << text;
        EXPECT_TRUE(test::log_mentions(std::string("Search: ") + text + " is out of range")) << text;
    }
}

// The texts change as the program's writers change them: under the table's mutex, through song_at
// (the pre-listen window's edits in place) or with songs_changed.
TEST_F(SongSearchTest, ASongWhoseTextsChangedIsSearchedByItsNewTexts) {
    SongFilterValues v = neutral();
    v.texts[0] = "Zed";
    // This search finds nothing, but it makes sure the changes below meet an index that has
    // already been used.
    EXPECT_EQ(found(v), 0u);
    {
        // Song 5 is written under the mutex and song 9 through song_at. Neither is followed by
        // songs_changed, yet the next search must find both.
        std::lock_guard lock(archive.mutex);
        write_field(archive.songs[5].artist, "Zed Aria");
    }
    write_field(archive.song_at(9)->artist_alias, "Zeddy");
    // The artist text also searches the alias, which is how song 9 is found, and the hits come in
    // ascending order.
    EXPECT_EQ(search_song_table(archive, song_search_criteria(v, "All", "All"), index, context),
              (std::vector<std::int32_t>{5, 9}));
    write_field(archive.songs[5].artist, "Nobody");
    archive.songs[6].record_state = -1;  // no longer a candidate
    // Reports the two direct writes above, so it has to come after them and before the next
    // search.
    archive.songs_changed();
    v.texts[0] = "";
    v.texts[1] = "Song 6";
    EXPECT_EQ(found(v), 1u + 10 + 100 + 1000 - 1);  // 6, 60..69, 600..699, 6000..6999 but song 6
    v.texts[0] = "Zed";
    v.texts[1] = "";
    // Song 5 has been renamed, so the alias of song 9 is the one match left.
    EXPECT_EQ(found(v), 1u);
}

// A search while nothing changed reads the same index; a table of another size is taken whole.
TEST_F(SongSearchTest, AnotherTableIsSearchedWhole) {
    SongFilterValues v = neutral();
    v.texts[1] = "Song 1024";
    EXPECT_EQ(found(v), 11u);  // 1024, 10240..10249
    {
        std::lock_guard lock(archive.mutex);
        // Slot 0 and songs 1 to 2999 remain. Hits from 10240 to 10249 would now point past the end
        // of the table, so 1024 alone may be found.
        archive.songs.resize(3000);
        archive.song_count = 2999;
    }
    EXPECT_EQ(found(v), 1u);
    {
        std::lock_guard lock(archive.mutex);
        archive.songs.resize(kSongs + 1);
        archive.song_count = kSongs;
        // Growing the vector adds blank records, so the songs cut off before are filled in again;
        // those below 3000 were kept.
        for (std::int32_t i = 3000; i <= kSongs; ++i)
            archive.songs[static_cast<std::size_t>(i)] = test::fixture_song(i);
    }
    EXPECT_EQ(found(v), 11u);
}

TEST_F(SongSearchTest, TemporaryAndUnnamedSongsAreNoCandidatesAndAvailabilityIsAskedLast) {
    archive.songs[3].record_state = -1;
    archive.songs[4] = song_record{};
    int asked = 0;
    // Counts its calls and accepts even song numbers, so the test can tell how often it was asked
    // from how many songs it let through.
    context.available_now = [&asked](std::int32_t i) {
        ++asked;
        return i % 2 == 0;
    };
    SongFilterValues v = neutral();
    v.texts[1] = "song 1";  // songs 1, 10..19, 100..199, 1000..1999, 10000..19999
    v.available_only = true;
    const std::vector<std::int32_t> hits =
        search_song_table(archive, song_search_criteria(v, "All", "All"), index, context);
    EXPECT_EQ(asked, 1 + 10 + 100 + 1000 + 10000) << "only songs that passed every other test";
    // Half of each full group is even: 5 + 50 + 500 + 5000 = 5555. Song 1 is odd and adds nothing.
    EXPECT_EQ(hits.size(), 5555u);
}

// Keystroke after keystroke: each search replaces the one before, and the newest result is the one a
// search of the same criteria finds.
TEST_F(SongSearchTest, TheWorkerHandsBackTheNewestSearchAndMarksOlderOnesAsOlder) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<std::uint64_t, std::size_t>> results;
    // The callback can run on another thread, so it takes the mutex before touching results.
    auto done = [&](std::uint64_t generation, std::vector<std::int32_t> found) {
        std::lock_guard lock(m);
        results.emplace_back(generation, found.size());
        cv.notify_all();
    };
    // Declared after the mutex, the condition variable and the results, so it is destroyed before
    // them, while everything the callback refers to still exists.
    SongSearchWorker worker(archive);
    SongFilterValues first = neutral(), second = neutral();
    first.texts[1] = "song 1";
    second.texts[0] = "artist 7";
    // The worker does not test availability itself, so the full 440 songs of the artist are
    // expected.
    second.available_only = true;  // left to the caller
    worker.start(song_search_criteria(first, "All", "All"), 47000, done);
    // start returns the generation of its search, which the callback hands back with the result;
    // that is how a caller recognises an outdated one.
    const std::uint64_t newest = worker.start(song_search_criteria(second, "All", "All"), 47000, done);
    // Declared after the worker, so the mutex is released before the worker is destroyed and a
    // callback waiting for it can go on.
    std::unique_lock lock(m);
    // The condition looks at results first, so a search that finished before the wait began is not
    // missed.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10),
                            [&] { return !results.empty() && results.back().first == newest; }));
    EXPECT_EQ(results.back().second, 440u);
    // The first search may or may not have delivered a result; if it did, its generation must be
    // the smaller.
    for (const auto& [generation, count] : results)
        if (generation != newest) EXPECT_LT(generation, newest);
}

TEST_F(SongSearchTest, TheDescriptionNamesTheCriteriaAndTheTexts) {
    LanguageTexts texts;
    texts.set(37, "Year");
    texts.set(150, "Hours");
    // No weekday is chosen below, so this label must not appear in the description.
    texts.set(241, "Day");
    LanguageList languages;
    SongFilterValues v = neutral();
    v.texts = {"Mira", "", "live!"};
    v.genres[0] = "Pop";
    v.years = {"1980", "1989"};
    v.hour_band = 3;
    v.hour_band_text = "+ 2";
    const SongSearchCriteria c = song_search_criteria(v, "All", "All");
    // Criteria come on the first line, joined by " - ", and the search texts on the second in
    // their folded form: small letters, without the exclamation mark. The empty title between
    // artist and free text leaves the double blank.
    EXPECT_EQ(song_search_description(v, c, texts, languages),
              "+Pop - Year: 1980-1989 - Hours:+ 2\r\nmira  live");
}

}  // namespace
}  // namespace vorna
