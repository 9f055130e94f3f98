// The program's command line: the data folder, the message a second process hands to the running
// copy, and the demo connection.
//
//   VornaStudioRemote [--app-dir DIR] [--demo-connect]
//   VornaStudioRemote [--app-dir DIR] --post N WPARAM      sends WM_APP+N with WPARAM to the copy
//                                                         running on DIR and exits
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorna {

struct CommandLine {
    std::string app_dir;  // "" when not given
    bool post = false;
    std::uint32_t post_number = 0;  // n of WM_APP+n
    std::int64_t post_wparam = 0;
    bool demo_connect = false;
    std::string error;  // a text for the operator when the line cannot be used
};

CommandLine parse_command_line(int argc, const char* const* argv);

}  // namespace vorna
