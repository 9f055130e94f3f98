// Port: showing the element lists (provided by the playlists): the display of a list and the list
// views other windows build, which join the program's list views and their event procedures.
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class ListView;

class ElementListDisplay {
public:
    virtual ~ElementListDisplay() = default;
    // display_playlist: refreshes the view of list 0, 1 or 2 from its elements.
    virtual void display_playlist(int list) = 0;
    // A list view of another window becomes list `list` of the program's list views.
    virtual void adopt_list_view(int list, ListView* view) = 0;
};

}  // namespace vorna
