// The program's command line: the data folder, the message a second process hands to the running
// copy, and the demo connection.
//
//   VornaStudioRemote [--app-dir DIR] [--demo-connect [--demo-port N]]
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
    std::uint16_t demo_port = 0;  // --demo-port: the studio simulator's port (0 = its usual one)
    std::string error;            // a text for the operator when the line cannot be used
};

// Reads the program's own arguments before Qt has seen them: Qt's own options (-platform NAME,
// -style=NAME, --reverse, ...) are passed over for Qt, so a wrong argument is told on stderr before
// anything of Qt can fail for want of a display. "--app-dir ''" is refused, and so is any of our
// options given twice.
CommandLine parse_command_line(int argc, const char* const* argv);

}  // namespace vorna
