// The spot program's question dialog.
#include "spot/main/spot_question_window.h"

#include <memory>

#include "platform/core/errors.h"
#include "remote/settings/question_dialog_window.h"

namespace vorna {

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

}  // namespace vorna
