// Port: the stream URL list, as the frame asks of it after a configuration package (provided by the
// streams' URL table).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class UrlFiles {
public:
    virtual ~UrlFiles() = default;
    virtual void load_url_table() = 0;
    virtual void display_url() = 0;
};

}  // namespace vorna
