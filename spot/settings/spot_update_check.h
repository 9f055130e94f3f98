// The spot program's update check (menu entry 802): checkupdates with this context uses the spot
// program's user agent and only tells the operator which version is newer and where it is; nothing
// is downloaded and no program is started.
//
// Threading contract: the check waits for its web request, so it runs on a worker thread (as the
// main program's); its message reaches the window through the hub.
#pragma once

#include <string>

#include "remote/settings/components.h"
#include "spot/main/spot_state.h"

namespace vorna {

ComponentContext spot_update_context(
    const SpotState& state, const std::string& program_version,
    const std::string& service_base_address = std::string(kDefaultServiceBaseAddress));

}  // namespace vorna
