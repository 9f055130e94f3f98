// Port: the rows of the song archive window's lists 20 and 21 as they follow the song table
// (provided by the song archive window).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>

namespace vorna {

class SongListRows {
public:
    // A new song gets a row, a changed song's row is shown again, a forgotten song's row leaves.
    virtual void add_song_list_item(int list, std::int32_t index, int icon = 1) = 0;
    virtual void refresh_song_list_item(int list, std::int32_t index) = 0;
    virtual void remove_list_item(int list, std::int32_t index) = 0;
    // listacanzoniricarica: list 20 made again from the whole table.
    virtual void listacanzoniricarica() = 0;
    // aggiorna_cbgenere: the genre filters made again from the table's genres.
    virtual void aggiorna_cbgenere() = 0;

protected:
    ~SongListRows() = default;
};

}  // namespace vorna
