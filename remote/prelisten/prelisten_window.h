// Port: the pre-listen window as other parts ask of it (provided by the pre-listen window).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

class QWidget;

namespace vorna {

class PrelistenWindow {
public:
    virtual ~PrelistenWindow() = default;
    // "Preascolto", nullptr until it is built.
    virtual QWidget* window() = 0;
    // Shortcut 41 (the lookup button) and 90 (play or stop) while the window is visible.
    virtual void lookup_shortcut() = 0;
    virtual void play_shortcut() = 0;
    // The stream title of the pre-listen channel into the window's `nuovonome`.
    virtual void show_stream_title(const std::string& title) = 0;
    // The composers of a song arrived (WM_APP_COMPOSERS_DONE with a count above 0); the lookup
    // button cmdscaricaautori is enabled again after any answer.
    virtual void composers_received(int song) = 0;
    virtual void enable_composer_lookup() = 0;
};

}  // namespace vorna
