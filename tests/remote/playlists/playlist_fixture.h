// The state every element-list test starts from: the program's tables with their start values, the
// English texts, a fixed clock, fresh logs, and Playlists with in-memory views of lists 0-2.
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

// An element of a kind with a path; the other fields as init_object leaves them.
playout_element make_element(std::uint8_t kind, const std::string& path = {}, const std::string& second = {});

// Makes the break table hold breaks 0..index and gives break `index` its time, band texts, band
// colour and expected duration. (Here, not in a test that includes Qt: the break record's element
// slots are named like a Qt keyword macro.)
void set_break(RemoteState& state, int index, int time_of_day, const std::string& band,
               const std::string& liner, std::uint32_t colour, float duration);

// The text lines of today's main log.
std::vector<std::string> log_lines();

class PlaylistFixture : public AppFolderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fills places 1..n of a list with media files "f1.mp3".."fn.mp3" (no upload: built directly).
    void fill(int list, int n);
    // The file names of places 1.. up to the first empty place.
    std::vector<std::string> names(int list);
    // A song of the archive at index n.
    song_record& song(int n, const std::string& artist, const std::string& title);

    ManualClock clock{46377.25};  // 2026-12-21 06:00
    std::unique_ptr<ScopedClock> scoped_clock;
    std::unique_ptr<RemoteState> state;
    std::unique_ptr<Playlists> pl;
    MemoryPlaylistRows rows0{8}, rows1{8}, rows2{8};

    // What the services were asked.
    std::vector<std::string> uploads;
    std::vector<std::uint32_t> freed_streams;
    std::vector<std::string> messages;
};

}  // namespace vorna::test
