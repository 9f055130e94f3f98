// Port: the studio's lists that the spot program's item pickers show, read again from the files the
// studio sent just before a picker needs them (provided by the studio data loaders,
// studio_data_loaders.h).
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include "remote/songs/song_genres.h"

namespace vorna {

// Its song_genres() reads VornaGenres.dat again (CanzoneCaricaGeneri), then gives the genre names in
// use, in their order.
class StudioPickerLists : public SongGenres {
public:
    // VornaCacheUrl.dat read again into the URL table (load_url_table: a refused file leaves the table
    // as it was).
    virtual void reload_url_table() = 0;

protected:
    ~StudioPickerLists() = default;
};

}  // namespace vorna
