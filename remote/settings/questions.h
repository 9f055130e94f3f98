// Port: the program's questions that do not wait: Yes/No, and the question dialog with buttons of the
// caller's choosing (provided by the program's frame, whose main window owns them).
//
// Threading contract: user-interface thread; the answer comes later, on the same thread, exactly once.
#pragma once

#include <functional>
#include <string>

namespace vorna {

class Questions {
public:
    virtual ~Questions() = default;
    // then gets true for Yes once the operator has answered.
    virtual void ask_yes_no(const std::string& text, const std::string& title,
                            std::function<void(bool yes)> then) = 0;
    // ask_with_buttons: the captions "|"-separated; then gets 11 for the first button, 12 for the
    // second and so on, 2 when the dialog was cancelled, 0 when it could not be shown.
    virtual void ask_with_buttons(const std::string& text, const std::string& buttons,
                                  std::function<void(int answer)> then) = 0;
};

}  // namespace vorna
