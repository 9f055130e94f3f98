// Port: loading the customers, the commercial breaks and the liner sets again after a configuration
// package (provided by the playlists).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class BreakFiles {
public:
    virtual ~BreakFiles() = default;
    virtual void load_customers_and_sequences() = 0;
    virtual void aggiornavirgola(const std::string& path) = 0;  // VornaLiners.cfg
};

}  // namespace vorna
