// Port: the URL list window's list 23 and search box as the list's commands use them (provided by the
// URL list window).
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "remote/media/url_list_display.h"

namespace vorna {

class UrlListControls : public UrlListDisplay {
public:
    // The entries of the selected rows, in list order.
    virtual std::vector<std::int32_t> selected_entries() const = 0;
    // The entry's row leaves the list.
    virtual void remove_row(std::int32_t index) = 0;
    // The search box tbricercaurl, the mark of the search button 75 and a posted click on it.
    virtual std::string search_text() const = 0;
    virtual void clear_search_text() = 0;
    virtual void mark_search(bool on) = 0;
    virtual void click_search() = 0;

protected:
    ~UrlListControls() = default;
};

}  // namespace vorna
