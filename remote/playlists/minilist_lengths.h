// Port: the length of a minilist file (provided by the list files).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

class MinilistLengths {
public:
    virtual ~MinilistLengths() = default;
    // check_minilist (name, 0, date): the total length in seconds stored in the minilist's header
    // (the name's %variables% expanded already); 0 when it cannot be read.
    virtual std::int32_t minilist_length(const std::string& name, double date) = 0;
};

}  // namespace vorna
