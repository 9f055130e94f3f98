// The question dialog with freely labelled buttons (ask_with_buttons) and its placement timer.
//
// User-interface thread only. The dialog is modal for the operator but nothing waits for it: the asker
// goes on at once and its call-back gets the answer when the dialog is closed, while window events
// (timers, sockets, window messages) keep running on the program's event loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vorna {

class RemoteProgram;

struct QuestionRequest {
    std::string text;                  // the question, "|" already turned into line breaks
    std::vector<std::string> buttons;  // the captions, numbered from 11
    QWidget* owner = nullptr;
};

// Shows the question and returns at once; then gets the answer exactly once: 11 for the first button,
// 12 for the second and so on; 2 when the dialog was cancelled (Escape, its close box, or hidden by the
// program's end); 0 when it could not be shown. A dialog destroyed with its owner drops then without
// calling it. The question's title is UI text 44.
void ask_with_buttons(RemoteProgram& program, const std::string& text, const std::string& buttons,
                      QWidget* owner, std::function<void(int answer)> then);

// Tests: answers every question at once without showing a dialog (nullptr shows dialogs again).
void set_question_answerer(std::function<int(const QuestionRequest&)> answerer);

// tmaggiornadialog_Timer: once the dialog named in the timer's tag is visible, it is moved onto the
// owner's monitor and the timer stops; a dialog that is gone stops it too.
void tmaggiornadialog_Timer(RemoteProgram& program);

}  // namespace vorna
