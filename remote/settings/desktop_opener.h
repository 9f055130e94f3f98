// Port: a file or address opened with the program the desktop associates with it (provided by the
// shell's open, eseguiunoscritto; tests put a recorder in its place).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class DesktopOpener {
public:
    // A local path, a stored path or a web address.
    virtual void open_with_desktop(const std::string& target) = 0;

protected:
    ~DesktopOpener() = default;
};

}  // namespace vorna
