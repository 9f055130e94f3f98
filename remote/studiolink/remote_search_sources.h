// Port: what the program knows of a remote search hit's file before the studio is asked for it: the
// song archive's song of that file and the media found here (provided by each program: the main
// program's song archive and audio engine, the spot program's search, which keeps no song archive).
//
// Threading contract: user-interface thread.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class HitSources {
public:
    // dammicanzonedaoggetto (element, 6): the element takes the fields of the song whose file it
    // names (its kind becomes song); no such song leaves it as it is.
    virtual void fill_from_song(playout_element& element) = 0;
    // sound_header1 (element, 1): true when the file is here (its length and cue points filled in).
    virtual bool open_local_media(playout_element& element) = 0;

protected:
    ~HitSources() = default;
};

}  // namespace vorna
