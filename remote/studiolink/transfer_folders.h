// Port: the local folders the file transfers look into besides their kinds' folders (provided by each
// program's link part).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class TransferFolders {
public:
    // Entry i of the folder list (0..513) as stored, "" when empty.
    virtual std::string folder_list(int entry) const = 0;
    // The folder (stored) where the audio engine opens the file of the path (mode 4: an audio file,
    // 0: a news file), "" when it cannot.
    virtual std::string media_folder(const std::string& stored_path, int mode) const = 0;

protected:
    ~TransferFolders() = default;
};

}  // namespace vorna
