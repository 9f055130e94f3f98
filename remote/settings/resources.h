// The files shipped with the programs (language files, fonts) and their copy into <App>.
//
// Where the shipped resources are, first match wins (a folder counts when it holds
// Languages/English.lng):
//   1. $VORNA_RESOURCES_DIR;
//   2. <folder of the program file>/resources;
//   3. <folder of the program file>/../resources;
//   4. <folder of the program file>/../share/vorna/resources (an installed layout);
//   5. <source tree>/resources, compiled in as VORNA_SOURCE_DIR (a build that runs from its build tree).
//
// Threading: start-up calls these on the user-interface thread before the language is loaded.
#pragma once

#include <string>
#include <string_view>

namespace vorna {

// The folder of the running program file, ending with "/"; empty when the system does not tell.
std::string executable_folder();

// The resources folder by the rule above, ending with "/"; empty (and logged) when none is found.
std::string find_resources_folder(std::string_view program_folder = executable_folder());

struct ResourceCopyResult {
    int copied = 0;  // files written into <App>
    int kept = 0;    // files already there and not older than the shipped ones
    int failed = 0;  // files that could not be written (logged)
};

// Copies Languages/ and Fonts/ of the resources folder into the same folders of <App> (both end with
// "/"): a file is copied when <App> lacks it or holds an older one (an updated program brings new
// texts); a newer copy in <App>, such as an operator's own edit, is kept. Each file is written to a
// temporary name and renamed, so a failed copy never leaves a half-written file behind.
ResourceCopyResult copy_resources(std::string_view resources_folder, std::string_view app_folder);

}  // namespace vorna
