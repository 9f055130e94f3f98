// Port: stepping a list view to its neighbouring row as the arrow keys do, and opening that row as a
// click on its first column does (provided by the playlists' list views). The pre-listen window steps
// through the list it was opened from with it.
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class ListRowSteps {
public:
    virtual ~ListRowSteps() = default;
    // List view `list` gets the up (up true) or down arrow key, its click position becomes its first
    // column and its click handler runs (which pre-listens the row now selected); false when that list
    // view does not exist.
    virtual bool step_list_row(int list, bool up) = 0;
};

}  // namespace vorna
