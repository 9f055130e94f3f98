// Port: the progress window progresso as other windows drive it (provided in each program by its
// progress windows; a program without one leaves it out).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class OperatorProgress {
public:
    // mostra_progresso: the caption, the label and (with_bar) the bar; the stop request is cleared.
    virtual void show_progress(const std::string& title, const std::string& text, bool with_bar) = 0;
    virtual void set_progress_label(const std::string& text) = 0;
    virtual void set_progress_value(int value, int maximum) = 0;  // maximum 0: unchanged
    virtual void hide_progress() = 0;
    // Whether the window is on show now.
    virtual bool progress_shown() const = 0;
    // Whether the operator closed the window since it was shown (progress_cancelled), and clearing
    // that request before a run that reads it starts.
    virtual bool stop_requested() const = 0;
    virtual void clear_stop_request() = 0;

protected:
    ~OperatorProgress() = default;
};

}  // namespace vorna
