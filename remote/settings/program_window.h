// Port: the program's main window as its other windows use it: the owner of their windows, its pages
// (shown and filled again) and the pop-up menus at the mouse (provided by the program's frame, which holds the main window).
//
// Threading contract: user-interface thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vorna {

class ProgramWindow {
public:
    virtual ~ProgramWindow() = default;
    // Win_1's form, the owner of the program's other windows; nullptr before it is built.
    virtual QWidget* owner_window() = 0;
    // The page of the main window's tab strip on show (1 the song archive); 0 when there is none.
    virtual int shown_page() = 0;
    // Page `page` of the tab strip on show and the main window activated.
    virtual void show_page(int page) = 0;
    // maintab_Change: the shown page is filled again.
    virtual void maintab_Change() = 0;
    // A pop-up menu of these entries ("-" a separator) at the mouse that does not wait: then gets the
    // index of the chosen entry, or -1 once the menu has closed without a choice.
    virtual void popup_menu(const std::vector<std::string>& entries,
                            std::function<void(int chosen)> then) = 0;
};

}  // namespace vorna
