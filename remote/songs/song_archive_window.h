// Port: the song archive window as other windows reach it (provided by the song archive's part):
// its genre filters made again, and the commands of its song menu.
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class SongArchiveWindow {
public:
    // aggiorna_cbgenere: the genre filters from the table's genres (after songs were edited).
    virtual void aggiorna_cbgenere() = 0;
    // songlist_MenuEvent: the song menu's command (600 applies the chosen properties to the selection).
    virtual void songlist_MenuEvent(int code) = 0;

protected:
    ~SongArchiveWindow() = default;
};

}  // namespace vorna
