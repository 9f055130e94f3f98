// The spot program's run-time component check: the versions of the libraries in use.
#include "spot/settings/spot_components.h"

#include "platform/core/log.h"
#include "platform/http/http_client.h"
#include "platform/zip/zip_archive.h"

namespace vorna {

// The order here is the order of the log lines; toolkit_version is passed in because this code
// does not ask the Qt library itself.
std::vector<ComponentVersion> component_versions(const std::string& toolkit_version) {
    return {{"libcurl", http_library_version()}, {"libzip", zip_library_version()}, {"Qt", toolkit_version}};
}

// Collects the lines first and then logs them, so the log and the returned list hold the same
// texts in the same order. A libzip entry with version "" gives "Error: Unable to create libzip".
std::vector<std::string> check_components(int mode, const std::string& toolkit_version) {
    std::vector<std::string> lines;
    for (const ComponentVersion& c : component_versions(toolkit_version)) {
        lines.push_back(c.version.empty() ? "Error: Unable to create " + c.name
                                          : c.name + " version: " + c.version);
    }
    if (mode == 0) lines.push_back("The registration of a component library does not apply on this system");
    for (const std::string& line : lines) write_debug_log(line);
    return lines;
}

}  // namespace vorna
