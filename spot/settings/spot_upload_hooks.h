// Port: what the spot program's transfer timers ask of their owner, the shell: the selected rows of
// each timer's list, the list's and the timer's state, whether a transfer connection is free, and the
// overwrite question.
//
// Threading contract: user-interface thread only; an answer comes later, on the same thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "spot/settings/spot_transfer_rows.h"

namespace vorna {

class SpotUploadHooks {
public:
    // The selected rows of the timer's list, in list order; one row deselected; the list enabled
    // (true) or disabled.
    virtual std::vector<SpotTransferRow> selected_rows(SpotTransferTimer timer) = 0;
    virtual void deselect(SpotTransferTimer timer, int row) = 0;
    virtual void enable_list(SpotTransferTimer timer, bool enabled) = 0;
    // The timer on or off, and whether it runs.
    virtual void set_timer(SpotTransferTimer timer, bool on) = 0;
    virtual bool timer_running(SpotTransferTimer timer) const = 0;
    // One of the transfer connections 1..4 is free.
    virtual bool transfer_slot_free() const = 0;
    // The four-button question, non-blocking; answer gets 11..14.
    virtual void ask_with_buttons(const std::string& text, std::function<void(int answer)> answer) = 0;

protected:
    ~SpotUploadHooks() = default;
};

}  // namespace vorna
