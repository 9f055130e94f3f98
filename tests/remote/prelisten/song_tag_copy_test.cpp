// assegnatagacanzone: a crafted trailer into a song record, field by field at the record's offsets.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/text/fixed_field.h"
#include "remote/prelisten/song_tag_copy.h"

namespace vorna {
namespace {

// Reads a text field by its raw byte offset instead of its member name, so the checks pin the
// record's layout as well as its content. N must be the width of the field at that offset:
// text_at<10>(s, 580) ends just before genre2 at 590.
template <std::size_t N>
std::string text_at(const song_record& s, std::size_t offset) {
    return read_field(reinterpret_cast<const char*>(&s) + offset, N);
}

TEST(SongTagCopyTest, ACraftedTrailerGivesTheExpectedRecord) {
    tag_trailer t{};
    write_field(t.tag_artist, "The Art;ist");
    write_field(t.tag_title, "Ti;tle");
    t.cue_points.intro = 7.5f;
    t.cue_points.end = 180.25f;
    // Four digits go in without a terminating zero; the record receives them as the number 1987.
    std::memcpy(t.id3_year, "1987", 4);
    t.tag_language = 4;
    write_field(t.tag_genre1, "Rock;");
    write_field(t.tag_genre2, "");  // not set: the song keeps its own
    write_field(t.id3_comment, "old comment");
    write_field(t.tag_comment, "new;\r\ncomment \"quoted\"");
    t.tag_hit = 2;
    t.tag_hit_end = 20000;  // outside 30000..100000: not copied
    t.tag_title_distance = 9;
    t.tag_bpm = 120;
    t.tag_rate = 3;
    t.tag_weight = 0;  // not set
    t.tag_song_flags = 0;
    write_field(t.tag_label, "La\"bel;\n");
    write_field(t.tag_catalogue27, "Cat\"alogue");
    write_field(t.tag_composer, "Com;poser\r");
    write_field(t.tag_alias, "Al;ias");
    write_field(t.tag_isrc, "IT;ABC");
    t.tag_opener = 0;
    t.tag_closer = 1;
    write_field(t.tag_album, "Al\"bum;");
    t.validity_rule.hour_mask = 0x00FF00FF;
    t.validity_rule.first_day = 45000;

    // The song starts with values that differ from the trailer's, so a kept field can be told from
    // a copied one: weight 5, hit_end_day 44000 and "Jazz" survive, while flag_bits 3 and opener 1
    // give way to the trailer's zeros.
    song_record s{};
    write_field(s.genre2, "Jazz");
    s.weight = 5;
    s.hit_end_day = 44000;
    s.flag_bits = 3;
    s.opener = 1;
    assegnatagacanzone(t, s);

    EXPECT_EQ(text_at<60>(s, 0), "The Artist");
    EXPECT_EQ(text_at<60>(s, 60), "Title");
    EXPECT_EQ(s.cue_points.intro, 7.5f);
    EXPECT_EQ(s.cue_points.end, 180.25f);
    EXPECT_EQ(s.year, 1987);
    EXPECT_EQ(s.language, 4);
    EXPECT_EQ(text_at<10>(s, 580), "Rock");
    EXPECT_EQ(text_at<10>(s, 590), "Jazz");
    // The semicolon, carriage return and line feed are dropped with nothing put in their place,
    // which joins the two words. Label, catalogue and album lose their double quotes as well.
    EXPECT_EQ(text_at<60>(s, 250), "newcomment \"quoted\"") << "the comment keeps its quotes";
    EXPECT_EQ(s.hit_value, 2);
    EXPECT_EQ(s.hit_end_day, 44000);
    EXPECT_EQ(s.title_distance, 9);
    EXPECT_EQ(s.bpm, 120);
    EXPECT_EQ(s.rate, 3);
    EXPECT_EQ(s.weight, 5);
    EXPECT_EQ(s.flag_bits, 0) << "the flags always";
    EXPECT_EQ(text_at<60>(s, 370), "Label");
    EXPECT_EQ(text_at<30>(s, 430), "Catalogue");
    EXPECT_EQ(text_at<60>(s, 460), "Composer");
    EXPECT_EQ(text_at<60>(s, 520), "Al;ias") << "the alias unchanged";
    EXPECT_EQ(text_at<12>(s, 716), "ITABC");
    EXPECT_EQ(s.opener, 0) << "opener and closer always";
    EXPECT_EQ(s.closer, 1);
    EXPECT_EQ(text_at<60>(s, 310), "Album");
    EXPECT_EQ(s.validity_rule.hour_mask, 0x00FF00FFu);
    EXPECT_EQ(s.validity_rule.first_day, 45000);

    // Without a comment of its own the ID3v1 comment is taken; a year of 1900 or less leaves a song's
    // own year.
    write_field(t.tag_comment, "");
    std::memcpy(t.id3_year, "0000", 4);
    // Now inside the accepted range, so this day is copied where 20000 was refused.
    t.tag_hit_end = 50000;
    // A fresh record keeps results of the first call, such as the year 1987, from satisfying the
    // checks of the second.
    song_record again{};
    again.year = 2001;
    assegnatagacanzone(t, again);
    EXPECT_EQ(text_at<60>(again, 250), "old comment");
    EXPECT_EQ(again.year, 2001);
    EXPECT_EQ(again.hit_end_day, 50000);
}

}  // namespace
}  // namespace vorna
