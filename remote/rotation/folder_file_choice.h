// Port: a file taken from a folder of this computer for a random-file item (filecasualedacartella),
// provided by the program's folder picker (the spot program's item pickers).
//
// Threading contract: user-interface thread only.
#pragma once

#include <string>

namespace vorna {

class FolderFileChoice {
public:
    virtual ~FolderFileChoice() = default;
    // filecasualedacartella (result, pattern, mode): result receives the path of a file of the
    // pattern's folder chosen by the random-choice mode 0..6 and is left as it was when none is; the
    // pattern gets its variables expanded in place. Returns the result.
    virtual std::string& filecasualedacartella(std::string& result, std::string& pattern, int mode) = 0;
};

}  // namespace vorna
