// The playlist editor's filter of the edit list as its display reads it (implemented by the editor
// window, which hands itself to the element lists once it is built).
//
// Threading contract: user-interface thread.
#pragma once

#include <optional>
#include <string>

namespace vorna {

class EditListFilter {
public:
    virtual ~EditListFilter() = default;
    // The filter box's text while the filter toggle is on; nothing while it is off.
    virtual std::optional<std::string> playlist_filter() const = 0;
};

}  // namespace vorna
