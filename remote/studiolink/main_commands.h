// A program's table of received command codes (by its link profile): what the studio link does
// itself. A code another part of the program owns is that part's to install (StudioCommands::set_command);
// until it has, a frame with the code is logged as an unknown command and changes nothing.
//
// Threading contract: the handlers run inside tcp_get on the user-interface thread.
#pragma once

#include <functional>

#include "remote/studiolink/connection_panel.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/link_profile.h"

namespace vorna {

class FileTransfers;

// Installs the received codes a program's link handles itself: the login reply (the profile's login
// code), the remote-audio port (16), the element (237, into the session's shared element buffer) and,
// when transfers are given, the transfer codes (20, 204, 210, the profile's package code, 226, 228,
// 232, 254). The other codes are their owners': in the main program the song archive's (224, 4, 9, 19,
// 232 of kind 20), the rotation's (230), the streams' (231), the pre-listen window's (20 with "----"),
// and the remote search and folders' (21-23, 201-203, which StudioLink gives).
// element_completed runs after the element is in the buffer (the remote search waits for it);
// remote_audio_port after a remote-audio port was stored into its slot (the request waits for it).
void install_link_commands(ConnectionSlots& link, ConnectionPanel& panel, LinkSession& session,
                           FileTransfers* transfers, const LinkProfile& profile,
                           std::function<void()> element_completed = {},
                           std::function<void(int slot)> remote_audio_port = {});

// install_link_commands on the main program's profile.
void install_main_commands(ConnectionSlots& link, ConnectionPanel& panel, LinkSession& session,
                           FileTransfers* transfers, std::function<void()> element_completed = {},
                           std::function<void(int slot)> remote_audio_port = {});

}  // namespace vorna
