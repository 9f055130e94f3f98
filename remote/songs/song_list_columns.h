// Port: the columns of the song archive window's lists (provided by the song archive).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class SongListColumns {
public:
    virtual ~SongListColumns() = default;
    // impostacolonnecanzoni: the studio's column flags and the saved widths on lists 20 and 21 (after
    // each load of the studio configuration and when the column chooser closes).
    virtual void impostacolonnecanzoni() = 0;
};

}  // namespace vorna
