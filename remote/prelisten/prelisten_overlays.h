// The midstream overlays of the pre-listen stream: a tag of the playing object (WM_APP_OVERLAY_CUE)
// plays the sound it carries over the song on the pre-listen output (card 11), at the studio's
// default fade and level; a time or date announcement that is not here is asked of the studio and
// waits, and its tag runs again when the file arrives while its song still plays.
//
// Threading contract: user-interface thread (the message and the received file are handled there).
#pragma once

#include <cstdint>
#include <string>

#include "remote/prelisten/midstream_overlays.h"
#include "remote/prelisten/prelisten_object.h"

namespace vorna {

class RandomDraw;

class PrelistenOverlays {
public:
    // draw: the random files of a category (nullptr: a random-file tag plays nothing);
    // announcement_folder: <App>/Download/AudioFiles/ (local, ending with "/").
    PrelistenOverlays(PrelistenObject& object, const SettingsState& config, RandomDraw* draw,
                      std::string announcement_folder);

    // run_midstream_tag for entry of the pre-listen stream's table (nothing when stream is no longer
    // the pre-listen stream's); an announcement asked of the studio is kept pending.
    void run_prelisten_tag(std::uint32_t stream, int entry);
    // A file of transfer kind 4 or 5 arrived: true when a tag waited for that kind (it runs again when
    // its song still plays); false when none did (the file is the window's).
    bool announcement_received(int kind);

private:
    // The announcement tag waiting for the studio's file: the pre-listen stream, the entry, the kind.
    struct PendingAnnouncement {
        std::uint32_t stream = 0;
        int entry = -1;
        int kind = 0;
    };

    PrelistenObject& object_;
    const SettingsState& config_;
    RandomDraw* draw_;
    std::string announcement_folder_;
    PendingAnnouncement pending_;
};

}  // namespace vorna
