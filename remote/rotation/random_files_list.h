// Port: list 22 of the random-files window as the catalogue tells it what changed (provided by the
// random-files window).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <span>

namespace vorna {

class RandomFilesList {
public:
    virtual ~RandomFilesList() = default;
    // casuali_display: the list again from the whole table (sorted again when sort is set).
    virtual void casuali_display(bool sort) = 0;
    // The categories received since the last refresh, in index order, each once: their rows are
    // added, rewritten or removed (an entry emptied or withheld leaves the list).
    virtual void refresh_categories(std::span<const std::int32_t> indices) = 0;
};

}  // namespace vorna
