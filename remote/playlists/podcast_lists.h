// Port: what the podcast renderer takes of the playlists (provided by the playlists' part): the
// element lists, commercial breaks and list files it renders from, which its render list works on
// directly, and what it reads of the playlist editor: the playlist's title, the selected places of
// the edit list and the editor's podcast page, where its panel goes (the editor's window is built
// when its page is first needed, so the panel is made then).
//
// Threading contract: user-interface thread.
#pragma once

#include <functional>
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
    // Calls fill with the podcast page of the editor's file pages once the editor window is built (at
    // once when it is): the panel goes there. A program without the editor's window never calls it.
    virtual void when_podcast_page(std::function<void(QWidget* page)> fill) = 0;
};

}  // namespace vorna
