// Port: a free entry of the stream URL table for a new stream (provided by the URL table).
//
// Threading contract: user-interface thread only, like the table.
#pragma once

#include <cstdint>

namespace vorna {

class UrlSlots {
public:
    // find_url_slot: a free entry 1..255 cleared to zeros (never-used entries before temporary ones),
    // 0 when the table is full.
    virtual std::int32_t find_url_slot() = 0;

protected:
    ~UrlSlots() = default;
};

}  // namespace vorna
