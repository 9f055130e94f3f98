// Port: the connection panel of a main window showing a studio's values (provided by the main window
// of each program).
//
// Threading contract: user-interface thread only.
#pragma once

#include <string>

namespace vorna {

class ConnectionPanelValues {
public:
    // The panel's four boxes take the values (the password in plain text) without their change
    // handlers storing them again.
    virtual void fill_connection_panel(const std::string& name, const std::string& address,
                                       const std::string& port, const std::string& password) = 0;

protected:
    ~ConnectionPanelValues() = default;
};

}  // namespace vorna
