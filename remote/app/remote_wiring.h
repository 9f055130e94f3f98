// The subsystems VornaStudioRemote runs on: the table of Subsystems with every built subsystem put in
// by its install function, the others left at their "not built yet" defaults.
//
// A subsystem that is finished plugs in with one line in wired_subsystems() (remote_wiring.cpp):
//     install_<subsystem>(subsystems);
// Its object gets the program through Subsystem::attach and replaces the defaults it builds; an
// install function that wants the program before it exists takes the getter `program` instead, which
// answers the program once make_remote_program has made it (nullptr before). The subsystems still
// being built plug in the same way:
//     other windows    the playlist menu opens the windows of the pre-listen, recorder, rotation,
//                      streams and event dialog through PlaylistMenuServices, and the list views reach
//                      pre-listen and remote folders through PlaylistViewHooks: their entries are set in
//                      remote/app/playlists_subsystem.cpp once those subsystems offer them
//
// Threading contract: user-interface thread (the program is made there).
#pragma once

#include <functional>
#include <memory>

#include "remote/main/remote_program_window.h"
#include "remote/main/subsystems.h"

namespace vorna {

// The table with every finished subsystem installed; options gives the installation settings that
// subsystems take when they are made (the container key's constant, the component settings).
Subsystems wired_subsystems(const std::function<RemoteProgram*()>& program,
                            const ProgramOptions& options = {});

// Reads <App>/VornaStudioRemote.ini (program_settings.h) into options; what the file does not set keeps
// the value options already has.
void apply_program_settings(ProgramOptions& options);

// VornaStudioRemote on its wired subsystems with the installation settings applied (not started yet).
std::unique_ptr<RemoteProgram> make_remote_program(ProgramOptions options);

}  // namespace vorna
