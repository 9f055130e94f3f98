// Port: songs put into the element lists by the song archive window's insert and append buttons
// (provided by the element lists).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>

namespace vorna {

class ElementListSongs {
public:
    // Whether the target list has no free place left.
    virtual bool list_is_full() = 0;
    // aggiungi_canzone: the song as an element at the target list's insert position.
    virtual void aggiungi_canzone(std::int32_t song) = 0;

protected:
    ~ElementListSongs() = default;
};

}  // namespace vorna
