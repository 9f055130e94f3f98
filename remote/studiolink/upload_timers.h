// Port: the upload queue's four transfer timers (provided by the program's link: the main program's
// four timers of that name, the spot program's upload-list timer).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

enum class TransferTimer { trasferiscicanzoni, trasferisciplaylist, trasferiscicasuali, trasferiscinuovi };

class UploadTimers {
public:
    virtual ~UploadTimers() = default;
    // The timer switched on or off (a timer the program does not have: nothing).
    virtual void set_timer(TransferTimer timer, bool on) = 0;
    // The tag the command that started the timer gave it ("" for none): which direction it runs.
    virtual std::string timer_tag(TransferTimer timer) const = 0;
};

}  // namespace vorna
