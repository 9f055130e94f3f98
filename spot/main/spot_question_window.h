// ask_with_buttons of the spot program: the shared question dialog (remote/settings/
// question_dialog_window.h) titled language text 44 over the parent window the caller passes; and the
// program's questions as the OperatorQuestions port, over its main window.
//
// User-interface thread only. Nothing waits for the answer: the asker goes on at once and its
// call-back gets the answer once, when the dialog is closed: the button's number (11, 12, ...), 2 when
// it was cancelled (Escape or its close box), 0 when it could not be shown.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/settings/operator_questions.h"

namespace vorna {

void spot_ask_with_buttons(const std::string& title, const std::string& question, const std::string& buttons,
                           QWidget* parent, std::function<void(int answer)> then);

// The Yes/No box and the question with buttons (titled language text 44), over the owner window
// (none: the active window).
class SpotQuestions final : public OperatorQuestions {
public:
    SpotQuestions(const LanguageTexts& texts, QWidget* owner) : texts_(texts), owner_(owner) {}
    void ask_yes_no(const std::string& text, const std::string& title,
                    std::function<void(bool yes)> then) override;
    void ask_with_buttons(const std::string& text, const std::string& buttons,
                          std::function<void(int answer)> then) override;
    bool question_open() const override { return open_ > 0; }

private:
    // then, counted as open until it is answered.
    std::function<void(int)> counted(std::function<void(int)> then);

    const LanguageTexts& texts_;
    QPointer<QWidget> owner_;
    int open_ = 0;
};

}  // namespace vorna
