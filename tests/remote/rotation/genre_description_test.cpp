// The text of a random-song request and its companions.
#include "remote/rotation/genre_description.h"

#include <gtest/gtest.h>

#include "platform/text/fixed_field.h"
#include "remote/rotation/rotation_fixture.h"

namespace vorna {
namespace {

// Checks the texts that describe a random-song request, by comparing whole strings so that order,
// separators and spacing are pinned too. Requests start as zeroed elements, a case fills in some
// of their fields, and the fixture turns them into text with the configured texts and a language
// lookup. The smaller helpers for hour masks, mode captions and numbers are called directly with
// the same configured texts.
class GenreDescriptionTest : public test::RotationFixture {
protected:
    std::string describe(const playout_element& e) {
        return descrivigenere(e, state.config.texts,
                              [this](int l) { return state.config.language_list.name(l); });
    }
    // The rotation mode travels in day_part. Everything else is zero, so a case shows only the
    // parts whose fields it sets, plus the caption of mode 0 unless it picks another mode.
    static playout_element request(int mode = 0) {
        playout_element e{};
        e.kind = element_kind::genre_request;
        e.day_part = static_cast<std::uint8_t>(mode);
        return e;
    }
};

TEST_F(GenreDescriptionTest, TheRequestReadsPartByPart) {
    struct Case {
        const char* name;
        std::function<void(playout_element&)> set;
        std::string text;
    };
    // Parts normally begin with " - ", even the first one, while "Refrain" is written without it.
    // A lone second genre code reads "or rock", but with codes_moved set the two codes are joined
    // as "pop+dance".
    const std::vector<Case> cases = {
        {"nothing but mode 0", [](playout_element&) {}, " - Longest not played"},
        {"only genre 2", [](playout_element& e) { write_field(e.code_a2, "rock"); },
         " - Genre: or rock - Longest not played"},
        {"hit list, video, all genres",
         [](playout_element& e) {
             e.song_flags = song_flag::hit | song_flag::video_only;
             e.codes_moved = 1;
             write_field(e.code_a1, "pop");
             write_field(e.code_a2, "dance");
         },
         " - HitList - Video - Genre:pop+dance - Longest not played"},
        {"years 0 and 2000", [](playout_element& e) { e.year_to = 2000; },
         " - Year:All languages<>2000 - Longest not played"},
        {"mode 4 shows no caption", [](playout_element& e) { e.day_part = 4; }, ""},
        {"refrain copy, options, languages, exclusions, conditions, custom, rates, BPM",
         [](playout_element& e) {
             e.song_flags = song_flag::refrain | song_flag::openers_only | song_flag::closers_only |
                            song_flag::option_80;
             e.sub_type = 2;
             e.sub_type2 = 3;  // not shown: a wanted language wins
             write_field(e.code_b1, "jazz");
             write_field(e.code_b3, "blues");
             // Text before ";;" becomes the Comment part and text after it the Title part, both
             // trimmed. The semicolon in custom_text below is kept as it is.
             write_field(e.conditions, " live & rare ;; Love ");
             write_field(e.custom_text, "A;B");
             // The lower bound stays 0 and is worded "All languages", just as in the year case
             // above, giving "All languages<>8".
             e.range_to = 8;
             e.bpm_from = 90;
             e.bpm_to = 120;
             e.day_part = 5;
         },
         "Refrain - Opener - Closer - Alternative version - Language:Italiano - Excluded:jazz / blues - "
         "Comment:live & "
         "rare - Title:Love - Custom:A;B - Rating:All languages<>8 - BPM:90<>120 - Mixed rotation"},
        {"an excluded language alone",
         [](playout_element& e) {
             e.sub_type2 = 1;
             e.day_part = 3;
         },
         " - Excluded:English - Random order"},
    };
    for (const Case& c : cases) {
        playout_element e = request();
        c.set(e);
        EXPECT_EQ(describe(e), c.text) << c.name;
    }
    // A random-file request (kind 6) never shows a rotation mode.
    playout_element file = request();
    // The request still has mode 0, which would add "Longest not played" for the other kind, so
    // the missing caption comes from the kind alone.
    file.kind = element_kind::random_file;
    write_field(file.code_a1, "JIN");
    EXPECT_EQ(describe(file), " - Genre:JIN");
}

TEST_F(GenreDescriptionTest, TheCompanionTexts) {
    // Bit 0 is hour 0 and is written leftmost in its group. 0xFC0 sets bits 6 to 11, which fills
    // exactly the second group of six.
    EXPECT_EQ(hour_mask_text(0xFC0), "(0h)000000-(6h)111111-(12h)000000-(18h)000000");
    // Bits 24 to 30 are set as well, yet only 24 digits come out.
    EXPECT_EQ(hour_mask_text(0x7FFFFFFF), "(0h)111111-(6h)111111-(12h)111111-(18h)111111");
    EXPECT_EQ(hour_mask_text(1), "(0h)100000-(6h)000000-(12h)000000-(18h)000000");
    const LanguageTexts& t = state.config.texts;
    EXPECT_EQ(rotation_mode_text(0, t), "Longest not played");
    EXPECT_EQ(rotation_mode_text(1, t), "Least played");
    EXPECT_EQ(rotation_mode_text(4, t), "");
    EXPECT_EQ(rotation_mode_text(9, t), "");
    EXPECT_EQ(number_or_none_text(0, t), "All languages");
    EXPECT_EQ(number_or_none_text(-3, t), "-3");
    const std::vector<std::string> modes = {"",
                                            "In name order A-Z",
                                            "In name order Z-A",
                                            "Newest not yet played",
                                            "Oldest not yet played",
                                            "Newest file",
                                            "Oldest file",
                                            ""};
    // Modes 0 and 7 lie on either side of the captioned range 1 to 6 and give empty text.
    for (int m = 0; m <= 7; ++m) EXPECT_EQ(random_mode_text(m, t), modes[static_cast<std::size_t>(m)]) << m;
}

}  // namespace
}  // namespace vorna
