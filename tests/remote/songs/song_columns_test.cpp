// The texts of the song lists' 47 columns and the look of a song's row, on one song changed field by
// field: dashed lengths, blank zeros, dates out of range, the alias list, capitals, the scheduled time
// only in a later minute, the four pictures and the colours.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/language.h"
#include "remote/songs/song_columns.h"

namespace vorna {
namespace {

// The tests share one song whose fields they change before asking for a text or a look. Fields
// that SetUp does not name start at zero, which the cases for blank and empty texts rely on.
class SongColumnsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Texts are found by number, so a caption in these tests can be traced to one of these
        // entries. Captions such as "Genre2" and "To HitList" are one of them with a fixed ending
        // added.
        texts.set(550, "Crossfade");
        texts.set(383, "Default");
        texts.set(66, "Artist");
        texts.set(35, "Genre");
        texts.set(292, "To");
        languages.names[2] = "Italiano";
        write_field(song.artist, "Mira Solen");
        write_field(song.title, "Blue Hour");
        write_field(song.album, "Evenings");
        // Language 2 is the entry of the name list filled in above, which makes column 3 read
        // "Italiano".
        song.language = 2;
    }
    // 42 is the song's index; it comes back as "00042" in column 39. The context is built anew for
    // each call, so a test can switch capitals for a single cell.
    std::string cell(int c, bool capitals = false) const {
        return song_column_text(song, 42, c, SongColumnContext{texts, languages, capitals, now});
    }

    // The clock is declared before the object that installs it, so it is destroyed after it. It
    // stands at the same moment as now, whichever of the two a text is derived from.
    ManualClock clock{ole_from_civil(2030, 3, 5, 12, 0, 0)};
    ScopedClock scoped{clock};
    double now = ole_from_civil(2030, 3, 5, 12, 0, 0);
    LanguageTexts texts;
    LanguageList languages;
    song_record song{};
};

TEST_F(SongColumnsTest, CaptionsWidthsAndAlignmentFollowTheColumnTable) {
    EXPECT_EQ(song_column_caption(1, texts), "Artist");
    EXPECT_EQ(song_column_caption(5, texts), "Genre2");
    EXPECT_EQ(song_column_caption(20, texts), "To HitList");
    EXPECT_EQ(song_column_caption(16, texts), "Hits:");
    // These columns have no caption and are one twip wide, so they are not meant to be seen.
    // Column 13, for one, holds a date as year, month and day, which sorts correctly as text.
    for (int c : {13, 15, 18, 21, 44}) {
        EXPECT_EQ(song_column_caption(c, texts), "") << c;
        EXPECT_EQ(song_column(c).width_twips, 1) << c;
    }
    EXPECT_EQ(song_column(1).width_twips, 3100);
    EXPECT_EQ(song_column(28).width_twips, 2800);
    // Columns count from 1. The right-aligned ones are the two closed ranges 7 to 27 and 38 to 43.
    for (int c = 1; c <= kSongColumns; ++c)
        EXPECT_EQ(song_column(c).right_aligned, (c >= 7 && c <= 27) || (c >= 38 && c <= 43)) << c;
}

TEST_F(SongColumnsTest, EachColumnShowsItsFieldInItsForm) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing; a case can reach
        // the song only through its parameter.
        void (*set)(song_record&);
        int column;
        std::string text;
    };
    // Worked values: 3725 s is 3600 + 120 + 5, shown as 1:02:05; a refrain from 30 to 42 lasts 12
    // s; an ending from 170 to 180 lasts 10 s. Dates are days counted from 30 December 1899: 47000
    // is 4 September 2028, and 80000 falls in 2119, past the last year shown. A scheduled time of
    // 12:00:40 stays hidden at 12:00:00 because both lie in the same minute, while 12:02:00
    // appears.
    const Case cases[] = {
        {"artist", [](song_record&) {}, 1, "Mira Solen"},
        {"language name", [](song_record&) {}, 3, "Italiano"},
        {"intro of 0 s is empty", [](song_record&) {}, 8, ""},
        {"intro of 65 s", [](song_record& s) { s.cue_points.intro = 65; }, 8, "-1:05"},
        {"refrain length", [](song_record& s) { s.cue_points.ref_in = 30, s.cue_points.ref_out = 42; }, 9,
         "--:12"},
        {"ending below an Outro of 1 s is empty",
         [](song_record& s) { s.cue_points.outro = 0.5f, s.cue_points.end = 200; }, 10, ""},
        {"ending", [](song_record& s) { s.cue_points.outro = 170, s.cue_points.end = 180; }, 10, "--:10"},
        {"duration of 0 is empty", [](song_record&) {}, 11, ""},
        {"duration", [](song_record& s) { s.cue_points.end = 3725; }, 11, "1:02:05"},
        {"no first day", [](song_record&) {}, 12, ""},
        {"first day", [](song_record& s) { s.validity_rule.first_day = 47000; }, 12, "9/4/2028"},
        {"its sort key", [](song_record& s) { s.validity_rule.first_day = 47000; }, 13, "2028.09.04"},
        {"a last day past 2099 is empty", [](song_record& s) { s.validity_rule.last_day = 80000; }, 14, ""},
        {"hits with blank zeros", [](song_record& s) { s.play_count = 7; }, 16, "   7"},
        {"no hits: blanks only", [](song_record&) {}, 16, "    "},
        {"distances", [](song_record& s) { s.artist_distance = 3; }, 24, "  3 /    "},
        {"crossfade", [](song_record& s) { s.cue_points.fade_out = -10.1f; }, 26, "Crossfade"},
        {"fade-out", [](song_record& s) { s.cue_points.fade_out = 2.5f; }, 26, "+2.5 sec."},
        {"default fade-out", [](song_record&) {}, 26, "Default"},
        {"music line", [](song_record& s) { s.music_line_flag = 1, s.music_line_number = 12; }, 27,
         "Yes (  12)"},
        {"alias list", [](song_record& s) { write_field(s.artist_alias, "Ana;Bo"); }, 33, "Ana+Bo"},
        {"index with zeros", [](song_record&) {}, 39, "00042"},
        {"closer", [](song_record& s) { s.closer = 1; }, 41, "Yes"},
        {"tempo off", [](song_record& s) { s.tempo_percent = 5; }, 42, ""},
        {"tempo on", [](song_record& s) { s.tempo_on = 1, s.tempo_percent = -4; }, 42, "-4"},
        {"scheduled in the past", [](song_record& s) { s.scheduled_time = 47000.0; }, 43, ""},
        {"scheduled within this minute",
         [](song_record& s) { s.scheduled_time = ole_from_civil(2030, 3, 5, 12, 0, 40); }, 43, ""},
        {"scheduled in a later minute",
         [](song_record& s) { s.scheduled_time = ole_from_civil(2030, 3, 5, 12, 2, 0); }, 44,
         "2030.03.05 12:02:00"},
        {"daypart", [](song_record&) {}, 47, "No"},
    };
    const song_record base = song;
    for (const Case& c : cases) {
        // Starting again from the base song keeps a case from inheriting the fields set by the one
        // before.
        song = base;
        c.set(song);
        EXPECT_EQ(cell(c.column), c.text) << c.what;
    }
}

TEST_F(SongColumnsTest, CapitalsTurnOnlyArtistAndTitleUpperCase) {
    EXPECT_EQ(cell(1, true), "MIRA SOLEN");
    EXPECT_EQ(cell(2, true), "BLUE HOUR");
    EXPECT_EQ(cell(29, true), "Evenings");
    const std::string row = song_row_text(song, 42, SongColumnContext{texts, languages, false, now});
    // 47 columns need 46 semicolons between them. The count holds as long as no cell brings its
    // own, and the alias column writes its stored semicolons as plus signs.
    EXPECT_EQ(std::count(row.begin(), row.end(), ';'), kSongColumns - 1);
    EXPECT_EQ(row.rfind("Mira Solen;Blue Hour;Italiano;", 0), 0u) << row;
}

// The song's changes add up from step to step, so the order of the checks matters.
TEST_F(SongColumnsTest, TheRowTakesItsLanguageColourHitColourAndPicture) {
    // The table is indexed by the song's language, and the brightness of the background found
    // there decides between white and black text.
    std::int32_t colours[256] = {};
    colours[2] = 0x202020;  // dark
    colours[3] = 0xF0F0F0;  // light
    // The cast drops the time of day, as now is noon and hit_end_day counts whole days.
    const std::int32_t today = static_cast<std::int32_t>(now);
    SongRowLook look = song_row_look(song, colours, today, true);
    EXPECT_EQ(look.back, 0x202020u);
    EXPECT_EQ(look.text, colour_white);
    EXPECT_EQ(look.icon, 1);
    song.hit_value = 3;
    // The end day still belongs to the hit list: with today as the end the text is green, with
    // yesterday, further down, it is white again.
    song.hit_end_day = today;
    EXPECT_EQ(song_row_look(song, colours, today, false).text, colour_green);
    EXPECT_EQ(song_row_look(song, colours, today, false).icon, 55);
    // The hit still runs here, but on the light background the text is black and not green.
    song.language = 3;
    EXPECT_EQ(song_row_look(song, colours, today, true).text, colour_black) << "black on a light background";
    // This bit and the last argument together choose the picture: 50 or 56 with the bit set, 1 or
    // 55 without it.
    song.flag_bits = 0x02;
    EXPECT_EQ(song_row_look(song, colours, today, true).icon, 50);
    EXPECT_EQ(song_row_look(song, colours, today, false).icon, 56);
    song.hit_end_day = today - 1;
    song.language = 2;
    EXPECT_EQ(song_row_look(song, colours, today, true).text, colour_white) << "the hit list has ended";
}

}  // namespace
}  // namespace vorna
