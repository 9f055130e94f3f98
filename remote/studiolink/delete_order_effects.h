// Port: what a delete order of the studio changes here besides the file it deletes (provided in the
// main program by its song archive, random files, streams and element lists; the spot program's
// orders delete files only).
//
// Threading contract: user-interface thread (the orders arrive inside the link's reader).
#pragma once

#include <string>

namespace vorna {

class DeleteOrderEffects {
public:
    virtual ~DeleteOrderEffects() = default;
    // The song of that file name is forgotten (kind 3), the random-file category and the URL entry
    // of that name are reset (kinds 6 and 9): true when there was one.
    virtual bool delete_song(const std::string& name) = 0;
    virtual bool reset_random_category(const std::string& name) = 0;
    virtual bool clear_url_entry(const std::string& address) = 0;
    // The video mark of the song of that file name is cleared (kind 14).
    virtual void clear_song_video_mark(const std::string& name) = 0;
    // The playlist tab's file lists (kinds 2, 26 and 27) and the group list (kind 28) are read again.
    virtual void pltab_Click() = 0;
    virtual void aggiorna_elenco_gruppi() = 0;
};

}  // namespace vorna
