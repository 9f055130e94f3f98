// Port: the song genres a random-song request chooses among (provided where the program keeps them:
// the song archive's genres in the main program, the studio's genre list in the spot program).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>
#include <vector>

namespace vorna {

class SongGenres {
public:
    // The genre names, gathered again before they are given (CanzoneContaGeneri in the main program,
    // CanzoneCaricaGeneri in the spot program); empty names are left out.
    virtual std::vector<std::string> song_genres() = 0;

protected:
    ~SongGenres() = default;
};

}  // namespace vorna
