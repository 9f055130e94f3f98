// Port: the program's main window as its other windows use it: the owner of their windows and the
// pop-up menus at the mouse (provided by the program's frame, which holds the main window). Its pages
// are MainPages (remote/main/main_pages.h).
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
    // A pop-up menu of these entries ("-" a separator) at the mouse that does not wait: then gets the
    // index of the chosen entry, or -1 once the menu has closed without a choice.
    virtual void popup_menu(const std::vector<std::string>& entries,
                            std::function<void(int chosen)> then) = 0;
};

}  // namespace vorna
