// The question dialog with freely labelled buttons (ask_with_buttons) and its placement timer.
//
// User-interface thread only. The dialog is modal; while it waits, window events (timers, sockets,
// window messages) keep running.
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

// The answer: 11 for the first button, 12 for the second and so on; 2 when the dialog was cancelled
// (Escape or its close box); 0 when it could not be shown. The question's title is UI text 44.
int ask_with_buttons(RemoteProgram& program, const std::string& text, const std::string& buttons,
                     QWidget* owner);

// Tests: answers every question without showing a dialog (nullptr shows dialogs again).
void set_question_answerer(std::function<int(const QuestionRequest&)> answerer);

// tmaggiornadialog_Timer: once the dialog named in the timer's tag is visible, it is moved onto the
// owner's monitor and the timer stops; a dialog that is gone stops it too.
void tmaggiornadialog_Timer(RemoteProgram& program);

}  // namespace vorna
