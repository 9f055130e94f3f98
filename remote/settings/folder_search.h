// Port: the folder of the folder list that holds a file (provided by the configuration's folder list,
// as part of FolderDirectory).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class FolderSearch {
public:
    // The stored folder (ending with "\") that holds a file of that name, "" when none does.
    virtual std::string find_in_folder_list(const std::string& file_name) = 0;

protected:
    ~FolderSearch() = default;
};

}  // namespace vorna
