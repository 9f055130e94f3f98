// Port: the commands the studio sends, for the parts of the program that own their data (provided by
// the studio link). The link answers its own codes; each other code is its owner's to give here (a
// code nobody handles is logged as an unknown command).
//
// Threading contract: handlers are given once, while the program is wired, and run inside the link's
// reader on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "remote/studiolink/connection_slots.h"

namespace vorna {

class StudioCommands {
public:
    virtual ~StudioCommands() = default;
    // The handler of a received command code (0xF8, code, parameters).
    virtual void set_command(std::uint8_t code, CommandHandler handler) = 0;
    // CMD_FILE_AVAILABLE of transfer kind 20: a song's announcements are ready (the bytes after the
    // code).
    virtual void on_song_announcements_ready(std::function<void(std::string_view parameters)> handler) = 0;
    // CMD_COVER_REQUEST with "----": the pre-listen window shows the cover from its song's tag.
    virtual void on_cover_from_prelisten(std::function<void()> handler) = 0;
};

}  // namespace vorna
