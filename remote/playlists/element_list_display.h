// Port: showing the element lists (provided by the element lists themselves).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class ElementListDisplay {
public:
    virtual ~ElementListDisplay() = default;
    // display_playlist: refreshes the view of list 0, 1 or 2 from its elements.
    virtual void display_playlist(int list) = 0;
};

}  // namespace vorna
