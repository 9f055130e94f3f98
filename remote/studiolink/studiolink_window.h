// The studio link of VornaStudioRemote as its Subsystems entry: the connection slots, the connection
// panel, the address book, the transfers and the upload queue, the record senders, and the remote
// search and remote folders with their windows, bound to the program's state, main window, message
// and progress windows, timers, command bars and thread table.
//
//     vorna::RemoteProgram* running = nullptr;
//     vorna::Subsystems subsystems;
//     subsystems.link = vorna::make_studio_link([&running] { return running; });
//     vorna::RemoteProgram program(std::move(options), std::move(subsystems));
//     running = &program;
//
// The received codes whose data the link does not own (song records, artist distances, plays,
// announcements, random categories, URL entries, the element of CMD_ELEMENT) go to the neighbours the
// program gives; the remote search and folder replies (201-203, 21-23) go to the link's own remote
// search, after CMD_ELEMENT too.
//
// Threading contract: every member of the returned object runs on the user-interface thread (the
// StudioLink contract); the transfer threads it starts own only their slot and report through the
// message hub.
#pragma once

#include <functional>
#include <memory>

#include "remote/main/subsystems.h"
#include "remote/studiolink/main_commands.h"

namespace vorna {

class RemoteProgram;

// What the program gives the link besides itself.
struct StudioLinkParts {
    // The owners of the received data outside the link; empty: those codes are logged as not built.
    std::unique_ptr<LinkNeighbours> neighbours;
};

// program answers the running program, or nullptr while it does not exist yet; the link binds itself
// to it at its first use.
std::unique_ptr<StudioLink> make_studio_link(std::function<RemoteProgram*()> program,
                                             StudioLinkParts parts = {});

}  // namespace vorna
