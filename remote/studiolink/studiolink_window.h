// The studio link of VornaStudioRemote as its Subsystems entry: the connection slots, the connection
// panel, the address book and (once built) the transfers, bound to the program's state, main window,
// message and progress windows, timers and thread table.
//
//     vorna::RemoteProgram* running = nullptr;
//     vorna::Subsystems subsystems;
//     subsystems.link = vorna::make_studio_link([&running] { return running; });
//     vorna::RemoteProgram program(std::move(options), std::move(subsystems));
//     running = &program;
//
// Threading contract: every member of the returned object runs on the user-interface thread (the
// StudioLink contract); the transfer threads it starts own only their slot and report through the
// message hub.
#pragma once

#include <functional>
#include <memory>

#include "remote/main/subsystems.h"

namespace vorna {

class RemoteProgram;

// program answers the running program, or nullptr while it does not exist yet; the link binds itself
// to it at its first use.
std::unique_ptr<StudioLink> make_studio_link(std::function<RemoteProgram*()> program);

}  // namespace vorna
