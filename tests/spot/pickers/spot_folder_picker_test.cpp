// The spot program's random file of a folder: only media files unless a pattern says otherwise, the
// main program's markers honoured and never written, the log lines of a pick.
#include "spot/pickers/spot_folder_picker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Runs the spot program's folder picker against real files in a short temporary folder whose write
// times are set by hand. Each pick passes a result and a pattern by reference, and the tests read
// back what the picker changed, what it logged and how many marker files lie under Temp/Random.
// Markers are laid by a second picker, of the main program's kind, working on that same marker
// folder, so the two must agree on marker paths. The folder has to be filled before the first
// pick.
class SpotFolderPickerTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        folder = test::make_short_folder("vsfp");
        ASSERT_FALSE(folder.empty());
        // Write times one minute apart: b.mp3 the oldest, d.vornap the newest.
        auto t = fs::file_time_type::clock::now() - std::chrono::hours(1);
        // The order of this list is the order of age, not of name, so the name modes and the time
        // modes give different answers. Two entries are traps for a plain folder search: c.wav and
        // d.vornap are not among the 3 files found.
        for (const char* n : {"b.mp3", "a.m4a", "c.wav", "e.mp4", "d.vornap"}) {
            test::write_text(folder + n, n);
            fs::last_write_time(folder + n, t);
            t += std::chrono::minutes(1);
        }
        picker = std::make_unique<SpotFolderPicker>(app(), app_clock(), random);
    }
    void TearDown() override {
        fs::remove_all(folder);
        AppFolderFixture::TearDown();
    }
    // The chosen name without the folder; "" when the result was left alone.
    std::string pick(int mode, std::string pattern = {}) {
        // The picker leaves the result alone when it finds nothing, so a starting word that is no
        // path tells "nothing chosen" from a real choice.
        std::string result = "unchanged";
        // An empty pattern here means the whole folder, so a test of a truly empty pattern has to
        // call the picker itself.
        if (pattern.empty()) pattern = folder;
        picker->filecasualedacartella(result, pattern, mode);
        return result == "unchanged" ? std::string() : result.substr(folder.size());
    }
    // Marks files as given out, as the main program does.
    void mark(const std::vector<std::string>& names) {
        // The marker paths come from the main program's own picker, so the test holds no second
        // copy of the naming rule that could drift from it.
        RandomFolderPicker main_program(app() + "Temp/Random/", app_clock(), random);
        fs::create_directories(main_program.marker_folder(folder));
        for (const std::string& n : names) ASSERT_TRUE(creafilevuoto(main_program.marker_path(folder, n)));
    }
    std::size_t markers() const {
        std::error_code ec;
        std::size_t n = 0;
        // With the error code, a Temp/Random that was never created ends the loop at once and
        // counts as 0 instead of throwing.
        for (fs::recursive_directory_iterator it(app() + "Temp/Random/", ec), end; !ec && it != end;
             it.increment(ec))
            n += it->is_regular_file() ? 1 : 0;
        return n;
    }

    std::string folder;
    ScriptedRandom random{{2, 1, 0}};
    std::unique_ptr<SpotFolderPicker> picker;
};

TEST_F(SpotFolderPickerTest, EachModeChoosesAmongTheMediaFilesOfTheFolder) {
    struct Case {
        int mode;
        std::string chosen;
    };
    // Both newest modes expect e.mp4 although d.vornap was written a minute later, which shows
    // that the type filter comes before the comparison of times.
    const Case cases[] = {
        {random_choice_mode::name_a_z, "a.m4a"},      {random_choice_mode::name_z_a, "e.mp4"},
        {random_choice_mode::newest_unused, "e.mp4"}, {random_choice_mode::oldest_unused, "b.mp3"},
        {random_choice_mode::newest, "e.mp4"},        {random_choice_mode::oldest, "b.mp3"},
    };
    for (const Case& c : cases) EXPECT_EQ(pick(c.mode), c.chosen) << "mode " << c.mode;
    for (int i = 0; i < 3; ++i) {
        const std::string f = pick(random_choice_mode::at_random);
        EXPECT_TRUE(f == "a.m4a" || f == "b.mp3" || f == "e.mp4") << f;
    }
    EXPECT_EQ(markers(), 0u) << "the spot program writes no marker";
    EXPECT_TRUE(
        test::main_log_has("Search for a random file in folder " + folder + " ... Found 3 files in "));
    EXPECT_TRUE(test::main_log_has("Choose from 3 files - mode 0"));
    const std::vector<std::string> lines = test::main_log_texts();
    // The search compares whole lines, so text added after the path would fail here.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Choosed " + folder + "a.m4a"), lines.end())
        << "the chosen path ends the line";
}

TEST_F(SpotFolderPickerTest, MarkedFilesAreLeftOutUntilEveryFileIsMarked) {
    mark({"a.m4a"});
    EXPECT_EQ(pick(random_choice_mode::name_a_z), "b.mp3");
    EXPECT_FALSE(test::log_mentions("Reset temp folder"));
    // All three media files are now marked: the choice starts over from the full list and gives
    // a.m4a again, although its marker still exists. The reset is logged, but the count below
    // stays at 3.
    mark({"b.mp3", "e.mp4"});
    EXPECT_EQ(pick(random_choice_mode::name_a_z), "a.m4a");
    EXPECT_TRUE(test::main_log_has("Reset temp folder"));
    EXPECT_EQ(markers(), 3u) << "the markers stay in place";
}

TEST_F(SpotFolderPickerTest, PatternsVariablesAndMissingFolders) {
    EXPECT_EQ(pick(random_choice_mode::name_a_z, folder + "*.wav"), "c.wav")
        << "a pattern lists what it says";
    EXPECT_EQ(pick(random_choice_mode::name_a_z, folder + "*.vornap"), "") << "never the program's playlists";

    picker = std::make_unique<SpotFolderPicker>(app(), app_clock(), random, [this](std::string_view text) {
        std::string t(text);
        const std::size_t at = t.find("%F%");
        if (at != std::string::npos) t.replace(at, 3, folder);
        return t;
    });
    // Both strings are passed by reference: the picker expands %F% in the pattern itself, then
    // searches with it.
    std::string pattern = "%F%*.wav", result;
    picker->filecasualedacartella(result, pattern, random_choice_mode::name_a_z);
    EXPECT_EQ(result, folder + "c.wav");
    EXPECT_EQ(pattern, folder + "*.wav") << "the caller sees the expanded pattern";

    const std::string gone = folder + "gone/";
    EXPECT_EQ(pick(random_choice_mode::at_random, gone), "");
    EXPECT_FALSE(test::log_mentions(gone)) << "a missing folder is not logged";
    std::string empty, left = "kept";
    picker->filecasualedacartella(left, empty, 0);
    EXPECT_EQ(left, "kept");
}

}  // namespace
}  // namespace vorna
