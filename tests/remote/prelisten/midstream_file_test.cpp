// The midstream side file: its lines, what goes to the studio, and the round trip through the reader.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/text/fixed_field.h"
#include "remote/prelisten/midstream_file.h"
#include "remote/settings/message_window.h"
#include "remote/songs/midstream_tags.h"
#include "remote/studiolink/studio_file_offers.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

class SyncChannel : public MidstreamChannel {
public:
    std::string file;
    std::map<std::int32_t, double> sync_at;  // entry -> seconds
    bool info(std::string& f, std::int32_t& t) override {
        f = file, t = 0;
        return true;
    }
    double position_seconds() override { return 0; }
    // The handle is 1000 plus the entry, so it is non-zero and differs for each entry. A second
    // sync for the same entry overwrites the first, so sync_at.size() counts entries, not calls.
    std::uint32_t set_position_sync(double s, std::int32_t entry) override {
        sync_at[entry] = s;
        return static_cast<std::uint32_t>(1000 + entry);
    }
    void remove_sync(std::uint32_t) override {}
};

// The studio link as the side file reaches it, noting what it is offered and asked to delete, and the
// message window, noting what it shows.
struct Sent final : StudioFileOffers, MessagePresenter {
    // An offer is kept with the path it was given and a delete request with the name it was given.
    // The tests compare the first with side() and the second with the bare "Song One.txt".
    std::vector<std::pair<std::string, int>> offered;
    std::vector<std::pair<std::string, int>> deleted;
    std::vector<std::string> messages;
    void upload_list_add(const std::string&, int) override {}
    void upload_list_remove(const std::string&) override {}
    void offer_file(const std::string& p, int k) override { offered.emplace_back(p, k); }
    void request_media_delete(const std::string& f, int k, int) override { deleted.emplace_back(f, k); }
    void present(const ShownMessage& m) override { messages.push_back(m.label); }
};

class MidstreamFileTest : public ::testing::Test {
protected:
    // The previous folder is read before it is replaced, so that TearDown can put it back. The
    // process id keeps two runs at the same time apart, and the first remove_all clears what an
    // aborted run with the same id left behind.
    void SetUp() override {
        previous_ = app_folder();
        root_ = fs::temp_directory_path() / ("vorna_midstream_file_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        set_app_folder(root_.string() + "/");
        // Value-initialised entries have kind 0, which means unused. The vector must keep exactly
        // kMidstreamEntries elements, because table() wraps it in a span of that fixed size.
        table_.assign(kMidstreamEntries, midstream_entry{});
        set_message_presenter(&sent_);
    }
    void TearDown() override {
        // The presenter is taken out first: sent_ is a member of the fixture, and the registered
        // pointer must not outlive it.
        remove_message_presenter(&sent_);
        set_app_folder(previous_);
        fs::remove_all(root_);
    }
    void put(std::size_t i, std::int32_t kind, float at, const std::string& text) {
        table_[i].kind = kind;
        table_[i].position = at;
        write_field(table_[i].text, sizeof table_[i].text, text);
    }
    std::span<const midstream_entry, kMidstreamEntries> table() const {
        return std::span<const midstream_entry, kMidstreamEntries>(table_.data(), kMidstreamEntries);
    }
    bool save() { return save_midstream_tags(table(), "Song One.mp3", sent_, "Cannot write"); }
    std::string side() const { return midstream_side_file("Song One.mp3"); }
    static std::string read(const std::string& p) {
        // Binary mode keeps each "\r\n" as written, so contents compare byte for byte. A file that
        // is not there also reads as "", which is why a test of an empty file must check that it
        // exists as well.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root_;
    std::string previous_;
    std::vector<midstream_entry> table_;
    Sent sent_;
};

// Digits past the second are cut, not rounded: 125.999 gives "125.99" and not "126.00". A value
// that cuts to zero loses its minus sign, so -0.001 gives "0.00".
TEST(MidstreamPosition, HundredthsAreTruncatedToTwoDigits) {
    // The digits are those of the decimal the float stands for: 2.3 is just below 2.3 in binary and
    // still reads "2.30".
    const std::pair<float, const char*> cases[] = {
        {83.5f, "83.50"}, {125.999f, "125.99"}, {0.0f, "0.00"},   {7.05f, "7.05"}, {3600.1f, "3600.10"},
        {2.3f, "2.30"},   {2.29f, "2.29"},      {0.29f, "0.29"},  {4.35f, "4.35"}, {1.15f, "1.15"},
        {-2.3f, "-2.30"}, {-0.001f, "0.00"},    {12.0f, "12.00"}, {0.999f, "0.99"}};
    for (const auto& [at, text] : cases) EXPECT_EQ(midstream_position_text(at), text) << at;
}

TEST_F(MidstreamFileTest, LinesInTableOrderWithTheTextRulesOfEachKind) {
    put(0, 13, 0.0f, "");  // no text needed: an empty quoted text
    put(1, 2, 10.0f, "");  // text needed and empty: left out, still in use
    put(3, 1, 83.5f, "|Title|Artist|");
    put(100, 8, 125.999f, "caf\xE9");  // ANSI é written as UTF-8
    ASSERT_TRUE(save());
    // Three lines for four tags in use: entry 1 has a kind that needs text and has none. Unused
    // entries between them, such as entry 2, leave no gap. Each line ends in "\r\n", the last one
    // too.
    EXPECT_EQ(read(side()), "0.00,13,\"\"\r\n83.50,1,\"|Title|Artist|\"\r\n125.99,8,\"caf\xC3\xA9\"\r\n");
    ASSERT_EQ(sent_.offered.size(), 1u);
    EXPECT_EQ(sent_.offered[0].first, side());
    EXPECT_EQ(sent_.offered[0].second, 17);
    EXPECT_TRUE(sent_.deleted.empty());
}

// The tag yields no line but still counts as in use, so the save writes and offers a file of zero
// bytes instead of taking the delete path that the next test covers.
TEST_F(MidstreamFileTest, OnlyAnEmptyTagNeedingTextWritesAnEmptyFileAndOffersIt) {
    put(5, 2, 4.0f, "");
    ASSERT_TRUE(save());
    EXPECT_TRUE(fs::exists(side()));
    EXPECT_EQ(read(side()), "");
    EXPECT_EQ(sent_.offered.size(), 1u);
}

TEST_F(MidstreamFileTest, NoTagInUseDeletesTheFileHereAndAtTheStudio) {
    put(0, 4, 1.0f, "");
    ASSERT_TRUE(save());
    ASSERT_TRUE(fs::exists(side()));
    // Resetting the entry to kind 0 leaves no tag in use, so the second save removes what the
    // first one wrote. The single delete request therefore comes from the second save.
    table_[0] = midstream_entry{};
    ASSERT_TRUE(save());
    EXPECT_FALSE(fs::exists(side()));
    ASSERT_EQ(sent_.deleted.size(), 1u);
    EXPECT_EQ(sent_.deleted[0].first, "Song One.txt");
    EXPECT_EQ(sent_.deleted[0].second, 17);
}

TEST_F(MidstreamFileTest, AFailedWriteKeepsTheOldFileAndOffersNothing) {
    put(0, 4, 1.0f, "");
    ASSERT_TRUE(save());
    const std::string before = read(side());
    // The first save made an offer of its own. It is dropped here so that the check below sees
    // only what the failed save does.
    sent_.offered.clear();
    // The folder cannot take a new file: the rename over the old one is refused.
    fs::permissions(fs::path(side()).parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    put(1, 5, 2.0f, "");
    const bool saved = save();
    // Permissions come back before any check or skip can leave the test, since TearDown could not
    // empty a read-only folder.
    fs::permissions(fs::path(side()).parent_path(), fs::perms::owner_all);
    // Permission bits do not bind root, so for that user the save succeeds and the expectations
    // below would not hold.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anyway";
    EXPECT_FALSE(saved);
    EXPECT_EQ(read(side()), before);
    EXPECT_TRUE(sent_.offered.empty());
    ASSERT_EQ(sent_.messages.size(), 1u);
    EXPECT_NE(sent_.messages[0].find(side()), std::string::npos);
}

TEST_F(MidstreamFileTest, TagsRoundTripThroughTheReaderByteExactWithASyncEach) {
    // Positions whose float lies just below the decimal: each save must write them as read.
    put(0, 3, 2.3f, "Jingles;A1;B2");
    put(1, 12, 30.29f, "bed.mp3");
    put(2, 1, 61.15f, "\"quoted\" caf\xE9");
    // Entry 7 lies earlier in time than entries 1 and 2 but later in the table. It must come back
    // as entry 3, which shows that lines follow the table and are not sorted by position.
    put(7, 13, 4.35f, "");
    ASSERT_TRUE(save());
    const std::string written = read(side());
    // 2.3f is stored as about 2.29999995, so cutting the binary value after two digits would give
    // "2.29".
    EXPECT_EQ(written.substr(0, 5), "2.30,");

    SyncChannel channel;
    // The channel reports a full path in another folder, while the save was given only the bare
    // name. Both must lead to the same side file.
    channel.file = (root_ / "media" / "Song One.mp3").string();
    std::vector<midstream_entry> back(kMidstreamEntries);
    leggitagtxt(0, channel, std::span<midstream_entry, kMidstreamEntries>(back.data(), kMidstreamEntries));
    // The reader packs the tags from entry 0 on, in file order.
    const std::pair<std::int32_t, float> expected[] = {{3, 2.3f}, {12, 30.29f}, {1, 61.15f}, {13, 4.35f}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back[i].kind, expected[i].first) << i;
        EXPECT_FLOAT_EQ(back[i].position, expected[i].second) << i;
        // at() throws when an entry got no sync, which fails the test. The expected float is
        // widened to double, so the sync must sit at the stored float value, not at the decimal
        // 30.29.
        EXPECT_DOUBLE_EQ(channel.sync_at.at(static_cast<std::int32_t>(i)), expected[i].second) << i;
    }
    EXPECT_EQ(read_field(back[1].text), "bed.mp3");
    EXPECT_EQ(read_field(back[2].text), "'quoted' caf\xE9") << "a double quote becomes a single one";
    EXPECT_EQ(back[4].kind, 0);

    // Read back and saved again, ten times over: the file and the positions stay as they were.
    for (int round = 1; round <= 10; ++round) {
        // Each round saves what the previous one read, so an error of a single hundredth would add
        // up and show.
        table_ = back;
        ASSERT_TRUE(save());
        // The table now holds single quotes where the first save was given double ones, and still
        // the bytes match. The quotes are therefore already replaced when the file is written.
        ASSERT_EQ(read(side()), written) << "save " << round;
        SyncChannel again;
        again.file = channel.file;
        // Fresh entries for each round, so that values left from the round before cannot pass for
        // newly read ones.
        back.assign(kMidstreamEntries, midstream_entry{});
        leggitagtxt(0, again, std::span<midstream_entry, kMidstreamEntries>(back.data(), kMidstreamEntries));
        for (std::size_t i = 0; i < 4; ++i)
            ASSERT_EQ(back[i].position, expected[i].second) << round << " " << i;
    }
}

TEST_F(MidstreamFileTest, TheReaderTakesAtMost101TagsAndACutLastLine) {
    fs::create_directories(fs::path(side()).parent_path());
    std::string text;
    // Line i stands at second i, so the tag read into entry 100 must be at 100 seconds and the 19
    // lines after it are dropped.
    for (int i = 0; i < 120; ++i) text += std::to_string(i) + ".00,4,\"\"\r\n";
    { std::ofstream(side(), std::ios::binary) << text; }
    SyncChannel channel;
    channel.file = "Song One.mp3";
    std::vector<midstream_entry> back(kMidstreamEntries);
    leggitagtxt(0, channel, std::span<midstream_entry, kMidstreamEntries>(back.data(), kMidstreamEntries));
    EXPECT_EQ(channel.sync_at.size(), 101u);
    EXPECT_FLOAT_EQ(back[100].position, 100.0f);

    { std::ofstream(side(), std::ios::binary | std::ios::trunc) << "1.50,4,\"a\"\r\n2.5"; }
    std::vector<midstream_entry> cut(kMidstreamEntries);
    SyncChannel c2;
    c2.file = "Song One.mp3";
    leggitagtxt(0, c2, std::span<midstream_entry, kMidstreamEntries>(cut.data(), kMidstreamEntries));
    EXPECT_EQ(cut[0].kind, 4);
    EXPECT_EQ(cut[1].kind, 0) << "a line cut before its kind is no tag";
}

}  // namespace
}  // namespace vorna
