// Port: the random-file categories loaded again after a configuration package (provided by the
// rotation's catalogue).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class RandomFiles {
public:
    virtual ~RandomFiles() = default;
    // Download/VornaRandom.dat into the categories and their dates; the random-files list is refilled.
    virtual void load_random_files() = 0;
};

}  // namespace vorna
