// Random files from a folder: the ways of picking, the round through a folder, the markers.
#include "remote/rotation/random_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "remote/rotation/rotation_fixture.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

class RandomFolderTest : public test::RotationFixture {
protected:
    std::string folder;
    void SetUp() override {
        RotationFixture::SetUp();
        folder = test::make_short_folder("vfold");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override {
        fs::remove_all(folder);
        RotationFixture::TearDown();
    }
    // Files with write times one minute apart, in the order given.
    void files(const std::vector<std::string>& names) {
        auto t = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const std::string& n : names) {
            test::write_text(folder + n, n);
            fs::last_write_time(folder + n, t);
            t += std::chrono::minutes(1);
        }
    }
    std::string pick(int mode, bool remember = true, std::string source = {}) {
        std::string result = "unchanged";
        if (source.empty()) source = folder;
        folders->filecasualedacartella(result, source, mode, remember);
        return result == "unchanged" ? std::string() : result.substr(folder.size());
    }
};

TEST_F(RandomFolderTest, AFolderIsWalkedThroughBeforeAnyFileComesAgain) {
    files({"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"});
    std::map<std::string, int> given;
    for (int round = 0; round < 4; ++round) {
        std::set<std::string> this_round;
        for (int i = 0; i < 5; ++i) {
            const std::string f = pick(random_choice_mode::at_random);
            ASSERT_FALSE(f.empty());
            EXPECT_TRUE(this_round.insert(f).second) << "round " << round << " gave " << f << " twice";
        }
        EXPECT_EQ(this_round.size(), 5u);
    }
    EXPECT_EQ(log_count("Reset temp folder"), 3) << "at the start of rounds 2, 3 and 4";
}

TEST_F(RandomFolderTest, TheWaysOfPicking) {
    files({"b.mp3", "C.mp3", "a.mp3", "list.vornap"});
    // Names in order, letter case ignored; playlists of the program are never given.
    EXPECT_EQ(pick(random_choice_mode::name_a_z), "a.mp3");
    EXPECT_EQ(pick(random_choice_mode::name_a_z), "b.mp3");
    EXPECT_EQ(pick(random_choice_mode::name_a_z), "C.mp3");
    EXPECT_EQ(pick(random_choice_mode::name_a_z), "a.mp3") << "all given out: a new round";
    EXPECT_TRUE(logged("Reset temp folder"));
    // Descending, with its own markers of this folder (a.mp3 is marked).
    EXPECT_EQ(pick(random_choice_mode::name_z_a), "C.mp3");
    // Write times: b oldest, then C, then a.
    EXPECT_EQ(pick(random_choice_mode::newest, false), "a.mp3") << "the newest, given out or not";
    EXPECT_EQ(pick(random_choice_mode::oldest, false), "b.mp3");
    EXPECT_EQ(pick(random_choice_mode::newest_unused), "b.mp3") << "a and C are marked";
    EXPECT_EQ(pick(random_choice_mode::newest_unused), "a.mp3") << "a new round: the newest";
    EXPECT_EQ(pick(random_choice_mode::oldest_unused), "b.mp3");
    for (int i = 0; i < 6; ++i) EXPECT_NE(pick(random_choice_mode::at_random), "list.vornap");
}

TEST_F(RandomFolderTest, PatternsPrefixesAndSourcesThatGiveNothing) {
    files({"intro.mp4", "intro2.mp4", "outro.mp4"});
    // A base name and ".*": that file whatever its extension, without a marker.
    EXPECT_EQ(pick(random_choice_mode::at_random, false, folder + "outro.*"), "outro.mp4");
    EXPECT_FALSE(fs::exists(app() + "Temp/Random")) << "nothing remembered";
    // A source without "*" and without a final separator is a prefix.
    for (int i = 0; i < 4; ++i) {
        const std::string f = pick(random_choice_mode::at_random, false, folder + "intro");
        EXPECT_TRUE(f == "intro.mp4" || f == "intro2.mp4") << f;
    }
    // Nothing chosen: the result stays as the caller passed it.
    EXPECT_EQ(pick(random_choice_mode::at_random, true, folder + "none*"), "");
    std::string result = "as passed", empty = "   ", gone = folder + "missing/";
    folders->filecasualedacartella(result, empty, 0, true);
    folders->filecasualedacartella(result, gone, 0, true);
    EXPECT_EQ(result, "as passed");
}

TEST_F(RandomFolderTest, MarkersNeverMixUpPathsAndStayShortWhateverThePathsLength) {
    // Two paths that read the same without their separators have markers of their own.
    EXPECT_NE(folders->marker_path("C:\\ab\\", "c.mp3"), folders->marker_path("C:\\a\\", "bc.mp3"));
    const std::string long_name = std::string(240, 'x') + ".mp3";
    const std::string marker = folders->marker_path(std::string(300, 'f') + "\\", long_name);
    EXPECT_LT(fs::path(marker).filename().string().size(), 200u);
    // A file with a long name is given out and marked like any other.
    files({long_name, "short.mp3"});
    const std::string first = pick(random_choice_mode::name_a_z);
    EXPECT_EQ(first, "short.mp3");
    EXPECT_EQ(pick(random_choice_mode::name_z_a), long_name) << "short.mp3 is marked";
    EXPECT_TRUE(fs::exists(folders->marker_path(folder, long_name)));
}

TEST_F(RandomFolderTest, TheListingIsNotCutAtTheSizeOfTheSongTable) {
    small_archive(2);
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("f" + std::to_string(100 + i) + ".mp3");
    files(names);
    EXPECT_EQ(pick(random_choice_mode::name_z_a), "f139.mp3");
}

TEST_F(RandomFolderTest, AProgramMayListAtMostSoManyNames) {
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) names.push_back("f" + std::to_string(i) + ".mp3");
    files(names);
    FolderPickRules rules;
    rules.max_names = 3;
    RandomFolderPicker capped(app() + "Temp/Random/", clock, random, nullptr, nullptr, rules);
    std::string result, source = folder;
    capped.filecasualedacartella(result, source, random_choice_mode::at_random, false);
    EXPECT_FALSE(result.empty());
    EXPECT_TRUE(logged(" ... Found 3 files in "));
}

TEST(CreaFileVuoto, MakesOrEmptiesAFileAndReportsAFailure) {
    const std::string folder = test::make_short_folder("vcfv");
    test::write_text(folder + "full.txt", "data");
    EXPECT_TRUE(creafilevuoto(folder + "full.txt"));
    EXPECT_EQ(fs::file_size(folder + "full.txt"), 0u);
    EXPECT_TRUE(creafilevuoto(folder + "new.txt"));
    EXPECT_TRUE(fs::exists(folder + "new.txt"));
    EXPECT_FALSE(creafilevuoto(folder + "no/such/folder.txt"));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vorna
