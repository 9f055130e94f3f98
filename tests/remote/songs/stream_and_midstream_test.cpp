// Stream titles and ICY headers, midstream tags from side files and MP3 chapters, the podcast's side
// file, and the messages of the stream syncs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/core/log.h"
#include "platform/tags/media_files.h"
#include "platform/text/fixed_field.h"
#include "remote/songs/midstream_tags.h"
#include "remote/songs/songs_test_support.h"
#include "remote/songs/stream_tags.h"

namespace vorna {
namespace {

// Tests the reading of titles, station data and covers from stream metadata, and of timed tags
// from a text side file or MP3 chapters. The stream tests hand StreamMetadata to read_stream_tags
// with callbacks that record titles, delays and cover files. The midstream tests run leggitagtxt
// on a fake channel, then compare the entry table with the position syncs that channel was asked
// to set. This sink keeps posted messages, so the stream sync callbacks can be checked without a
// window.
struct RecordingSink : MessageSink {
    std::vector<AppMessage> messages;
    void post(AppMessage m) override { messages.push_back(std::move(m)); }
};

// Each callback given to read_stream_tags appends to a vector here, so a test can tell a title
// shown at once from one put off. The vectors are not cleared between calls within one test.
class StreamTagsTest : public test::SongsFixture {
protected:
    std::vector<url_entry> urls = std::vector<url_entry>(256);
    std::vector<std::string> shown;
    std::vector<std::pair<double, std::string>> scheduled;
    std::vector<std::string> covers;
    // The lambdas hold this, so the returned actions must not outlive the fixture. schedule_title
    // answers true, meaning the title was taken, and the reader then does not show it as well.
    StreamTagActions actions() {
        StreamTagActions a;
        a.show_title = [this](std::uint32_t, const std::string& t) { shown.push_back(t); };
        a.schedule_title = [this](std::uint32_t, double d, const std::string& t) {
            scheduled.emplace_back(d, t);
            return true;
        };
        a.show_cover = [this](std::uint32_t, const std::string& f) { covers.push_back(f); };
        return a;
    }
    void SetUp() override {
        SongsFixture::SetUp();
        // Covers are written to Temp, so the folder must exist before a test passes a picture.
        std::filesystem::create_directories(app() + "Temp");
        // Text 118 is the name of an entry nobody has renamed. The header test starts from it,
        // since a station's own name replaces only this default.
        state.config.texts.set(118, "New stream");
    }
};

TEST_F(StreamTagsTest, TitlesAndTheirTiming) {
    StreamMetadata meta;
    meta.loaded = true;
    // Tag names are matched whatever their case, and the album takes no part in the title.
    meta.tags = {{"artist", u"A"}, {"Title", u"B"}, {"album", u"ignored"}};
    // An Opus stream's title is shown straight away, with nothing scheduled.
    meta.channel_type = kChannelTypeOpus;
    auto r = read_stream_tags(7, 1, meta, urls, state.config.texts, actions());
    EXPECT_EQ(r.title, "A - B");
    EXPECT_EQ(shown, std::vector<std::string>{"A - B"});
    EXPECT_TRUE(scheduled.empty());

    // Here artist and title come in one string; only the text between the quotes after
    // StreamTitle= is used.
    meta.tags = {{"streamtitle", u"StreamTitle='X - Y';StreamUrl='';"}};
    meta.channel_type = 0x10005;
    // The delay is the play time of the buffered bytes: 40000 * 8 / 128000 = 2.5 s. Results that
    // are too short (1000 bytes, 0.0625 s) or too long (900000 bytes, 56.25 s) become 0.2 s, and
    // so does a bit rate of 0, which cannot be divided by.
    struct Case {
        double buffered, kbps, delay;
    } cases[] = {{40000, 128, 2.5}, {1000, 128, 0.2}, {900000, 128, 0.2}, {5000, 0, 0.2}};
    for (const Case& c : cases) {
        scheduled.clear();
        meta.buffered_bytes = c.buffered;
        meta.bitrate_kbps = c.kbps;
        r = read_stream_tags(7, 1, meta, urls, state.config.texts, actions());
        ASSERT_EQ(scheduled.size(), 1u);
        EXPECT_DOUBLE_EQ(scheduled[0].first, c.delay) << c.buffered << " " << c.kbps;
        EXPECT_EQ(scheduled[0].second, "X - Y");
    }
    // Still the single title from the Opus case; none of the scheduled ones was shown too.
    EXPECT_EQ(shown.size(), 1u);

    // Without loaded metadata the title is empty and the log names the stream by the first
    // argument, 9.
    meta.loaded = false;
    r = read_stream_tags(9, 1, meta, urls, state.config.texts, actions());
    EXPECT_TRUE(r.title.empty());
    EXPECT_NE(test::read_text(debug_log_path()).find("Error: Unable to read metadata from 9"),
              std::string::npos);
}

TEST_F(StreamTagsTest, IcyHeadersFillTheUrlEntry) {
    write_field(urls[3].name, "New stream");
    StreamMetadata meta;
    meta.loaded = true;
    // A header splits at its first colon only, as the address value contains another one. The
    // blank after "icy-name:" is dropped.
    meta.tags = {{"http tag", u"icy-br:128"},
                 {"http tag", u"icy-name: Radio One"},
                 {"http tag", u"icy-genre:Pop"},
                 {"http tag", u"icy-description:The best"},
                 {"http tag", u"icy-url:http://radio.example"},
                 {"http tag", u"content-type: audio/mpeg"}};
    read_stream_tags(1, 3, meta, urls, state.config.texts, actions());
    EXPECT_EQ(urls[3].bitrate, 128);
    EXPECT_EQ(read_field(urls[3].name), "Radio One");
    EXPECT_EQ(read_field(urls[3].genre), "Pop");
    EXPECT_EQ(read_field(urls[3].info_texts[1]), "The best");
    EXPECT_EQ(read_field(urls[3].info_texts[4]), "http://radio.example");
    // A name the operator gave stays; an index outside the table changes nothing.
    write_field(urls[3].name, "Mine");
    read_stream_tags(1, 3, meta, urls, state.config.texts, actions());
    EXPECT_EQ(read_field(urls[3].name), "Mine");
    // Index 999 lies beyond the 256 entries, so the headers have nowhere to go and must not be
    // written.
    read_stream_tags(1, 999, meta, urls, state.config.texts, actions());
    // A bit rate out of range is refused (logged) and the entry keeps its own.
    meta.tags = {{"http tag", u"icy-br:9e99"}};
    read_stream_tags(1, 3, meta, urls, state.config.texts, actions());
    EXPECT_EQ(urls[3].bitrate, 128);
    EXPECT_TRUE(test::log_mentions("Stream tag refused, icy-br out of range: 9e99"));
}

TEST_F(StreamTagsTest, CoverShownOnlyWhenLargeEnough) {
    StreamMetadata meta;
    meta.loaded = true;
    meta.tags = {{"title", u"T"}};
    meta.channel_type = kChannelTypeOggFlac;
    TagPicture small;
    // 1024 bytes is still too small to count as a cover, while 5000 is enough. A refused picture
    // never reaches show_cover.
    small.data.assign(1024, 1);
    meta.pictures = {small};
    auto r = read_stream_tags(1, 0, meta, urls, state.config.texts, actions());
    EXPECT_TRUE(covers.empty());
    meta.pictures[0].data.assign(5000, 2);
    r = read_stream_tags(1, 0, meta, urls, state.config.texts, actions());
    ASSERT_EQ(covers.size(), 1u);
    // Only the start of the path is compared, because the rest of the name is not fixed.
    EXPECT_EQ(covers[0].rfind(app() + "Temp/URLCover", 0), 0u);
    EXPECT_EQ(test::read_bytes(covers[0]), meta.pictures[0].data);
}

TEST_F(StreamTagsTest, TempKeepsTheNewestStreamCoverOnly) {
    // The stream covers in Temp and the other files there.
    auto temp_files = [this] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(app() + "Temp"))
            names.push_back(e.path().filename().string());
        // Directory iteration has no set order, so names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    };
    // This name starts like a stream cover's but must survive, so clearing old covers by the
    // prefix alone would fail here.
    test::write_bytes(app() + "Temp/URLCover.jpg", std::vector<std::uint8_t>{1});
    test::write_bytes(app() + "Temp/speech.mp3", std::vector<std::uint8_t>{2});
    StreamMetadata meta;
    meta.loaded = true;
    meta.tags = {{"title", u"T"}};
    meta.channel_type = kChannelTypeOggFlac;
    TagPicture picture;
    // Each round comes a second later with other bytes, so the content of the remaining file tells
    // which picture was kept.
    for (int n = 1; n <= 3; ++n) {
        clock.advance_ms(1000);
        picture.data.assign(5000, static_cast<std::uint8_t>(n));
        meta.pictures = {picture};
        read_stream_tags(1, 0, meta, urls, state.config.texts, actions());
    }
    ASSERT_EQ(covers.size(), 3u);
    const std::string newest = std::filesystem::path(covers.back()).filename().string();
    // Capitals sort before small letters, which puts both cover names ahead of speech.mp3.
    EXPECT_EQ(temp_files(), (std::vector<std::string>{"URLCover.jpg", newest, "speech.mp3"}));
    EXPECT_EQ(test::read_bytes(covers.back()), picture.data);
    // A picture too small to be shown is not kept, and the cover on show stays.
    clock.advance_ms(1000);
    meta.pictures[0].data.assign(100, 9);
    read_stream_tags(1, 0, meta, urls, state.config.texts, actions());
    EXPECT_EQ(covers.size(), 3u);
    EXPECT_EQ(temp_files(), (std::vector<std::string>{"URLCover.jpg", newest, "speech.mp3"}));
}

TEST_F(StreamTagsTest, SyncsPostToTheMainWindow) {
    RecordingSink sink;
    // The sink is a local object set in a global place; it is taken out again below, or later
    // posts would go through a dangling pointer.
    set_message_sink(&sink);
    // The second argument comes out as wparam and the fourth as lparam; the title sync carries its
    // string in the message text instead.
    stream_meta_sync(1, 42, 0, 5);
    stream_title_sync(2, 42, 0, "Now playing");
    set_message_sink(nullptr);
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].number, WM_APP + 128);
    EXPECT_EQ(sink.messages[0].wparam, 42);
    EXPECT_EQ(sink.messages[0].lparam, 5);
    EXPECT_EQ(sink.messages[1].number, WM_APP + 66);
    EXPECT_EQ(sink.messages[1].text, "Now playing");
}

// A playing channel whose file, type and position the test sets by hand. Removing a sync only
// notes its id and leaves it in the map, so a test can still look up what was set earlier.
class FakeChannel : public MidstreamChannel {
public:
    std::string file;
    std::int32_t type = 0;
    double position = 0;
    // Maps a sync id to its time in seconds and the index of the table entry it belongs to.
    std::map<std::uint32_t, std::pair<double, std::int32_t>> syncs;
    std::vector<std::uint32_t> removed;
    bool info(std::string& f, std::int32_t& t) override {
        f = file, t = type;
        return true;
    }
    double position_seconds() override { return position; }
    std::uint32_t set_position_sync(double s, std::int32_t entry) override {
        syncs[next] = {s, entry};
        return next++;
    }
    void remove_sync(std::uint32_t sync) override { removed.push_back(sync); }

private:
    // Ids are not reused, so syncs from a second read never overwrite those from the first.
    std::uint32_t next = 100;
};

class MidstreamTest : public test::SongsFixture {
protected:
    FakeChannel channel;
    std::vector<midstream_entry> table = std::vector<midstream_entry>(kMidstreamEntries);
    // The span has a fixed extent, so the vector must hold exactly kMidstreamEntries elements;
    // building it from any other size is undefined behaviour.
    std::span<midstream_entry, kMidstreamEntries> entries() {
        return std::span<midstream_entry, kMidstreamEntries>(table.data(), kMidstreamEntries);
    }
    void SetUp() override {
        SongsFixture::SetUp();
        std::filesystem::create_directories(app() + "Download/MidStreamTag");
        // The side file is found by the song's base name: "My Song.mp3" here goes with "My
        // Song.txt" in MidStreamTag.
        channel.file = app() + "Download/Songs/My Song.mp3";
    }
    void side_file(const std::string& text) {
        test::write_text(app() + "Download/MidStreamTag/My Song.txt", text);
    }
};

TEST_F(MidstreamTest, SideFileEntriesAndTheirSyncs) {
    // Lines are position, kind, text. The kind 0 line and the blank one use up no table entry, so
    // five lines give three entries. The UTF-8 text is stored with one byte per character, C3 A9
    // becoming E9.
    side_file(
        "9.50,1,\"Caf\xC3\xA9, "
        "first\"\r\n7.00,0,\"skipped\"\r\n\r\n7.00,12,\"second\"\r\n3.25,2,\"third\"\r\n");
    // At 10 s the 9.50 entry is 0.5 s late, so its sync moves to 10 + 2 = 12. The 7.00 entry is 3
    // s late, too far to be moved, and keeps 7.0. The table itself still says 9.5.
    channel.position = 10;
    leggitagtxt(1, channel, entries());
    EXPECT_EQ(table[0].kind, 1);
    EXPECT_FLOAT_EQ(table[0].position, 9.5f);
    EXPECT_EQ(read_field(table[0].text, sizeof table[0].text), "Caf\xE9, first");
    EXPECT_EQ(channel.syncs[static_cast<std::uint32_t>(table[0].sync)].first,
              12.0);  // 0..2 s behind: at P + 2
    EXPECT_EQ(table[1].kind, 12);
    EXPECT_EQ(channel.syncs[static_cast<std::uint32_t>(table[1].sync)].first, 7.0);
    EXPECT_EQ(channel.syncs[static_cast<std::uint32_t>(table[2].sync)].second, 2);
    EXPECT_EQ(table[3].kind, 0);
    // The log gives the moved time, 12 s, and not the 9.5 s of the file.
    EXPECT_NE(test::read_text(debug_log_path()).find("0 - 00:00:12 - 1 - Caf\xE9, first"), std::string::npos);

    // The pre-listen table never moves a sync and removes the old ones first.
    const auto old0 = static_cast<std::uint32_t>(table[0].sync);
    leggitagtxt(0, channel, entries());
    EXPECT_EQ(channel.removed.front(), old0);
    EXPECT_EQ(channel.syncs[static_cast<std::uint32_t>(table[0].sync)].first, 9.5);
}

TEST_F(MidstreamTest, AnEntryWithANumberOutOfRangeIsRefused) {
    // Both numbers parse but do not fit their fields. Refused lines leave no gap, so the third
    // line lands in entry 0.
    side_file("1.00,9e99,\"kind\"\r\n1e300,1,\"position\"\r\n4.00,3,\"kept\"\r\n");
    leggitagtxt(0, channel, entries());
    EXPECT_EQ(table[0].kind, 3);
    EXPECT_EQ(read_field(table[0].text, sizeof table[0].text), "kept");
    EXPECT_EQ(table[1].kind, 0);
    EXPECT_TRUE(test::log_mentions("Midstream tag refused, out of range: 1.00;9e99"));
    EXPECT_TRUE(test::log_mentions("Midstream tag refused, out of range: 1e300;1"));
}

TEST_F(MidstreamTest, TheTextAfterTheSecondCommaIsKeptWholeAndTheNextLinesStayInStep) {
    // An unquoted text with commas takes the rest of its line; "." is the decimal point whatever the
    // machine's language.
    side_file("2.5,3,Hello, world, again\r\n4.75,2,\"quoted, too\"\r\n6,13,\r\n");
    leggitagtxt(0, channel, entries());
    EXPECT_FLOAT_EQ(table[0].position, 2.5f);
    EXPECT_EQ(table[0].kind, 3);
    EXPECT_EQ(read_field(table[0].text, sizeof table[0].text), "Hello, world, again");
    EXPECT_FLOAT_EQ(table[1].position, 4.75f);
    EXPECT_EQ(table[1].kind, 2);
    EXPECT_EQ(read_field(table[1].text, sizeof table[1].text), "quoted, too");
    EXPECT_FLOAT_EQ(table[2].position, 6.0f);
    EXPECT_EQ(table[2].kind, 13);
    // An empty text does not drop the line; position and kind are kept and a sync is set.
    EXPECT_EQ(read_field(table[2].text, sizeof table[2].text), "");
    EXPECT_EQ(channel.syncs.size(), 3u);
}

TEST_F(MidstreamTest, AtMost101Entries) {
    std::string text;
    // 150 lines for 101 entries: t0 to t100 fit. The sync count matters as well, since a sync for
    // a line beyond the table would point at no entry.
    for (int i = 0; i < 150; ++i) text += std::to_string(i) + ".00,1,\"t" + std::to_string(i) + "\"\r\n";
    side_file(text);
    leggitagtxt(0, channel, entries());
    EXPECT_EQ(table[100].kind, 1);
    EXPECT_EQ(read_field(table[100].text, sizeof table[100].text), "t100");
    EXPECT_EQ(channel.syncs.size(), 101u);
}

TEST_F(MidstreamTest, ChaptersOfAnMp3WhenThereIsNoSideFile) {
    VORNA_REQUIRE_FFMPEG();
    std::filesystem::create_directories(app() + "Download/Songs");
    // Three seconds of tone leave room for the last chapter, which ends at 3000 ms.
    test::make_tone(channel.file, {"-c:a", "libmp3lame"}, 3.0);
    MediaTagUpdate update;
    // Chapter times are in milliseconds and only the start is used: 500 gives position 0.5. The
    // third chapter takes entry 1 because the untitled one is passed over.
    update.chapters = std::vector<TagChapter>{
        {"c1", 500, 1000, u"Voice"}, {"c2", 1000, 2000, u""}, {"c3", 2500, 3000, u"Bed \u00e8"}};
    ASSERT_TRUE(write_media_tags(channel.file, update));
    // Chapters are looked for on this channel type, and only after no side file was found.
    channel.type = kChannelTypeMp3;
    leggitagtxt(0, channel, entries());
    EXPECT_EQ(read_field(table[0].text, sizeof table[0].text), "Voice");
    EXPECT_FLOAT_EQ(table[0].position, 0.5f);
    EXPECT_EQ(read_field(table[1].text, sizeof table[1].text), "Bed \xE8");  // empty titles are skipped
    EXPECT_FLOAT_EQ(table[1].position, 2.5f);
    EXPECT_EQ(table[2].kind, 0);

    side_file("1.00,3,\"from the side file\"\r\n");  // a side file wins over the chapters
    leggitagtxt(0, channel, entries());
    EXPECT_EQ(table[0].kind, 3);
    // Entry 1 held a chapter before this read, so the table must be emptied before it is filled
    // again.
    EXPECT_EQ(table[1].kind, 0);
}

TEST_F(MidstreamTest, PodcastSideFile) {
    const std::string out = app() + "podcast.mp3";
    scrivi_tagtxt(out, "First \xE9", 12.4);
    scrivi_tagtxt(out, "Second", 75.6);
    scrivi_tagtxt(out, "Never", -1);
    scrivi_tagtxt("", "Nothing", 5);
    // Seconds are rounded to whole numbers, 12.4 to 12 and 75.6 to 76, and each call appends a
    // line with kind 1. A negative time or an empty path writes nothing. The E9 byte stays as it
    // is and is not turned into UTF-8.
    EXPECT_EQ(test::read_text(app() + "podcast.txt"), "12,1,\"First \xE9\"\r\n76,1,\"Second\"\r\n");
}

}  // namespace
}  // namespace vorna
