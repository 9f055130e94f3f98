// Writing and reading standard tags, pictures and chapters on real files made by ffmpeg.
#include "platform/tags/media_tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/tags/media_files.h"
#include "support/test_support.h"

namespace vorna {
namespace {

// Collects the values in item order, since a name may occur more than once, as GENRE does below.
// The name must match exactly, and a missing one gives an empty list.
std::vector<std::u16string> values_of(const MediaTags& tags, const std::string& name) {
    std::vector<std::u16string> out;
    for (const TagItem& i : tags.items())
        if (i.name == name) out.push_back(i.value);
    return out;
}

// Index of the first item with this name, or -1 when there is none. The type is signed so that -1
// sorts before every real position.
std::ptrdiff_t position_of(const MediaTags& tags, const std::string& name) {
    const auto& items = tags.items();
    const auto it =
        std::find_if(items.begin(), items.end(), [&](const TagItem& i) { return i.name == name; });
    return it == items.end() ? -1 : it - items.begin();
}

// Not a decodable image, only the two bytes that start a JPEG followed by a repeating pattern
// (data[2] is 2 * 7 + 3 = 17), in which lost or shifted bytes show up. The size must be at least 2
// because the first two bytes are overwritten.
TagPicture jpeg_picture(std::size_t size) {
    TagPicture p;
    p.mime_type = "image/jpeg";
    p.picture_type = 3;
    p.data.resize(size);
    for (std::size_t i = 0; i < size; ++i) p.data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    p.data[0] = 0xFF, p.data[1] = 0xD8;
    return p;
}

class MediaTagsTest : public ::testing::Test {
protected:
    test::TempFolder folder{"media_tags"};
    // A skip raised in SetUp keeps the test body from running, so without ffmpeg the tests count
    // as skipped, not failed.
    void SetUp() override { VORNA_REQUIRE_FFMPEG(); }
};

// ffmpeg picks the container from the extension of the file name, and the options pick the codec.
// The format is what the reader must then report; .ogg and .opus share a container and differ by
// codec.
struct FormatCase {
    const char* file;
    std::vector<std::string> encode;
    TagFileFormat format;
};

TEST_F(MediaTagsTest, TagsAndCoversRoundTripInEveryFormat) {
    const FormatCase cases[] = {
        {"a.mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}, TagFileFormat::mpeg},
        {"a.flac", {"-c:a", "flac"}, TagFileFormat::flac},
        {"a.ogg", {"-c:a", "libvorbis"}, TagFileFormat::ogg_vorbis},
        {"a.opus", {"-c:a", "libopus"}, TagFileFormat::ogg_opus},
        {"a.m4a", {"-c:a", "aac", "-b:a", "64k"}, TagFileFormat::mp4},
    };
    MediaTagUpdate update;
    // The snowman does not fit in Latin-1, so the title needs a Unicode encoding in the file. The
    // two GENRE items must come back as two values in this order, and the CR LF in the comment
    // must not be normalised.
    update.items = {{"TITLE", u"Caf\u00e9 \u2603"},
                    {"ARTIST", u"The Band"},
                    {"ALBUM", u"Best"},
                    {"GENRE", u"Rock"},
                    {"GENRE", u"Pop"},
                    {"COMMENT", u"line 1\r\nline 2"},
                    {"DATE", u"1999"},
                    {"COMPOSER", u"Smith"}};
    update.pictures = std::vector<TagPicture>{jpeg_picture(3000)};
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder.file(c.file);
        test::make_tone(path, c.encode);
        std::string error;
        ASSERT_TRUE(write_media_tags(path, update, &error)) << error;

        // A new object reads the file from disk, so the values compared below cannot be left over
        // from the update.
        MediaTags tags;
        ASSERT_TRUE(tags.load(path));
        EXPECT_EQ(tags.format(), c.format);
        EXPECT_EQ(values_of(tags, "TITLE"), std::vector<std::u16string>{u"Caf\u00e9 \u2603"});
        EXPECT_EQ(values_of(tags, "ARTIST"), std::vector<std::u16string>{u"The Band"});
        EXPECT_EQ(values_of(tags, "GENRE"), (std::vector<std::u16string>{u"Rock", u"Pop"}));
        EXPECT_EQ(values_of(tags, "COMMENT"), std::vector<std::u16string>{u"line 1\r\nline 2"});
        EXPECT_EQ(values_of(tags, "DATE"), std::vector<std::u16string>{u"1999"});
        EXPECT_EQ(values_of(tags, "COMPOSER"), std::vector<std::u16string>{u"Smith"});
        ASSERT_EQ(tags.pictures().size(), 1u);
        EXPECT_EQ(tags.pictures()[0].data, update.pictures->front().data);
        EXPECT_EQ(tags.pictures()[0].mime_type, "image/jpeg");
        // Tags and cover change the layout of the file, so this makes sure that the audio can
        // still be decoded to its end.
        EXPECT_TRUE(test::ffmpeg_decodes(path));

        ASSERT_TRUE(tags.save_picture(0, folder.file("cover.jpg")));
        EXPECT_EQ(test::read_bytes(folder.file("cover.jpg")), update.pictures->front().data);
        // The file holds one picture, so index 1 is just past the end and must be refused.
        EXPECT_FALSE(tags.save_picture(1, folder.file("none.jpg")));
    }
}

TEST_F(MediaTagsTest, XiphCommentsKeepTheOrderOfTheFile) {
    for (const char* name : {"order.flac", "order.ogg"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.file(name);
        test::make_tone(path, {"-metadata", "YEAR=1999", "-metadata", "DATE=2001-05-04", "-metadata",
                               "LABEL=L1", "-metadata", "COPYRIGHT=C1"});
        MediaTags tags;
        ASSERT_TRUE(tags.load(path));
        const auto year = position_of(tags, "YEAR");
        const auto date = position_of(tags, "DATE");
        const auto label = position_of(tags, "LABEL");
        const auto copyright = position_of(tags, "COPYRIGHT");
        // Only YEAR needs its own check for being present. Each later position must be greater
        // than the one before, so a missing name, at -1, fails its comparison.
        ASSERT_GE(year, 0);
        EXPECT_LT(year, date);
        EXPECT_LT(date, label);
        EXPECT_LT(label, copyright);
    }
}

TEST_F(MediaTagsTest, ChaptersRoundTripWithTheirTableOfContents) {
    const std::string path = folder.file("chapters.mp3");
    // Three seconds of sound, so that the second chapter, which ends at 3000 ms, lies within the
    // audio.
    test::make_tone(path, {"-c:a", "libmp3lame"}, 3.0);
    MediaTagUpdate update;
    // The gap from 1000 to 1500 ms is on purpose: a start time derived from the end of the
    // previous chapter would read 1000.
    update.chapters =
        std::vector<TagChapter>{{"ch0", 0, 1000, u"Intro"}, {"ch1", 1500, 3000, u"Talk \u00e8"}};
    ASSERT_TRUE(write_media_tags(path, update));
    MediaTags tags;
    ASSERT_TRUE(tags.load(path));
    // The update names chapters only, so the writer itself must have added the table of contents,
    // with the chapter ids in their order.
    ASSERT_EQ(tags.tables_of_contents().size(), 1u);
    const TagTableOfContents& toc = tags.tables_of_contents()[0];
    EXPECT_TRUE(toc.top_level);
    EXPECT_EQ(toc.child_ids, (std::vector<std::string>{"ch0", "ch1"}));
    const TagChapter* second = tags.find_chapter("ch1");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->start_ms, 1500u);
    EXPECT_EQ(second->end_ms, 3000u);
    EXPECT_EQ(second->title, u"Talk \u00e8");
    EXPECT_EQ(tags.find_chapter("ch9"), nullptr);
    EXPECT_TRUE(test::ffmpeg_decodes(path));

    const std::string flac = folder.file("no-chapters.flac");
    test::make_tone(flac, {"-c:a", "flac"});
    std::string error;
    // The same update is refused for FLAC as a whole instead of losing its chapters silently, and
    // the error names the tag type that chapters need.
    EXPECT_FALSE(write_media_tags(flac, update, &error));
    EXPECT_NE(error.find("ID3v2"), std::string::npos);
}

TEST_F(MediaTagsTest, WritingKeepsWhatLiesBehindTheAudio) {
    // The program's trailer (879 bytes: "TAG" block + ID3v1) and a bare ID3v1 tag stay byte for byte.
    std::string trailer(879, '\0');
    // Lowercase filler cannot contain "TAG" by chance, so the two markers set below are the only
    // ones. The second, at 751, leaves 879 - 751 = 128 bytes, the size of an ID3v1 tag.
    for (std::size_t i = 0; i < trailer.size(); ++i) trailer[i] = static_cast<char>('a' + i % 26);
    trailer.replace(0, 3, "TAG");
    trailer.replace(751, 3, "TAG");
    const std::string id3v1 = trailer.substr(751);
    for (const std::string& tail : {trailer, id3v1}) {
        const std::string path = folder.file("tail.mp3");
        // Without an ID3v2 tag and a Xing header the file starts with bare audio, so the tag
        // written later has to be inserted and everything behind it moves.
        test::make_tone(path, {"-c:a", "libmp3lame", "-id3v2_version", "0", "-write_xing", "0"});
        auto bytes = test::read_bytes(path);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        test::write_bytes(path, bytes);

        MediaTagUpdate update;
        update.items = {{"TITLE", u"A title that makes the ID3v2 tag grow"}};
        ASSERT_TRUE(write_media_tags(path, update));
        const auto after = test::read_bytes(path);
        // Growth proves that the data was shifted, which makes the comparison of the last bytes
        // meaningful. It also makes sure that the file is longer than the tail before the iterator
        // steps back.
        ASSERT_GT(after.size(), bytes.size());
        EXPECT_EQ(std::string(after.end() - static_cast<std::ptrdiff_t>(tail.size()), after.end()), tail);
        MediaTags tags;
        ASSERT_TRUE(tags.load(path));
        EXPECT_EQ(values_of(tags, "TITLE"),
                  std::vector<std::u16string>{u"A title that makes the ID3v2 tag grow"});
    }
}

TEST_F(MediaTagsTest, FailedWriteLeavesTheFileAlone) {
    const std::string text = folder.file("notes.txt");
    test::write_text(text, "not a media file");
    std::string error;
    EXPECT_FALSE(write_media_tags(text, MediaTagUpdate{{{"TITLE", u"x"}}}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(test::read_text(text), "not a media file");
    // A missing file must fail without being created; the count below would find it.
    EXPECT_FALSE(write_media_tags(folder.file("missing.mp3"), MediaTagUpdate{}, &error));
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        files += entry.is_regular_file();
    // Only notes.txt may remain.
    EXPECT_EQ(files, 1u);  // no temporary copy left behind

    MediaTags tags;
    EXPECT_FALSE(tags.load(text));
    EXPECT_FALSE(tags.loaded());
}

TEST(VorbisCommentTest, ParsesFieldsAndRejectsBrokenBlocks) {
    std::string block;
    auto u32 = [&](std::uint32_t v) {
        // Lengths are stored low byte first, so 3 becomes 03 00 00 00.
        for (int i = 0; i < 4; ++i) block += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    u32(3);
    block += "lib";
    // The count covers all three fields, including the one without an equals sign. That one is
    // skipped, not treated as damage, so two fields come back.
    u32(3);
    for (std::string f : {"title=A", "Artist=B=C", "noequals"}) {
        u32(static_cast<std::uint32_t>(f.size()));
        block += f;
    }
    const auto fields = parse_vorbis_comment(block);
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 2u);
    EXPECT_EQ((*fields)[0], (std::pair<std::string, std::string>{"TITLE", "A"}));
    // Names are turned to upper case, and only the first equals sign separates, so the value keeps
    // its own.
    EXPECT_EQ((*fields)[1], (std::pair<std::string, std::string>{"ARTIST", "B=C"}));
    // The last field announces 8 bytes and 6 are left. The whole block is rejected, including the
    // fields that were read correctly.
    EXPECT_FALSE(parse_vorbis_comment(block.substr(0, block.size() - 2)));
    // Four bytes that announce a vendor text of 2147483647 bytes with nothing behind them. The
    // length has to be checked against what is left before it is used.
    EXPECT_FALSE(parse_vorbis_comment("\xFF\xFF\xFF\x7F"));
}

}  // namespace
}  // namespace vorna
