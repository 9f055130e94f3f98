// The URL list's rows shown again from the stream URL table (display_url of the URL list window), after
// the table changed under it.
//
// Threading contract: user-interface thread only.
#pragma once

namespace vorna {

class UrlListDisplay {
public:
    // display_url: the rows from the table, the selection kept.
    virtual void display_url() = 0;

protected:
    ~UrlListDisplay() = default;
};

}  // namespace vorna
