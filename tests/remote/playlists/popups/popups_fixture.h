// The state the pop-up, menu and properties tests start from: the shared playlists fixture, with the
// media the lists open recorded, the lists shown as they are filled, and rows selected by place.
#pragma once

#include "support/playlists_fixture.h"

namespace vorna::test {

// Every text N is "T<N>" (descriptions compared by text number).
void numbered_texts(LanguageTexts& texts);

class PopupsFixture : public PlaylistsFixture {
protected:
    void SetUp() override;

    // Places 1..n of a list hold media files "f1.mp3".."fn.mp3" (built directly), and the list is shown.
    void fill(int list, int n);
    // Selects the rows showing these places of list 1 or 2.
    void select_places(int list, const std::vector<int>& places);
    MemoryPlaylistRows& rows(int list) { return list == 0 ? rows0 : list == 1 ? rows1 : rows2; }

    std::vector<std::string> opened;  // "<file> <flags>" of every sound_header1
};

}  // namespace vorna::test
