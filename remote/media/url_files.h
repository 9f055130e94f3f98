// Port: the stream URL list, the speech voices and the online services' names, as the frame asks of
// them after a configuration package (provided by the streams).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class UrlFiles {
public:
    virtual ~UrlFiles() = default;
    virtual void load_url_table() = 0;
    virtual void display_url() = 0;
    virtual void load_voice_table(const std::string& path) = 0;
    // The repertoire-search service named in its failure text.
    virtual std::string repertoire_host() = 0;
};

}  // namespace vorna
