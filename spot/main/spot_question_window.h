// ask_with_buttons of the spot program: the question with buttons of the caller's choosing (the first
// 11, the next 12, ...), shown over the parent window the caller passes.
//
// User-interface thread only. Nothing waits for the answer: the asker goes on at once and its
// call-back gets the answer once, when the dialog is closed: the button's number, 2 when it was
// cancelled (Escape or its close box), 0 when it could not be shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vorna {

struct SpotQuestion {
    std::string text;                  // "|" turned into line breaks
    std::vector<std::string> buttons;  // the captions, numbered from 11
};

// title: language text 44.
void spot_ask_with_buttons(const std::string& title, const std::string& question, const std::string& buttons,
                           QWidget* parent, std::function<void(int answer)> then);

// The question as the dialog shows it.
SpotQuestion spot_question(const std::string& question, const std::string& buttons);

}  // namespace vorna
