// Port: the remote search window as the insert of ticked hits closes it (provided by the window).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class RemoteSearchView {
public:
    // Hides the search window and gives the main window the focus.
    virtual void hide_search_window() = 0;

protected:
    ~RemoteSearchView() = default;
};

}  // namespace vorna
