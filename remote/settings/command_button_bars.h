// Port: the program's command bars, to which a window hands each command button it builds (provided
// by the main program's command bars and by the spot program's main window).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class CommandButton;

class CommandButtonBars {
public:
    // The button takes the bars' look and its clicks go to the bars' owner of its number.
    virtual void add_command_button(CommandButton* button) = 0;

protected:
    ~CommandButtonBars() = default;
};

}  // namespace vorna
