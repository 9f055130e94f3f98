// Port: a changed random-file category sent to the studio (provided by the rotation's catalogue).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>

namespace vorna {

class CategoryUpdates {
public:
    // RemoteUpdate(index, 6): the entry's 1208 bytes to the studio; nothing for an index outside
    // 1..5000.
    virtual void send_category(std::int32_t index) = 0;

protected:
    ~CategoryUpdates() = default;
};

}  // namespace vorna
