// The send button of the connection panel.
#include "remote/settings/send_button_window.h"

#include <QPushButton>

#include "platform/text/qt_text.h"

namespace vorna {

// Runs one step of the blink per call: an empty caption gets the text back and any other caption
// is cleared, so the caller's timer sets the pace.
void blink_send_button(QPushButton* cmdtermina, bool files_waiting, const std::string& caption) {
    if (!cmdtermina) return;
    if (files_waiting) {
        if (cmdtermina->isHidden()) cmdtermina->show();
        cmdtermina->setText(cmdtermina->text().isEmpty() ? to_qstring(caption) : QString());
    } else if (!cmdtermina->isHidden()) {
        cmdtermina->hide();
    }
}

}  // namespace vorna
