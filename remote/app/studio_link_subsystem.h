// The studio link in the running program: make_studio_link with the neighbours that own the data the
// studio sends outside the link. Song records (224), artist distances (4), plays (9), announcement
// flags (19) and announcement files (232 of kind 20) go to the program's song archive; random-file
// categories (230) and URL entries (231) keep their "not built yet" defaults until the rotation and
// the streams are plugged in; the remote search and folder replies stay inside the link.
//
// Threading contract: the neighbours run inside the link's reader, on the user-interface thread.
#pragma once

#include <functional>

#include "remote/main/subsystems.h"

namespace vorna {

class RemoteProgram;

// Puts the studio link into the table; program answers the running program (nullptr before).
void install_studio_link(Subsystems& subsystems, std::function<RemoteProgram*()> program);

}  // namespace vorna
