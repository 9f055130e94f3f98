// Port: the side connections (slots 1 to 30) as other parts of the program use them for requests of
// their own and ask about them (provided by the studio link).
//
// Threading contract: user-interface thread; the transfer threads report through the message hub.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

// What a side slot is set to receive: its transfer kind and file name.
struct SideSlotTransfer {
    std::int32_t kind = 0;
    std::string file_name;
};

class StudioSideSlots {
public:
    virtual ~StudioSideSlots() = default;
    // A request of the part's own (0xF8, code, parameters) on a free side slot whose answer is a file
    // of the kind for the folder (stored form): the slot, -1 when the control connection is closed or
    // no side slot is free.
    virtual int send_side_request(const std::string& folder, std::int32_t kind,
                                  const std::string& payload) = 0;
    // Whether the slot has a socket, connects or carries a transfer.
    virtual bool side_slot_busy(int slot) const = 0;
    // What the slot is set to receive.
    virtual SideSlotTransfer side_slot_transfer(int slot) const = 0;
    // transfers_busy: true while one of slots 1..30 has a socket or connects.
    virtual bool transfers_busy() const = 0;
};

}  // namespace vorna
