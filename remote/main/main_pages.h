// Port: the pages of the main window's tab strip maintab (provided by the program's frame, which
// holds the main window; before it is built no page is on show and nothing changes).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class MainPages {
public:
    virtual void show_page(int page) = 0;  // 1..5 (1 the song archive)
    virtual int shown_page() const = 0;    // 1..5; 0 before the main window is built
    // maintab_Change: the shown page is filled again.
    virtual void maintab_Change() = 0;

protected:
    ~MainPages() = default;
};

}  // namespace vorna
