// The send button cmdtermina of both programs' connection panel while files wait for the studio.
//
// User-interface thread only.
#pragma once

#include <string>

class QPushButton;

namespace vorna {

// lampeggiatermina_Timer's step: while files wait in the upload list the send button shows and its
// caption blinks (the caption and nothing, turn about); otherwise the button hides.
void blink_send_button(QPushButton* cmdtermina, bool files_waiting, const std::string& caption);

}  // namespace vorna
