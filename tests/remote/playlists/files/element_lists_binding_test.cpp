// The list files working through the element lists' own operations.
#include <gtest/gtest.h>

#include "files_fixture.h"
#include "platform/text/fixed_field.h"
#include "remote/playlists/element_lists.h"

using namespace vorna;
using namespace vorna::test;

namespace {

// Adds nothing to FilesFixture. Its test rebuilds files with a real Playlists object, so an
// expansion goes through the element lists' own insert.
class ElementListsBindingTest : public test::FilesFixture {};

TEST_F(ElementListsBindingTest, MinilistInsertsThroughTheListOperations) {
    FakePropertiesText properties;
    // Built over the same state as the fixture, so what it inserts appears in the player_list that
    // the test reads back.
    Playlists lists(PlaylistTables::of(*state),
                    ElementListPorts{describer, times, lengths, properties, media, studio, message_window});
    PlaylistFileParts parts{draw, statistics, studio};
    // SetUp leaves edits and display unset, so files has to be made again with them.
    parts.edits = &lists;
    parts.display = &lists;
    files = std::make_unique<PlaylistFiles>(PlaylistTables::of(*state), *breaks, file_ports(), parts);
    test::write_bytes(
        playlist_folder() + "block.mpl",
        playlist_file_bytes("block", "", 0, 10, std::vector{element(element_kind::media_file, "a.mp3")}));
    playout_element after = element(element_kind::media_file, "after.mp3");
    // Only this element carries the mark. The one stored in block.mpl has none, so a mark found at
    // position 2 can only come from the insert.
    after.item_flags = item_flag::plus_mark;
    state->lists.player_list[1] = element(element_kind::minilist, "block.mpl");
    state->lists.player_list[2] = after;

    ASSERT_EQ(files->load_minilist("block.mpl", 1), 1);
    // The list operation gives an element inserted in front of a "+" element the mark too.
    EXPECT_EQ(read_field(state->lists.player_list[2].file_name), "a.mp3");
    EXPECT_NE(state->lists.player_list[2].item_flags & item_flag::plus_mark, 0u);
    EXPECT_EQ(read_field(state->lists.player_list[3].file_name), "after.mp3");
}

}  // namespace
