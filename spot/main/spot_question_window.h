// ask_with_buttons of the spot program: the shared question dialog (remote/settings/
// question_dialog_window.h) titled language text 44 over the parent window the caller passes.
//
// User-interface thread only. Nothing waits for the answer: the asker goes on at once and its
// call-back gets the answer once, when the dialog is closed: the button's number (11, 12, ...), 2 when
// it was cancelled (Escape or its close box), 0 when it could not be shown.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace vorna {

void spot_ask_with_buttons(const std::string& title, const std::string& question, const std::string& buttons,
                           QWidget* parent, std::function<void(int answer)> then);

}  // namespace vorna
