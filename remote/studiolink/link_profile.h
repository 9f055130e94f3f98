// The link data of the two programs: what makes the one studio link the main program's or the spot
// program's. The frame reader, the slots, the transfers and the panel are the same code; a profile
// says which login and package codes the program uses, which terminators and raw records it knows,
// which of the studio's texts it shows as errors and which codes it receives and sends.
//
//     StudioLinkSetup setup;
//     setup.profile = spot_link_profile();
//
// Threading contract: the profiles are constants, read on any thread.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "remote/studiolink/connection_panel.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/studio_frame.h"

namespace vorna {

struct LinkProfile {
    std::string program;  // the program's name, for the logs of the tests
    LinkOptions options;
    PanelOptions panel;
    // The codes the program sends after 0xF8 (the logout 0xED travels alone and is not among them).
    std::bitset<256> sent;
    // The studio's file announcements of kind 20 and its cover request "----" go to the song archive
    // and the pre-listen window (the main program); without, 232 of kind 20 is fetched as any kind.
    bool song_archive_files = true;
};

const LinkProfile& main_link_profile();
const LinkProfile& spot_link_profile();

// The raw records the studio sends to the spot program: the completed element (CMD_ELEMENT) only.
const RawRecordTable& spot_records_from_studio();

}  // namespace vorna
