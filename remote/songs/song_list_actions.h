// Port: what other windows ask of the song archive window's lists (provided by the song archive; before
// its window is built they do nothing).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class SongListActions {
public:
    virtual ~SongListActions() = default;
    // aggiorna_cbgenere: the genre filters from the archive's genres again.
    virtual void aggiorna_cbgenere() = 0;
    // songlist_MenuEvent 600: the pre-listen window's copy list applied to the songs (or random-file
    // entries) selected in the lists.
    virtual void apply_copy_list() = 0;
};

}  // namespace vorna
