// Port: the random-files list's one-shot refresh timer aggiornalistacasuali as the catalogue starts it
// (provided by the rotation's part of the program, which owns the timer).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class RefreshTimer {
public:
    virtual bool refresh_running() const = 0;
    // Starts the timer; before the start-up made it, the refresh runs at once.
    virtual void start_refresh() = 0;

protected:
    ~RefreshTimer() = default;
};

}  // namespace vorna
