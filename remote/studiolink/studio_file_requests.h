// Port: asking the studio for files this program lacks (provided by the studio link).
//
// Threading contract: user-interface thread; the files arrive later, through the transfers.
#pragma once

#include <string>

namespace vorna {

class StudioFileRequests {
public:
    virtual ~StudioFileRequests() = default;
    // request_file: asks the studio for a file (its stored name) of a transfer kind, on a side slot;
    // nothing when the studio is not connected.
    virtual void request_file(const std::string& name, int kind) = 0;
    // The time (kind 4) or date (kind 5) announcement asked of the studio; it arrives in the folder
    // (a local path) under the name.
    virtual void request_announcement(int kind, const std::string& folder, const std::string& name) = 0;
};

}  // namespace vorna
