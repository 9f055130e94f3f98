// The spot program's question dialog.
#include "spot/main/spot_question_window.h"

#include <memory>

#include "platform/core/errors.h"
#include "platform/forms/popups.h"
#include "remote/settings/question_dialog_window.h"

namespace vorna {

// Puts the spot program's questions on screen without waiting for the answer. Both member
// questions pass the caller's call-back through counted, so the count of open questions rises
// before the dialog is asked for and falls when its answer arrives. The button dialog also turns
// an exception on the way into answer 0.
void spot_ask_with_buttons(const std::string& title, const std::string& question, const std::string& buttons,
                           QWidget* parent, std::function<void(int answer)> then) {
    // A dialog that could not be shown answers 0.
    auto answer = std::make_shared<std::function<void(int)>>(std::move(then));
    try {
        show_question_dialog(parent, title, question_text(question, buttons), [answer](int a) {
            if (*answer) (*answer)(a);
        });
    } catch (...) {
        log_procedure_error("ask_with_buttons");
        if (*answer) (*answer)(0);
    }
}

std::function<void(int)> SpotQuestions::counted(std::function<void(int)> then) {
    ++open_;
    return [this, then = std::move(then)](int answer) {
        // Lowered before the call-back runs, so a call-back that asks whether a question is open
        // no longer counts this one.
        --open_;
        if (then) then(answer);
    };
}

void SpotQuestions::ask_yes_no(const std::string& text, const std::string& title,
                               std::function<void(bool yes)> then) {
    constexpr int kYesNo = 0x24;
    // Any answer other than 6, 0 included, reaches the caller as false.
    constexpr int kYes = 6;
    ask_message_box(owner_, title, text, kYesNo, counted([then = std::move(then)](int answer) {
                        if (then) then(answer == kYes);
                    }));
}

void SpotQuestions::ask_with_buttons(const std::string& text, const std::string& buttons,
                                     std::function<void(int answer)> then) {
    spot_ask_with_buttons(texts_.text(44), text, buttons, owner_, counted(std::move(then)));
}

}  // namespace vorna
