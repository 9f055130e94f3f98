/*
 * Builds the context for an update check that only reports: downloading stays off, and texts
 * points into the caller's state, which must outlive the context.
 */
#include "spot/settings/spot_update_check.h"

namespace vorna {

ComponentContext spot_update_context(const SpotState& state, const std::string& program_version,
                                     const std::string& service_base_address) {
    ComponentContext c;
    c.texts = &state.config.texts;
    c.settings.program_version = program_version;
    c.settings.service_base_address = service_base_address;
    c.settings.user_agent = state.program.user_agent;
    c.download_update = false;
    return c;
}

}  // namespace vorna
