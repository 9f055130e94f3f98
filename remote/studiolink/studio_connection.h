// Port: the connection slots as the rest of the program asks about them (provided by the studio
// link).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class StudioConnection {
public:
    virtual ~StudioConnection() = default;
    // Whether the control connection (slot 0) has a socket.
    virtual bool connected() const = 0;
    // Closes the slot's socket and frees the slot.
    virtual void tcp_close(int slot) = 0;
    // The operator's level as the login reply gave it (0, 1, 2; 0 before a login).
    virtual int login_level() const = 0;
};

}  // namespace vorna
