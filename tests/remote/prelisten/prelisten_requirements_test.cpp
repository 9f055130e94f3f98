// The pre-listen window's part in VornaStudioRemote declares the ports it cannot work without: with
// every part wired the program starts, and a program that lacks one of them does not start and says
// which one it is.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "remote/app/app_test_support.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/songs/hit_list_count.h"

namespace vorna {
namespace {

using PrelistenRequirementsTest = test::RequiredPortsTest;

TEST_F(PrelistenRequirementsTest, EveryPortTheWindowNeedsIsProvided) {
    ASSERT_TRUE(start(nullptr));
    EXPECT_TRUE(fatal_messages.empty());
    EXPECT_NE(program->ports().find<PrelistenWindow>(), nullptr);
}

TEST_F(PrelistenRequirementsTest, WithoutOneTheProgramDoesNotStartAndNamesIt) {
    EXPECT_FALSE(start(std::make_unique<test::WithoutPort<HitListCount>>()));
    ASSERT_EQ(fatal_messages.size(), 1u);
    const std::string& shown = fatal_messages.front();
    EXPECT_NE(shown.find("Parts of the program are missing"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Pre-listen window needs"), std::string::npos) << shown;
    EXPECT_NE(shown.find("HitListCount"), std::string::npos) << shown;
    EXPECT_EQ(program->ports().find<PrelistenWindow>(), nullptr) << "the window is not made";
}

}  // namespace
}  // namespace vorna
