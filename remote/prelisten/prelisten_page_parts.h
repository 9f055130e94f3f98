// Port: the parts of the pre-listen window's pages that reach out of the window (provided by the page
// actions, prelisten_page_actions_window.h): they bind to its controls once it is built, fill their part
// of a page after pretab1_Change and follow the window's close.
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class Form;

class PrelistenPageParts {
public:
    virtual ~PrelistenPageParts() = default;
    // The window was built: its controls are bound.
    virtual void bind(Form* form) = 0;
    // pretab1_Change filled page `page`: the parts of it kept here.
    virtual void page_filled(int page) = 0;
    // The window closed on an object opened from list `origin_list`.
    virtual void window_closed(int origin_list) = 0;
};

}  // namespace vorna
