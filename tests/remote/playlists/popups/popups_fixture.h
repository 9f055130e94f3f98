// The state the pop-up, menu and properties tests start from: the program's tables with their start
// values, the English texts, a fixed clock, fresh logs, Playlists with in-memory views of lists 0-2,
// and a record of what the services were asked.
#pragma once

// The records first: the customer and break records have a member named like Qt's "slots" keyword.
#include "remote/playlists/element_lists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/text/fixed_field.h"
#include "support/test_support.h"

namespace vorna::test {

// UI texts from the program's English language file.
void load_english(LanguageTexts& texts);
// Every text N is "T<N>" (descriptions compared by text number).
void numbered_texts(LanguageTexts& texts);

playout_element make_element(std::uint8_t kind, const std::string& path = {}, const std::string& second = {});

// The text lines of today's main log.
std::vector<std::string> log_lines();
bool log_has(const std::string& part);

class PopupsFixture : public AppFolderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Places 1..n of a list hold media files "f1.mp3".."fn.mp3" (built directly), and the list is shown.
    void fill(int list, int n);
    // The file names of places 1.. up to the first empty place.
    std::vector<std::string> names(int list);
    // Selects the rows showing these places of list 1 or 2.
    void select_places(int list, const std::vector<int>& places);
    MemoryPlaylistRows& rows(int list) { return list == 0 ? rows0 : list == 1 ? rows1 : rows2; }

    ManualClock clock{46377.25};  // 2026-12-21 06:00
    std::unique_ptr<ScopedClock> scoped_clock;
    std::unique_ptr<RemoteState> state;
    std::unique_ptr<Playlists> pl;
    MemoryPlaylistRows rows0{8}, rows1{8}, rows2{8};

    std::vector<std::string> uploads;
    std::vector<std::string> messages;
    std::vector<std::string> opened;  // "<file> <flags>" of every sound_header1
};

}  // namespace vorna::test
