// The question dialog with buttons of the caller's choosing, as both programs show it: the question
// text, one button per caption (the first answers 11, the next 12, ...), Escape or the close box 2.
//
// User-interface thread only. Nothing waits for the answer: the dialog is shown and the call returns;
// whatever hides it later (a button, a cancel, the program's end closing every window) calls then
// exactly once and the dialog goes away after. A dialog destroyed with its parent drops then.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QMessageBox;
class QWidget;

namespace vorna {

// The question's text ("|" becomes a line break) and its button captions ("|"-separated).
struct QuestionText {
    std::string text;
    std::vector<std::string> buttons;
};
QuestionText question_text(const std::string& question, const std::string& buttons);

// Shows the application-modal dialog over parent and returns it (already shown); before_show may add
// to the dialog what must see it appear.
QMessageBox* show_question_dialog(QWidget* parent, const std::string& title, const QuestionText& question,
                                  std::function<void(int answer)> then,
                                  const std::function<void(QMessageBox*)>& before_show = {});

}  // namespace vorna
