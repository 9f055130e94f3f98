// Port: the two labels of the remote folders window, the base folder and the chosen path, as the
// listing and the operator's clicks change them (provided by the window).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class RemoteFolderLabels {
public:
    // The base folder or the chosen path changed: the labels show them again.
    virtual void folder_labels_changed() = 0;

protected:
    ~RemoteFolderLabels() = default;
};

}  // namespace vorna
