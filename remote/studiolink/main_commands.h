// A program's table of received command codes (by its link profile): what the studio link does
// itself, and a stand-in for each code another part of the program owns, which logs "<owner>: <code> is not
// built yet" (once) until that part gives its handler (StudioCommands::set_command).
//
// Threading contract: the handlers run inside tcp_get on the user-interface thread.
#pragma once

#include <functional>

#include "remote/studiolink/connection_panel.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/link_profile.h"

namespace vorna {

class FileTransfers;
class NotBuiltLog;

// Installs every received code of the main program: the login reply (233), the remote-audio port
// (16), the element (237, into the session's shared element buffer), the transfer codes (20, 204, 210,
// 225, 226, 228, 232, 254) when transfers are given, and the stand-ins of the others' codes (224, 4,
// 9, 19 of the song archive, 230 of the rotation, 231 of the streams, 21-23 and 201-203 of the remote
// search and folders; 232 of kind 20 and 20 with "----").
// element_completed runs after the element is in the buffer (the remote search waits for it);
// remote_audio_port after a remote-audio port was stored into its slot (the request waits for it).
// Installs the received codes a program's link handles itself: the login reply (the profile's login
// code), the remote-audio port (16), the element (237), the transfer codes with the profile's package
// code when transfers are given, and the profile's stand-ins; install_main_commands below is the main
// program's profile.
void install_link_commands(ConnectionSlots& link, ConnectionPanel& panel, LinkSession& session,
                           FileTransfers* transfers, const NotBuiltLog& not_built, const LinkProfile& profile,
                           std::function<void()> element_completed = {},
                           std::function<void(int slot)> remote_audio_port = {});

void install_main_commands(ConnectionSlots& link, ConnectionPanel& panel, LinkSession& session,
                           FileTransfers* transfers, const NotBuiltLog& not_built,
                           std::function<void()> element_completed = {},
                           std::function<void(int slot)> remote_audio_port = {});

}  // namespace vorna
