// Port: the random-file categories loaded again after a configuration package (provided by the
// rotation).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class RandomFiles {
public:
    virtual ~RandomFiles() = default;
    virtual void load_random_files() = 0;  // Download/VornaRandom.dat and VornaGenres.dat
};

}  // namespace vorna
