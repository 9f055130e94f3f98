// Who a program is: its name, version, title and build identification, and the texts made of them
// (the STARTUP and EXIT lines of the main log, the main window's caption, the user agent). Both
// programs have one: VornaStudioRemote and VornaSpotRemote differ only in these values.
#pragma once

#include <string>
#include <string_view>

namespace vorna {

struct ProgramIdentity {
    std::string name = "VornaStudioRemote";  // the program file's name: logs, settings section, caption
    std::string version;                     // "1.0.0.0"
    std::string title = "Vorna REMOTE";      // the program title of the previous-instance log line
    std::string identification;              // the build text of the STARTUP and EXIT lines
    std::string agent = "VORNAREMOTE";       // the user agent's name
};

// The identity of this build of VornaStudioRemote.
ProgramIdentity studio_remote_identity();
// The identity of this build of VornaSpotRemote: its title is its file name.
ProgramIdentity spot_remote_identity();

// 46 dashes, a blank, the name, a blank, the identification, " - ", the process id, then " STARTUP "
// (or " EXIT ") and 46 dashes.
std::string startup_line(const ProgramIdentity& id, long process_id);
std::string exit_line(const ProgramIdentity& id, long process_id);
// The line logged when a running copy was brought to the front: 46 dashes, the title upper-cased
// after its first word ("Vorna REMOTE CLOSED"), 50 dashes.
std::string closed_line(const ProgramIdentity& id = studio_remote_identity());

// The main window's caption: the name, a blank and the version.
std::string main_caption(const ProgramIdentity& id);
// The agent's name, "/" and the version ("VORNAREMOTE/1.0.0.0").
std::string user_agent(const ProgramIdentity& id);

}  // namespace vorna
