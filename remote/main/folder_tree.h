// The folder tree under <App> that the program works in, and make_folders, which creates what is
// missing of it (at start-up and after the local mirror is reset).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vorna {

// The folders in the order make_folders creates them, as the program names them.
inline constexpr std::array<std::string_view, 19> kFolderTree = {
    "\\Debug",
    "\\Download",
    "\\Download\\Playlist",
    "\\Download\\Songs",
    "\\Download\\Songs\\SongAnnouncement",
    "\\Download\\VideoStatic",
    "\\Download\\Random",
    "\\Download\\Pictures",
    "\\Download\\AudioFiles",
    "\\Download\\Sequences",
    "\\Download\\Spot",
    "\\Download\\Banners",
    "\\Plugins",
    "\\Temp",
    "\\Temp\\YouTube",
    "\\Temp\\Random",
    "\\Temp\\Jolly0",
    "\\CSV",
    "\\Download\\MidStreamTag\\",
};

// Creates every missing folder of the tree under app_folder (ends with "/"), each with its missing
// parents; a failure is logged by SHCreateDirectoryEx and the next folder follows. Returns the number
// of folders that are missing afterwards.
int make_folders(const std::string& app_folder);

}  // namespace vorna
