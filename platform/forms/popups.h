// A pop-up menu and a question box that do not wait: the caller goes on at once and its call-back gets
// the answer once, from the event loop, when the menu or the box has closed.
//
// User-interface thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vorna {

// The entries ("-" is a separator) at the mouse pointer; then gets the chosen entry's index, or -1
// when none was chosen. Nothing is answered when the owner window goes first.
void popup_menu_at_cursor(QWidget* owner, const std::vector<std::string>& entries,
                          std::function<void(int chosen)> then);

// A question with the message-box flags 0x24 (yes, no) or 0x23 (yes, no, cancel), application-modal
// over owner; then gets 6 (yes), 7 (no) or 2 (cancel). Escape and the close box answer
// cancel, or no where there is no cancel.
void ask_message_box(QWidget* owner, const std::string& caption, const std::string& text, int flags,
                     std::function<void(int answer)> then);

}  // namespace vorna
