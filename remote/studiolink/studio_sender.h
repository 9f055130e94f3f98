// Port: sending one payload to the studio on the control connection (provided by the studio link).
//
// Threading contract: user-interface thread; the link paces the connection as it needs.
#pragma once

#include <string>

namespace vorna {

class StudioSender {
public:
    virtual ~StudioSender() = default;
    // Slot 0: the payload (0xF8, code, parameters; no closing zero byte) goes out when the slot is
    // connected and logged in; nothing otherwise.
    virtual void send_to_studio(std::string payload) = 0;
};

}  // namespace vorna
