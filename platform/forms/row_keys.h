// The entry number a list-view row carries in its tag, as the list windows read it back.
//
// Threading contract: none (a pure function).
#pragma once

#include <cstdint>
#include <string_view>

namespace vorna {

// The decimal number of a row's tag; 0 when the tag holds anything but digits, or when the number
// read so far passes `guard` before the last digit (a tag far longer than any entry number of the
// list). Callers check the result against their list's range of entries.
inline std::int32_t row_key(std::string_view tag, std::int32_t guard) {
    std::int32_t v = 0;
    for (const char c : tag) {
        if (c < '0' || c > '9' || v > guard) return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace vorna
