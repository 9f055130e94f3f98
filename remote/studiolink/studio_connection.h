// Port: the connection slots as the rest of the program asks about them (provided by the studio
// link).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorna {

class StudioConnection {
public:
    virtual ~StudioConnection() = default;
    // Whether the control connection (slot 0) has a socket.
    virtual bool connected() const = 0;
    // Closes the slot's socket and frees the slot.
    virtual void tcp_close(int slot) = 0;
    // The studio's data as they stood at the last login, which its configuration package replaces
    // (remote/settings/config_package.h); nullopt before the first login.
    virtual std::optional<std::vector<std::string>> mirror_at_login() const = 0;
    // The studio's login answer: the operator's level (0..2) and its second field (a name); 0 and ""
    // before the first login.
    virtual std::int32_t login_level() const = 0;
    virtual std::string login_name() const = 0;
};

}  // namespace vorna
