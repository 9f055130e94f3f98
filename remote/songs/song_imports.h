// Port: the song menu's codes that belong to the song import (provided by the song archive's part,
// which holds the import window and the importer).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class SongImports {
public:
    // 200 shows the import window; any other code starts songprocess with it while no run is under
    // way.
    virtual void song_import(int code) = 0;

protected:
    ~SongImports() = default;
};

}  // namespace vorna
