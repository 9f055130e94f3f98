// Port: the list views other windows build join the program's list views and get their event
// procedures (provided by the playlists' list views).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class ListView;

class ListViewAdoption {
public:
    virtual ~ListViewAdoption() = default;
    // The view becomes list `list` of the program's list views (nothing when it already is).
    virtual void adopt_list_view(int list, ListView* view) = 0;
};

}  // namespace vorna
