// Standard tags into the trailer record by the mapping table: files written with TagLib and ffmpeg,
// and tag lists for the edge cases of the mapping.
#include "remote/songs/file_tags.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/tags/media_files.h"
#include "platform/text/fixed_field.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/songs_test_support.h"
#include "remote/songs/tag_trailer_io.h"

namespace vorna {
namespace {

class FileTagsTest : public test::SongsFixture {
protected:
    // Runs a tag list through the mapping without a media file. The trailer is initialised first,
    // so a field that no tag fills keeps its starting value, and the list keeps the order given,
    // which decides between competing dates and labels.
    tag_trailer mapped(std::vector<TagItem> items) {
        MediaTags tags;
        tags.load_items(std::move(items));
        tag_trailer t;
        init_id3tag(t);
        apply_file_tags(tags, t, "test");
        return t;
    }
};

TEST_F(FileTagsTest, TagsWrittenWithTagLibFillTheSongFields) {
    VORNA_REQUIRE_FFMPEG();
    // The three formats store tags differently, yet each must give the same song fields.
    for (const char* name : {"tagged.mp3", "tagged.flac", "tagged.m4a"}) {
        SCOPED_TRACE(name);
        const std::string path = app() + name;
        test::make_tone(path, {});
        MediaTagUpdate update;
        // Semicolons are planted in most text values because they must vanish from the record, as
        // in "Ar;tist" to "Artist". In the genre they separate entries instead.
        update.items = {{"ARTIST", u"Ar;tist"},
                        {"TITLE", u"Ti;tle"},
                        {"ALBUM", u"Al;bum"},
                        {"GENRE", u"Rock/Pop; Jazz"},
                        {"DATE", u"2001-05-04"},
                        {"TRACKNUMBER", u"7/12"},
                        {"BPM", u"128"},
                        {"COMMENT", u"one\r\ntwo;three\nfour"},
                        {"COMPOSER", u"Com;poser"},
                        {"COPYRIGHT", u"(c) Label"},
                        {"ISRC", u"USRC17607839"}};
        ASSERT_TRUE(write_media_tags(path, update));

        tag_trailer t;
        init_id3tag(t);
        // -1 means that tags were read. A file without usable tags gives 0.
        ASSERT_EQ(read_file_tags(path, t), -1);
        song_record s{};
        // Converting to a song record means the checks below cover both steps, from file to
        // trailer and from trailer to song. The track number is checked on the trailer itself.
        trailer_to_song_plain(t, s);
        EXPECT_EQ(read_field(s.artist), "Artist");
        EXPECT_EQ(read_field(s.title), "Title");
        EXPECT_EQ(read_field(s.album), "Album");
        // Slash and semicolon both separate genres, and the blank before "Jazz" is trimmed.
        EXPECT_EQ(read_field(s.genre1), "Rock");
        EXPECT_EQ(read_field(s.genre2), "Pop");
        EXPECT_EQ(read_field(s.genre3), "Jazz");
        EXPECT_EQ(s.year, 2001);
        EXPECT_EQ(t.tag_track, 7);
        EXPECT_EQ(s.bpm, 128);
        // The pair \r\n and the semicolon are removed without a blank in their place, which joins
        // the first three words. The single \n stays.
        EXPECT_EQ(read_field(s.comment), "onetwothree\nfour");
        EXPECT_EQ(read_field(s.composers), "Composer");
        EXPECT_EQ(read_field(s.label), "(c) Label");
        EXPECT_EQ(read_field(s.isrc), "USRC17607839");
    }
}

TEST_F(FileTagsTest, TheLastDateAndTheLabelOrderFollowTheFile) {
    VORNA_REQUIRE_FFMPEG();
    const std::string first = app() + "first.flac";
    // The order of the arguments matters. Each date replaces the one before, so 1999 gives way to
    // 2001, of which only the year is kept.
    test::make_tone(first, {"-metadata", "YEAR=1999", "-metadata", "DATE=2001-05-04", "-metadata",
                            "LABEL=Label", "-metadata", "COPYRIGHT=Copy"});
    tag_trailer t;
    init_id3tag(t);
    ASSERT_EQ(read_file_tags(first, t), -1);
    EXPECT_EQ(read_field(t.id3_year), "2001");
    EXPECT_EQ(read_field(t.tag_label), "Copy");  // COPY after LABEL replaces it

    const std::string second = app() + "second.flac";
    test::make_tone(second, {"-metadata", "COPYRIGHT=Copy", "-metadata", "PUBLISHER=Pub", "-metadata",
                             "DATE=2001", "-metadata", "YEAR=1999"});
    // Without a fresh trailer the label "Copy" of the first file would still be there, and the
    // label check would pass whatever the second file did.
    init_id3tag(t);
    ASSERT_EQ(read_file_tags(second, t), -1);
    EXPECT_EQ(read_field(t.tag_label), "Copy");  // a label tag never replaces one already set
    EXPECT_EQ(read_field(t.id3_year), "1999");
}

TEST_F(FileTagsTest, MappingEdgeCases) {
    struct Case {
        const char* name;
        std::vector<TagItem> items;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*check)(const tag_trailer&);
    };
    const Case cases[] = {
        {"Blues is skipped",
         {{"GENRE", u"Blues,Soul"}},
         [](const tag_trailer& t) {
             // A skipped genre leaves no gap: the next one moves up into the first field.
             EXPECT_EQ(read_field(t.tag_genre1), "Soul");
             EXPECT_EQ(read_field(t.tag_genre2), "");
         }},
        {"genres run over all GENRE tags",
         {{"GENRE", u"A"}, {"GENRE", u"B,C,D"}},
         [](const tag_trailer& t) {
             // The second tag continues at the field after the one the first tag filled. There are
             // four genres for three fields, so D is dropped.
             EXPECT_EQ(read_field(t.tag_genre1), "A");
             EXPECT_EQ(read_field(t.tag_genre2), "B");
             EXPECT_EQ(read_field(t.tag_genre3), "C");
         }},
        {"long genre cut to 10",
         {{"GENRE", u"Progressive Rock"}},
         [](const tag_trailer& t) { EXPECT_EQ(read_field(t.tag_genre1), "Progressiv"); }},
        {"fractional BPM", {{"BPM", u"128.5"}}, [](const tag_trailer& t) { EXPECT_EQ(t.tag_bpm, 128); }},
        {"track of a total",
         {{"TRACKNUMBER", u"7/12"}},
         [](const tag_trailer& t) { EXPECT_EQ(t.tag_track, 7); }},
        {"YEAR then DATE",
         {{"YEAR", u"1999"}, {"DATE", u"2001-05-04"}},
         [](const tag_trailer& t) { EXPECT_EQ(read_field(t.id3_year), "2001"); }},
        {"LABEL after COPY",
         {{"COPYRIGHT", u"C"}, {"LABEL", u"L"}},
         [](const tag_trailer& t) { EXPECT_EQ(read_field(t.tag_label), "C"); }},
        {"COPY after LABEL",
         {{"LABEL", u"L"}, {"COPYRIGHT", u"C"}},
         [](const tag_trailer& t) { EXPECT_EQ(read_field(t.tag_label), "C"); }},
        {"DESCRIPTION is a comment",
         {{"DESCRIPTION", u"d;e"}},
         [](const tag_trailer& t) { EXPECT_EQ(read_field(t.tag_comment), "de"); }},
        {"a compilation flag is no composer",
         {{"COMPILATION", u"1"}, {"COMPOSER", u"Bach"}},
         [](const tag_trailer& t) { EXPECT_EQ(read_field(t.tag_composer), "Bach"); }},
        {"unknown names are ignored",
         {{"MOOD", u"happy"}},
         [](const tag_trailer& t) { EXPECT_EQ(read_field(t.tag_comment), ""); }},
        {"long artist cut to 60",
         {{"ARTIST", std::u16string(70, u'x')}},
         [](const tag_trailer& t) { EXPECT_EQ(read_field(t.tag_artist), std::string(60, 'x')); }},
        {"characters outside the code page",
         {{"TITLE", u"Snow \u2603 \u00e9"}},
         [](const tag_trailer& t) { EXPECT_EQ(read_field(t.tag_title), "Snow ? \xE9"); }},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since the checks themselves sit in the table.
        SCOPED_TRACE(c.name);
        c.check(mapped(c.items));
    }
    // Must follow the loop: the snowman in the last title has no place in the code page, becomes
    // "?" and leaves this message in the log. The é fits and becomes the single byte E9.
    EXPECT_NE(test::read_text(debug_log_path()).find("Tag value not in the code page"), std::string::npos);
}

TEST_F(FileTagsTest, FilesWithoutTags) {
    VORNA_REQUIRE_FFMPEG();
    const std::string path = app() + "bare.mp3";
    // The options keep ffmpeg from adding anything of its own: no ID3v2 tag, no copied metadata
    // and no Xing header frame.
    test::make_tone(path,
                    {"-c:a", "libmp3lame", "-id3v2_version", "0", "-map_metadata", "-1", "-write_xing", "0"});
    tag_trailer t;
    init_id3tag(t);
    // A copy of the whole record, so the comparison shows that a file without tags changes no
    // field at all, not just the ones a test would think of.
    const tag_trailer before = t;
    EXPECT_EQ(read_file_tags(path, t), 0);
    EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);
    test::write_text(app() + "text.mp3", "not audio");
    // A file that is not audio and a file that does not exist give the same 0 as a file without
    // tags.
    EXPECT_EQ(read_file_tags(app() + "text.mp3", t), 0);
    EXPECT_EQ(read_file_tags(app() + "missing.mp3", t), 0);
}

TEST(ElementHelpersTest, TitleAndMetadataChoice) {
    playout_element e{};
    write_field(e.element_properties.log_title, "  On air  ");
    EXPECT_EQ(object_title_text(e), "On air");
    // With metadata_display at 0 the element follows the general setting passed as second
    // argument. The value 1 shows the metadata even when that setting is 0, and 2 hides it even
    // when it is 1.
    EXPECT_EQ(object_shows_file_metadata(e, 1), 1);
    EXPECT_EQ(object_shows_file_metadata(e, 0), 0);
    e.element_properties.metadata_display = 1;
    EXPECT_EQ(object_shows_file_metadata(e, 0), 1);
    e.element_properties.metadata_display = 2;
    EXPECT_EQ(object_shows_file_metadata(e, 1), 0);
    EXPECT_EQ(wide_string_to_text(u"Caf\u00e9"), "Caf\xE9");
    // A null pointer is accepted and gives an empty text.
    EXPECT_EQ(wide_string_to_text(nullptr), "");
}

}  // namespace
}  // namespace vorna
