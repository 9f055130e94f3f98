// The transfers' folders from the settings.
#include "remote/studiolink/settings_folders.h"

#include <filesystem>
#include <system_error>

#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"

namespace vorna {

// Both lookups read current state on each call, the configuration's list or the disk, and report
// "no folder" as an empty string.
std::string SettingsFolders::folder_list(int entry) const {
    // Testing for a negative entry first keeps the cast to size_t from turning -1 into a huge
    // index.
    return entry >= 0 && entry < static_cast<int>(config_.folder_texts.size())
               ? config_.folder_texts[static_cast<std::size_t>(entry)]
               : std::string();
}

// The error_code overload makes a failed disk query count as a missing file instead of throwing;
// the mode has no influence here.
std::string SettingsFolders::media_folder(const std::string& stored_path, int) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(local_path(stored_path), ec) ? path_folder(stored_path)
                                                                          : std::string();
}

}  // namespace vorna
