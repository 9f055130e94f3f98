// Port: a command of the main window's menu run as if the operator chose it (provided over the main
// window, which the start-up builds; before it exists nothing runs).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class MainMenuEvents {
public:
    // Win_1_MenuEvent: the entry's command, under the same checks as the operator's choice.
    virtual void Win_1_MenuEvent(int id) = 0;

protected:
    ~MainMenuEvents() = default;
};

}  // namespace vorna
