// Port: whether the studio link is moving a file right now (provided by the link's file transfers).
//
// Threading contract: user-interface thread, where the transfer slots are opened and closed.
#pragma once

namespace vorna {

class TransferActivity {
public:
    // True while one of the side slots 1..30 has a socket.
    virtual bool transfers_busy() const = 0;

protected:
    ~TransferActivity() = default;
};

}  // namespace vorna
