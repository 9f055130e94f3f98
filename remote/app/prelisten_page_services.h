// What the pre-listen window's outward page handlers (PrelistenPageActions) take of the running
// program, through its ports.
//
// Threading contract: user-interface thread.
#pragma once

#include <memory>

#include "remote/prelisten/prelisten_page_actions_window.h"
#include "remote/songs/song_services.h"

namespace vorna {

class DatePicker;
class RemoteProgram;

// The message window, slot 0 of the studio link and the folder list, as the trailer writers take them.
SongServices studio_song_services(RemoteProgram& program);

// The services on the program's ports; picker is the date picker the handlers open (owned by the
// caller, built on first use).
PageActionServices page_action_services(RemoteProgram& program, std::unique_ptr<DatePicker>& picker);

}  // namespace vorna
