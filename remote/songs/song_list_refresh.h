// Port: the refresh of the song archive window's lists, which the list views pause while they drag
// and start again afterwards (provided by the song archive).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class SongListRefresh {
public:
    virtual ~SongListRefresh() = default;
    // The 250 ms one-shot aggiornalistacanzoni: stopped, started again (its full interval from now),
    // and run at once.
    virtual void stop_song_list_timer() = 0;
    virtual void restart_song_list_timer() = 0;
    virtual void aggiornalistacanzoni_Timer() = 0;
};

}  // namespace vorna
