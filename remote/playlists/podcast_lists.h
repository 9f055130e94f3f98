// Port: what the podcast renderer takes of the playlists (provided by the playlists' part): the
// element lists, commercial breaks and list files it renders from, which its render list works on
// directly, and what it reads of the playlist editor: the playlist's title, the selected places of
// the edit list and the editor's podcast page, where its panel goes.
//
// Threading contract: user-interface thread.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace vorna {

class CommercialBreaks;
class PlaylistFiles;
class Playlists;

class PodcastLists {
public:
    virtual ~PodcastLists() = default;
    virtual Playlists& lists() = 0;
    virtual CommercialBreaks& breaks() = 0;
    virtual PlaylistFiles& files() = 0;
    // The editor's title box (tbtitoloplaylist 0).
    virtual std::string playlist_title() const = 0;
    // The places of the edit list's selected rows, in list order.
    virtual std::vector<int> selected_edit_places() const = 0;
    // The podcast page of the editor's file pages, nullptr before the editor window is built.
    virtual QWidget* podcast_page() const = 0;
};

}  // namespace vorna
