// The state every element-list test starts from: the shared playlists fixture, with the streams the
// lists free recorded, breaks and archive songs made to measure.
#pragma once

#include "support/playlists_fixture.h"

namespace vorna::test {

// Makes the break table hold breaks 0..index and gives break `index` its time, band texts, band
// colour and expected duration. (Here, not in a test that includes Qt: the break record's element
// slots are named like a Qt keyword macro.)
void set_break(RemoteState& state, int index, int time_of_day, const std::string& band,
               const std::string& liner, std::uint32_t colour, float duration);

// Fills list 0, 1 or 2 with list-file bytes as they stand, without the playlist reader's repair:
// places 1..n get the elements, the other places the list's blank record; then the list is shown.
// Refused bytes leave the list unchanged and log "Error on load_list_contents <what>: <reason>".
bool load_list_contents(Playlists& playlists, int list, std::string_view bytes, std::string_view what);

class PlaylistFixture : public PlaylistsFixture {
protected:
    void SetUp() override;

    // A song of the archive at index n.
    song_record& song(int n, const std::string& artist, const std::string& title);

    std::vector<std::uint32_t> freed_streams;
};

}  // namespace vorna::test
