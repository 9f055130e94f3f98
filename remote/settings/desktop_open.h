// Port: a file or an address opened by the desktop's program for it (provided by the outside programs:
// eseguiunoscritto).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class DesktopOpen {
public:
    virtual ~DesktopOpen() = default;
    // eseguiunoscritto (target, "", 1): web addresses in their program, a local file or folder with its
    // associated program; an executable file is never opened.
    virtual void open_with_desktop(const std::string& target) = 0;
};

}  // namespace vorna
