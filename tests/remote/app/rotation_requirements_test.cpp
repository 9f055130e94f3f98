// The rotation in VornaStudioRemote declares the ports it cannot work without: a program that lacks
// one of them does not start and says that the rotation needs it (that the wired program starts is the
// other requirement tests' case).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/settings/folder_directory.h"
#include "remote/studiolink/studio_side_slots.h"

namespace vorna {
namespace {

using RotationRequirementsTest = test::RequiredPortsTest;

TEST_F(RotationRequirementsTest, WithoutOneTheProgramDoesNotStartAndNamesIt) {
    const std::vector<std::pair<std::function<std::unique_ptr<Subsystem>()>, std::string>> cases{
        {[] { return std::make_unique<test::WithoutPort<StudioSideSlots>>(); }, "StudioSideSlots"},
        {[] { return std::make_unique<test::WithoutPort<ElementListEdits>>(); }, "ElementListEdits"},
        {[] { return std::make_unique<test::WithoutPort<FolderDirectory>>(); }, "FolderDirectory"},
    };
    for (const auto& [without, port] : cases) {
        const std::string shown = refusal(without());
        EXPECT_NE(shown.find("Parts of the program are missing"), std::string::npos) << port << ": " << shown;
        EXPECT_NE(shown.find("Rotation needs " + port), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace vorna
