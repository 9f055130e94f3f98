// The rotation in VornaStudioRemote declares the ports it cannot work without: with every part wired
// the program starts, and a program that lacks one of them does not start and says that the rotation
// needs it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/settings/folder_directory.h"
#include "remote/studiolink/studio_side_requests.h"

namespace vorna {
namespace {

using RotationRequirementsTest = test::RequiredPortsTest;

TEST_F(RotationRequirementsTest, EveryPortTheRotationNeedsIsProvided) {
    ASSERT_TRUE(start(nullptr));
    EXPECT_TRUE(fatal_messages.empty());
}

TEST_F(RotationRequirementsTest, WithoutOneTheProgramDoesNotStartAndNamesIt) {
    struct Case {
        std::function<std::unique_ptr<Subsystem>()> without;
        std::string port;
    };
    const std::vector<Case> cases{
        {[] { return std::make_unique<test::WithoutPort<StudioSideRequests>>(); }, "StudioSideRequests"},
        {[] { return std::make_unique<test::WithoutPort<ElementListEdits>>(); }, "ElementListEdits"},
        {[] { return std::make_unique<test::WithoutPort<FolderDirectory>>(); }, "FolderDirectory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        fatal_messages.clear();
        EXPECT_FALSE(start(c.without()));
        ASSERT_EQ(fatal_messages.size(), 1u);
        const std::string& shown = fatal_messages.front();
        EXPECT_NE(shown.find("Parts of the program are missing"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Rotation needs " + c.port), std::string::npos) << shown;
        program.reset();
    }
}

}  // namespace
}  // namespace vorna
