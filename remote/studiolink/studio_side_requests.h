// Port: a request to the studio on a side connection of its own, which receives the studio's answer
// as a file transfer (provided by the studio link): the rotation's request for a file of one of the
// studio's folders.
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class StudioSideRequests {
public:
    // The payload on a new side connection that receives a file of transfer kind `kind` into the
    // stored folder `folder` ("\Download\Random\"); its slot, or -1 when the studio is not connected
    // or no slot is free.
    virtual int send_side_request(const std::string& payload, const std::string& folder, int kind) = 0;
    // Whether the slot still connects, is connected or receives a file.
    virtual bool side_slot_busy(int slot) const = 0;
    // Whether the slot's transfer is of that kind and names that file.
    virtual bool side_slot_receives(int slot, int kind, const std::string& file_name) const = 0;
    // Whether any file transfer runs.
    virtual bool transfers_busy() const = 0;

protected:
    ~StudioSideRequests() = default;
};

}  // namespace vorna
