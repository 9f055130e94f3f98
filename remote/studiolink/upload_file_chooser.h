// Port: the add-files chooser of the upload list (provided by each program's main window side).
//
// Threading contract: user-interface thread; the answer comes later, on the same thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vorna {

class UploadFileChooser {
public:
    virtual ~UploadFileChooser() = default;
    // Opens the chooser without waiting: chosen gets the files (local paths) once the operator has
    // chosen, not at all when cancelled.
    virtual void choose_upload_files(std::function<void(std::vector<std::string> files)> chosen) = 0;
};

}  // namespace vorna
