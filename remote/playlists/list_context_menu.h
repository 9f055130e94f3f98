// Port: the right-click menu window of a list (provided by the playlists).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class ListContextMenu {
public:
    virtual ~ListContextMenu() = default;
    virtual void show_context_menu_window(int list) = 0;
};

}  // namespace vorna
