// Port: the podcast panel's window as a render shows itself on it (provided by PodcastWindow once the
// playlist editor's podcast page is built).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

class PodcastPanelView {
public:
    // The element being rendered (description line, extra text, colours), the progress bar (value,
    // maximum) and the render clock.
    virtual void show_element(const std::string& line, const std::string& extra, std::uint32_t back,
                              std::uint32_t fore) = 0;
    virtual void show_progress(int value, int maximum) = 0;
    virtual void show_clock(const std::string& text) = 0;
    // The start/stop button's caption.
    virtual void set_button_caption(const std::string& caption) = 0;
    // After a render (WM_APP_PODCAST_DONE): the element texts, their tool tips and the progress bar
    // reset.
    virtual void reset_display() = 0;

protected:
    ~PodcastPanelView() = default;
};

}  // namespace vorna
