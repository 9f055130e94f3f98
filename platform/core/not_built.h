// The log line of a part of the program that is not there yet: "<what> is not built yet", written the
// first time each text comes, so a timer or a stream of commands cannot fill the log.
//
// Threading contract: any thread (the set of reported texts is guarded).
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace vorna {

class NotBuiltLog {
public:
    void operator()(std::string_view what) const {
        {
            std::lock_guard lock(mutex_);
            if (!reported_.emplace(what).second) return;
        }
        write_debug_log(std::string(what) + " is not built yet");
    }

private:
    mutable std::mutex mutex_;
    mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace vorna
