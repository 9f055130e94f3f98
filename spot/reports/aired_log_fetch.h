// Port: a missing day file of the aired-spot log fetched from the studio (provided by the spot
// program's reports part, which watches the log folder for the transfer).
//
// Threading contract: user-interface thread only; done runs later on the same thread.
#pragma once

#include <functional>
#include <string>

namespace vorna {

class AiredLogFetch {
public:
    // Asks the studio for the day file (its name without folder, transfer kind 22); done runs once,
    // when that transfer has ended, the studio answered without it, or the time-out passed.
    virtual void fetch_day_file(const std::string& name, std::function<void()> done) = 0;

protected:
    ~AiredLogFetch() = default;
};

}  // namespace vorna
