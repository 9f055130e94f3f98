// The state the element-list and pop-up tests start from: the program's tables with their start
// values, the English texts, a fixed clock, fresh logs, Playlists with in-memory views of lists 0-2
// and its describer on fakes of the other parts' ports, and a record of the uploads and messages it
// asked for. For test programs that link vorna_playlists
// (library vorna_test_support_playlists).
#pragma once

// The records first: the customer and break records have a member named like Qt's "slots" keyword.
#include "remote/main/remote_state.h"
#include "remote/playlists/element_lists.h"
#include "support/playlist_fakes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "remote/playlists/element_description.h"
#include "platform/text/fixed_field.h"
#include "support/settings_support.h"
#include "support/test_support.h"

namespace vorna::test {

// An element of a kind with a path and a second text; the other fields as init_object leaves them.
playout_element make_element(std::uint8_t kind, const std::string& path = {}, const std::string& second = {});

class PlaylistsFixture : public AppFolderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Places 1..n of a list hold media files "f1.mp3".."fn.mp3" (no upload: built directly).
    void fill(int list, int n);
    // The file names of places 1.. up to the first empty place.
    std::vector<std::string> names(int list);

    ManualClock clock{46377.25};  // 2026-12-21 06:00
    std::unique_ptr<ScopedClock> scoped_clock;
    std::unique_ptr<RemoteState> state;
    // The ports of the lists and their describer.
    FakeElementMedia media;
    FakeUploads studio;
    FakeMessages message_window;
    FakeRequestTexts requests;
    FakeDescriptionTexts texts;  // the agenda's texts are the entries' first texts
    FakePropertiesText properties;
    FakeExpectedTimes times;
    FakeRealLengths lengths;
    std::unique_ptr<ListElementDescriber> describer;
    std::unique_ptr<Playlists> pl;
    MemoryPlaylistRows rows0{8}, rows1{8}, rows2{8};

    // What the lists asked for: uploads "<path>,<kind>", messages "<title>|<text>|<kind>".
    std::vector<std::string> uploads;
    std::vector<std::string> messages;
};

}  // namespace vorna::test
