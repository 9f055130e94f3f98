// make_folders.
#include "remote/main/folder_tree.h"

#include "remote/settings/file_helpers.h"

namespace vorna {

int make_folders(const std::string& app_folder) {
    int missing = 0;
    for (std::string_view stored : kFolderTree) {
        std::string local = app_folder;
        for (char c : stored.substr(1)) local += c == '\\' ? '/' : c;
        if (path_is_folder(local, 0)) continue;
        SHCreateDirectoryEx(nullptr, local);
        if (!path_is_folder(local, 0)) ++missing;
    }
    return missing;
}

}  // namespace vorna
