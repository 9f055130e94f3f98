// Port: the progress window `progresso` as other parts show their work in it (provided by the
// program's frame, which holds the progress windows).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // mostra_progresso: caption = title, label = text, the bar shown only with_bar.
    virtual void mostra_progresso(const std::string& title, const std::string& text, bool with_bar) = 0;
    virtual void hide_progress() = 0;
};

}  // namespace vorna
