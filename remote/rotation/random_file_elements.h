// Port: the random-file elements of list 0 as the folder picker finds the one a source with song
// variables belongs to (provided in the main program over its element lists).
//
// Threading contract: the picker's thread (the user-interface thread in the program).
#pragma once

#include <string_view>

namespace vorna {

class RandomFileElements {
public:
    // The position 0..512 in list 0 of the first random-file element whose second text equals the
    // source; -1 when none does.
    virtual int song_placeholder_position(std::string_view source) = 0;

protected:
    ~RandomFileElements() = default;
};

}  // namespace vorna
