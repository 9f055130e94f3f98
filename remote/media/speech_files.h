// Port: the speech voices and the online services' names, as the frame asks of them after a
// configuration package and when a lookup failed (provided by the speech and online services).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class SpeechFiles {
public:
    virtual ~SpeechFiles() = default;
    virtual void load_voice_table(const std::string& path) = 0;
    // The repertoire-search service named in its failure text.
    virtual std::string repertoire_host() = 0;
};

}  // namespace vorna
