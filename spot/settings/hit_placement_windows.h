// Port: the windows around the spot program's placement of remote search hits: the placement's
// questions and what shows the placed hits (provided by the spot program's shell, which builds the
// search window).
//
// Threading contract: user-interface thread; an answer comes later, on the same thread.
#pragma once

#include <functional>
#include <string>

namespace vorna {

class HitPlacementWindows {
public:
    // A Yes/No question of the placement (the program's question window with the Yes and No
    // buttons) that does not wait; then(true) for Yes.
    virtual void ask_placement_question(const std::string& title, const std::string& text,
                                        std::function<void(bool yes)> then) = 0;
    // After an insert: the customer card's lists (tabcartellacliente_Change, when the card exists)
    // or the break-contents list (refresh_sequence_content_list); the focus back to the main window.
    virtual void refresh_customer_card() = 0;
    virtual void refresh_sequence_contents() = 0;
    virtual void focus_main_window() = 0;

protected:
    ~HitPlacementWindows() = default;
};

}  // namespace vorna
