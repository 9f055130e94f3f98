// The live list's groups: load, reset, delete and save with their questions, the changed flag, the
// "question open" rule and a group file cut short.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor_fixture.h"
#include "platform/text/fixed_field.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::EditorFixture;

class LiveGroupsTest : public EditorFixture {
protected:
    std::string text(int n) { return state->config.texts.text(n); }
    // Saves the live list's places 1..n of media files under a group name.
    void save_group(const std::string& name, int n) {
        fill(2, n);
        group_name = name;
        groups->group_command(45);
    }
};

TEST_F(LiveGroupsTest, ASavedGroupIsOfferedWithItsKindAndLoadsBack) {
    save_group(" Morning: live ", 3);
    EXPECT_EQ(group_name, "Morning live") << "the cleaned name goes back into the box";
    EXPECT_EQ(offers, std::vector<std::string>{"Morning live.grp,28"});
    EXPECT_EQ(messages.back(), text(17) + "|Morning live\r\n" + text(235));
    EXPECT_EQ(LiveGroups::group_names(), std::vector<std::string>{"Morning live"});
    EXPECT_EQ(state->lists.live_list_changed, 0);

    state->lists.live_list[1] = test::make_element(element_kind::empty);
    selected_group = "Morning live";
    groups->group_command(42);
    EXPECT_EQ(names(2), (std::vector<std::string>{"f1.mp3", "f2.mp3", "f3.mp3"}));

    // A load with unsaved changes only asks; the group comes with the next load.
    state->lists.live_list_changed = -1;
    state->lists.live_list[1] = test::make_element(element_kind::media_file, "mine.mp3");
    answers = {12};
    groups->group_command(42);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Morning live\r\n" + text(502) + "\r\n" + text(344));
    EXPECT_EQ(names(2).front(), "mine.mp3");
    EXPECT_EQ(state->lists.live_list_changed, 0) << "the second button discards";
    groups->group_command(42);
    EXPECT_EQ(names(2).front(), "f1.mp3");
}

TEST_F(LiveGroupsTest, DismissingTheSaveQuestionKeepsTheChangesAndAnOpenQuestionAsksNothing) {
    save_group("Morning", 2);
    state->lists.live_list_changed = -1;
    answers = {2};
    groups->group_command(43);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(state->lists.live_list_changed, -1);
    EXPECT_EQ(names(2).size(), 2u);
    question_open = true;
    groups->group_command(43);
    selected_group = "Morning";
    groups->group_command(44);
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(LiveGroupsTest, ResetEmptiesTheLiveListOnlyWhenItHoldsSomethingAndTheOperatorAgrees) {
    groups->group_command(43);
    EXPECT_TRUE(questions.empty()) << "an empty live list is not reset";
    save_group("Morning", 2);
    answers = {12};
    groups->group_command(43);
    EXPECT_EQ(questions.back(), "Morning\r\n" + text(59));
    EXPECT_EQ(names(2).size(), 2u);
    answers = {11};
    groups->group_command(43);
    EXPECT_TRUE(names(2).empty());
    EXPECT_EQ(group_name, "");
}

TEST_F(LiveGroupsTest, DeletingTheShownGroupEmptiesTheLiveListAndAnotherLeavesIt) {
    save_group("Other", 1);
    save_group("Morning", 2);
    const std::string other = LiveGroups::group_path("Other");
    // The second button keeps the file.
    selected_group = "Other";
    answers = {12};
    groups->group_command(44);
    EXPECT_EQ(questions.back(), text(188) + " " + other + " ?");
    EXPECT_TRUE(fs::exists(other));
    answers = {11};
    groups->group_command(44);
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(names(2).size(), 2u) << "another group leaves the live list";
    selected_group = "Morning";
    answers = {11};
    groups->group_command(44);
    EXPECT_TRUE(names(2).empty());
    EXPECT_TRUE(LiveGroups::group_names().empty());
}

TEST_F(LiveGroupsTest, AGroupFileCutShortGivesTheWholeRecordsItHolds) {
    save_group("Cut", 3);
    const std::string path = LiveGroups::group_path("Cut");
    auto bytes = test::read_bytes(path);
    bytes.resize(bytes.size() - 500);  // the third record loses its end
    test::write_bytes(path, bytes);
    state->lists.live_list[1] = test::make_element(element_kind::empty);
    selected_group = "Cut";
    groups->group_command(42);
    EXPECT_EQ(names(2), (std::vector<std::string>{"f1.mp3", "f2.mp3"}));
    EXPECT_TRUE(test::log_mentions("ends inside a record: 472 bytes ignored"));
    // A group too short for its header is refused with its message; the live list stays.
    test::write_bytes(path, {0x1F, 0x85});
    messages.clear();
    groups->group_command(42);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(names(2).size(), 2u);
}

}  // namespace
}  // namespace vorna
