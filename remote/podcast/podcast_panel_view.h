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
    // While the render list is being expanded: the element label shows the text on dark red, the
    // properties label is emptied on black, the picture is cleared.
    virtual void show_expanding(const std::string& text) = 0;
    // The element being rendered (description line, extra text, picture number in the element image
    // list with 0 for none, back and text colour of both labels), the progress bar (value, maximum)
    // and the render clock.
    virtual void show_element(const std::string& line, const std::string& extra, int picture,
                              std::uint32_t back, std::uint32_t fore) = 0;
    virtual void show_progress(int value, int maximum) = 0;
    virtual void show_clock(const std::string& text) = 0;
    // The start/stop button's caption.
    virtual void set_button_caption(const std::string& caption) = 0;
    // After a render (WM_APP_PODCAST_DONE): the element texts, their tool tips and the progress bar
    // reset, the labels on the panel's background again.
    virtual void reset_display() = 0;

protected:
    ~PodcastPanelView() = default;
};

}  // namespace vorna
