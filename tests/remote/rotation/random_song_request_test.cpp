// The random-song window's rules on its values: the request built from the controls (the fields the
// rotation reads), the ranges that reset their upper combo, the rules between the genre combos, the
// preset from a request being replaced and the count the engine gives for the request.
#include <gtest/gtest.h>

#include "platform/text/fixed_field.h"
#include "remote/rotation/random_song_request.h"
#include "rotation_fixture.h"

namespace vorna {
namespace {

using namespace song_combo;

// Drives the window's values without a window: a test sets combos, boxes and checks on the form,
// and the build turns them into the playout element the rotation reads. The build also writes back
// to the form, resetting or swapping a reversed range and enabling or disabling the excluded
// language, so the tests check both the element and the form. The genre rules, the preset from an
// existing request and the reset work on the same form. The last test hands built requests to the
// engine and compares its counts with a small archive.
class RandomSongRequestTest : public test::RotationFixture {
protected:
    // The base set-up has to come first, because the lists are filled from the texts and languages
    // of its state; 2030 is the year of the fixture's clock.
    void SetUp() override {
        RotationFixture::SetUp();
        fill_random_song_lists(form, state.config.texts, state.config.language_list, 2030);
        set_song_genres(form, {"pop", "rock", "jazz"}, state.config.texts);
    }
    const LanguageTexts& texts() const { return state.config.texts; }
    // The form is changed as well as read, so a second build starts from what the first one left.
    // The 210 seconds become the request's length and its end cue.
    playout_element build(const playout_element& base = playout_element{}) {
        return build_random_song_request(form, base, texts(), 210.0f);
    }
    RandomSongForm form;
};

TEST_F(RandomSongRequestTest, TheRequestCarriesEveryControlInItsField) {
    form.choose_text(language, "Italiano");
    form.choose_text(2, "rock");
    form.choose_text(3, "jazz");
    form.choose_text(5, "pop");
    form.choose(genre_combination, 1);
    form.choose_text(first_year, "1990");
    form.choose_text(last_year, "2005");
    form.choose_text(low_rate, "3");
    form.choose_text(high_rate, "8");
    form.choose_text(low_bpm, "090");
    form.choose_text(high_bpm, "140");
    form.choose(rotation_mode, 2);  // the third mode offered: 2
    // The first three boxes are trimmed and joined, each filled one followed by ";", so the empty
    // third adds nothing; the fourth box goes to its own text field.
    form.boxes = {" love&heart ", "!!Queen", "", "  live  "};
    // The flag bits do not follow the numbers of the checks: check 2, for one, is bit 0x8.
    form.checks[1] = form.checks[2] = form.checks[3] = form.checks[7] = true;
    form.pick_mode = 3;
    playout_element base{};
    base.song_flags = 0x100;  // a bit the window does not own stays
    const playout_element e = build(base);

    EXPECT_EQ(e.kind, element_kind::genre_request);
    EXPECT_EQ(e.codes_moved, 1);  // offset 277: all of the wanted genres
    EXPECT_EQ(e.sub_type, 2);     // 488: the wanted language
    EXPECT_EQ(e.sub_type2, 0);    // 489: no excluded language while one is wanted
    EXPECT_FALSE(form.excluded_language_enabled);
    EXPECT_EQ(read_field(e.code_a1), "rock");
    EXPECT_EQ(read_field(e.code_a2), "jazz");
    EXPECT_EQ(read_field(e.code_a3), "");
    EXPECT_EQ(read_field(e.code_b1), "pop");
    EXPECT_EQ(read_field(e.conditions), "love&heart;!!Queen;");
    EXPECT_EQ(read_field(e.custom_text), "live");
    EXPECT_EQ(test::copy_of(e.year_from), 1990);
    EXPECT_EQ(test::copy_of(e.year_to), 2005);
    EXPECT_EQ(e.range_from, 3);
    EXPECT_EQ(e.range_to, 8);
    EXPECT_EQ(e.bpm_from, 90);
    EXPECT_EQ(e.bpm_to, 140);
    EXPECT_EQ(e.day_part, 2);
    EXPECT_EQ(test::copy_of(e.song_flags), 0x100u | 0x1 | 0x8 | 0x4 | 0x80);
    EXPECT_FLOAT_EQ(e.duration, 210.0f);
    EXPECT_FLOAT_EQ(e.cue_points.end, 210.0f);
    EXPECT_EQ(e.choice_mode, 3);

    // No language wanted: combo 1 gives the excluded one; "All" empties the wanted genres.
    form.choose(language, 0);
    form.choose_text(excluded_language, "Deutsch");
    // Entry 0 of combo 2 is "All": it empties the second wanted genre too, although "jazz" was
    // chosen in combo 3.
    form.choose(2, 0);
    const playout_element f = build();
    EXPECT_EQ(f.sub_type, 0);
    EXPECT_EQ(f.sub_type2, 3);
    EXPECT_TRUE(form.excluded_language_enabled);
    EXPECT_EQ(read_field(f.code_a1), "");
    EXPECT_EQ(read_field(f.code_a2), "");
}

TEST_F(RandomSongRequestTest, AnUpperBoundBelowTheLowerOneGoesBackToItsFirstEntry) {
    struct Case {
        int low, high;
        const char *low_text, *high_text, *reset_text;
    };
    for (const Case& c :
         {Case{first_year, last_year, "2000", "1995", "All languages"},
          Case{low_rate, high_rate, "7", "2", "-"}, Case{low_bpm, high_bpm, "120", "100", "All languages"}}) {
        SCOPED_TRACE(c.low_text);
        form.choose_text(c.low, c.low_text);
        form.choose_text(c.high, c.high_text);
        // Called for its effect on the form: with 2000 and 1995 the upper combo falls back to
        // entry 0.
        build();
        EXPECT_EQ(form.chosen[static_cast<std::size_t>(c.high)], 0);
        EXPECT_EQ(form.text(c.high), c.reset_text);
    }
    const playout_element e = build();
    EXPECT_EQ(test::copy_of(e.year_to), 0) << "the rotation reads 0 as the current year";
    EXPECT_EQ(e.range_to, 0) << "no upper rate";
}

TEST_F(RandomSongRequestTest, WithTheSwapRuleAReversedRangeIsPutInOrderAndAnOpenEndStays) {
    RandomSongRules swap;
    swap.swap_reversed_ranges = true;
    struct Case {
        const char *low_text, *high_text;
        int from, to;
    };
    // Only two set years can be swapped. An open end is stored as 0, so 2020 with no last year
    // stays 2020 to 0 and does not become 0 to 2020.
    for (const Case& c : {Case{"2020", "1990", 1990, 2020}, Case{"1990", "2020", 1990, 2020},
                          Case{"2020", "All languages", 2020, 0}, Case{"All languages", "1990", 0, 1990}}) {
        SCOPED_TRACE(std::string(c.low_text) + " / " + c.high_text);
        form.choose_text(first_year, c.low_text);
        form.choose_text(last_year, c.high_text);
        const playout_element e = build_random_song_request(form, playout_element{}, texts(), 210.0f, swap);
        EXPECT_EQ(test::copy_of(e.year_from), c.from);
        EXPECT_EQ(test::copy_of(e.year_to), c.to);
        EXPECT_EQ(form.item(first_year), c.from) << "the combos show the stored order";
        EXPECT_EQ(form.item(last_year), c.to);
    }
}

TEST_F(RandomSongRequestTest, TheGenreCombosKeepTheirRules) {
    // In combo 4 the genre combo 3 shows: combo 3 is emptied.
    form.choose_text(2, "pop");
    form.choose_text(3, "rock");
    form.choose_text(4, "rock");
    // The second argument is the combo just changed. The steps share one form, so each starts from
    // the genres the previous one left.
    apply_genre_rules(form, 4, texts());
    EXPECT_EQ(form.text(3), "");
    EXPECT_EQ(form.text(4), "rock");
    // In combo 3 the genre combo 2 shows: combo 3 itself is emptied.
    form.choose_text(3, "pop");
    // Combo 2 wins over combo 3 even when combo 3 is the one just changed, unlike the pair 3 and 4
    // above.
    apply_genre_rules(form, 3, texts());
    EXPECT_EQ(form.text(3), "");
    EXPECT_EQ(form.text(2), "pop");
    // Any of the wanted ones: an excluded genre that is wanted goes.
    form.choose(genre_combination, 0);
    form.choose_text(5, "rock");
    form.choose_text(6, "jazz");
    // Combo 4 still holds "rock", so the exclusion of "rock" gives way; "jazz" is not wanted and
    // stays excluded.
    apply_genre_rules(form, 5, texts());
    EXPECT_EQ(form.text(5), "");
    EXPECT_EQ(form.text(6), "jazz");
    // Excluded twice: the other combo is emptied.
    form.choose_text(7, "jazz");
    apply_genre_rules(form, 7, texts());
    EXPECT_EQ(form.text(6), "");
    EXPECT_EQ(form.text(7), "jazz");
    // "All" in combo 2 empties 3 and 4.
    form.choose(2, 0);
    // Combo 4 still held "rock" up to here; combo 3 was emptied earlier.
    apply_genre_rules(form, 2, texts());
    EXPECT_EQ(form.text(4), "");
}

TEST_F(RandomSongRequestTest, TheFolderPageGivesModeFourWhateverTheRequestPageHolds) {
    form.choose_text(2, "rock");
    form.choose(rotation_mode, 3);
    // The page alone decides: mode 3 chosen on the other page is ignored, and the folder is
    // trimmed of spaces but keeps its final backslash.
    form.page = 2;
    form.folder = "  C:\\Music\\Evening\\  ";
    const playout_element e = build();
    EXPECT_EQ(e.day_part, 4);
    EXPECT_EQ(read_field(e.second_text), "C:\\Music\\Evening\\");
}

TEST_F(RandomSongRequestTest, OpeningOnARequestShowsItAndResetClearsThePage) {
    playout_element r{};
    r.kind = element_kind::genre_request;
    r.codes_moved = 5;  // above 1 counts as any
    r.sub_type = 1;
    write_field(r.code_a1, "jazz");
    write_field(r.code_b2, "gone");  // a genre the archive no longer has is kept
    // Split at ";" into the first three boxes, the reverse of the join made by the build.
    write_field(r.conditions, "a;b;c");
    r.year_from = 1980;
    r.bpm_to = 99;
    r.day_part = 5;
    r.song_flags = 0x8 | 0x20;
    r.choice_mode = 2;
    preset_from_request(form, r, texts(), state.config.language_list);
    EXPECT_EQ(form.chosen[genre_combination], 0);
    EXPECT_EQ(form.text(language), "English");
    EXPECT_EQ(form.text(2), "jazz");
    EXPECT_EQ(form.text(6), "gone");
    EXPECT_EQ(form.boxes[0], "a");
    EXPECT_EQ(form.boxes[2], "c");
    EXPECT_EQ(form.text(first_year), "1980");
    // The BPM entries have three digits, so 99 is found as "099".
    EXPECT_EQ(form.text(high_bpm), "099");
    EXPECT_EQ(form.item(rotation_mode), 5);
    EXPECT_TRUE(form.checks[2]);
    EXPECT_TRUE(form.checks[5]);
    EXPECT_FALSE(form.checks[1]);
    EXPECT_EQ(form.pick_mode, 2);

    // A song (not a request) leaves the form as it was.
    RandomSongForm before = form;
    playout_element song{};
    song.kind = element_kind::song;
    preset_from_request(form, song, texts(), state.config.language_list);
    EXPECT_EQ(form.chosen, before.chosen);

    reset_random_song_form(form);
    EXPECT_EQ(form.text(2), "All languages");
    EXPECT_EQ(form.text(6), "");
    EXPECT_EQ(form.chosen[first_year], 0);
    EXPECT_FALSE(form.checks[2]);
    EXPECT_EQ(form.boxes[0], "");
}

TEST_F(RandomSongRequestTest, TheEngineCountsTheSongsTheRequestMatches) {
    add_song(1, "A", "One", "pop", 1, 1995);
    add_song(2, "B", "Two", "rock", 1, 2001);
    add_song(3, "C", "Three", "rock", 2, 2010);
    add_song(4, "D", "Four", "jazz", 1, 1985);
    struct Case {
        const char* genre;
        const char* language_name;
        const char* first_year;
        int count;
    };
    // Language 1 is English, so "rock" with English leaves song 2 alone, and a first year of 1990
    // drops only the song of 1985. The form keeps its choices between cases, so each case sets all
    // three combos.
    for (const Case& c :
         {Case{"All languages", "All languages", "All languages", 4},
          Case{"rock", "All languages", "All languages", 2}, Case{"rock", "English", "All languages", 1},
          Case{"All languages", "All languages", "1990", 3}}) {
        SCOPED_TRACE(std::string(c.genre) + " " + c.language_name + " " + c.first_year);
        form.choose_text(2, c.genre);
        form.choose_text(language, c.language_name);
        form.choose_text(first_year, c.first_year);
        const playout_element request = build();
        EXPECT_EQ(engine->count_matching_songs(1, 1, request), c.count);
    }
}

}  // namespace
}  // namespace vorna
