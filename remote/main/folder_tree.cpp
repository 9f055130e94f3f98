// make_folders.
#include "remote/main/folder_tree.h"

#include "remote/settings/file_helpers.h"

namespace vorna {

// Passes the fixed folder list on and returns the helper's result unchanged.
int make_folders(const std::string& app_folder) { return make_folder_tree(app_folder, kFolderTree); }

}  // namespace vorna
