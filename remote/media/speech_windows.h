// Port: the speech window as the playlist menu and the command bar ask for it (provided by the online
// services).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class SpeechWindows {
public:
    virtual ~SpeechWindows() = default;
    // build_formspeech_window (playlist menu 8): shows the speech window on the editor's working element.
    virtual void build_formspeech_window() = 0;
    // The command bar's buttons 180..182.
    virtual void speech_window_buttons(int number) = 0;
};

}  // namespace vorna
