// The steps of the start-up and of the end in which the parts of a program take part. Each program's
// profile lists the start-up steps it runs, in its order; a part is called only for those.
//
// Threading contract: plain values.
#pragma once

#include <cstdint>

namespace vorna {

enum class StartupStep : std::uint8_t {
    work_windows,      // the work windows of the five pages (the main window and its tab strip exist;
                       // the main program builds each when its page is first needed)
    studio_link,       // the studio link joins the connection panel and reads the address book
    timers,            // the timers are made; those that run from the start are switched on
    outside_programs,  // the outside programs the start-up looks for
    audio,             // the audio library, the no-sound device, the cards and the running mixer
    debug_info,        // the diagnostic report
    list_look,         // the list look of every list (after the session state was read)
    song_columns,      // the song lists' columns
    shown,             // the main window is shown: the plug-in host, the first display of the
                       // editor and of list 1, the folder check, the video tool's update; the
                       // customer card and the level meters
    ready,             // the end of the start-up (the demo connection)
};

enum class EndStep : std::uint8_t {
    audio,       // notifications, DSP, the mixers and device outputs, the add-ons and the library
    sockets,     // every connection slot closed, the sockets kit released
    timers,      // the part's timers stop
    threads,     // the part's own worker threads have ended (at most 10 s)
    list_look,   // the list look's resources are freed
    placements,  // the part's own windows save their placement
};

}  // namespace vorna
