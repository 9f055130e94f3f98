// The spot program's run-time component check (start-up, before the other component checks): the
// HTTP requests, zip files, CSV files and text buffers that a component library served are made here
// by libraries linked into the program (libcurl, libzip, the program's own CSV writer), so there is
// nothing to create or register; the check logs the versions of the libraries in use, and an error
// line for one that does not answer with a version.
//
// Threading contract: any thread (it only reads the libraries' version texts and writes the log).
#pragma once

#include <string>
#include <vector>

namespace vorna {

// One library and its version text ("" when it gave none).
struct ComponentVersion {
    std::string name;
    std::string version;
};

// The libraries in use; toolkit_version is the user-interface toolkit's (the caller knows it).
std::vector<ComponentVersion> component_versions(const std::string& toolkit_version);

// check_components (mode): logs "<name> version: <version>" for each library, or "Error: Unable to
// create <name>" for one without a version; the lines, in that order. The mode (-1 at start-up, 0 on
// request) only tells whether a registration would be repeated, which does not apply here.
std::vector<std::string> check_components(int mode, const std::string& toolkit_version);

}  // namespace vorna
