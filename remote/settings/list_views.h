// Port: the program's list views by list number (provided by the main program's playlistview array
// and by the spot program's main window).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class ListView;

class ListViews {
public:
    // List view `list`, nullptr when the program has none of that number (or its window is not made yet).
    virtual ListView* list_view(int list) = 0;

protected:
    ~ListViews() = default;
};

}  // namespace vorna
