// Port: questions to the operator that do not wait (provided by the main window's question dialogs).
//
// Threading contract: user-interface thread; the answer comes later, on the same thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vorna {

class OperatorQuestions {
public:
    // Yes or No: then gets true for Yes.
    virtual void ask_yes_no(const std::string& text, const std::string& title, std::function<void(bool yes)> then) = 0;
    // Freely labelled buttons ("|" between captions): then gets 11, 12, ... for them, 2 when closed.
    virtual void ask_with_buttons(const std::string& text, const std::string& buttons,
                                  std::function<void(int answer)> then) = 0;
    // Whether a question dialog is open already (a part asks nothing more then).
    virtual bool question_open() const = 0;

protected:
    ~OperatorQuestions() = default;
};

}  // namespace vorna
