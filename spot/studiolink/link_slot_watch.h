// Port: what the spot program's main loop asks of the studio link's connection slots each second:
// the time-out of the slots that went idle, and whether a transfer still runs before the idle rule
// ends the program (provided by the spot program's studio link).
//
// Threading contract: user-interface thread only.
#pragma once

namespace vorna {

class LinkSlotWatch {
public:
    // tcp_timeout: closes the slots idle for 65 s.
    virtual void close_idle_slots() = 0;
    // A slot 1..30 has a socket.
    virtual bool transfers_busy() const = 0;

protected:
    ~LinkSlotWatch() = default;
};

}  // namespace vorna
