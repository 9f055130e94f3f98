// The profiles of VornaStudioRemote and VornaSpotRemote.
#include "remote/frame/program_profile.h"

#include <array>

#include "platform/forms/picture_names.h"
#include "remote/settings/file_helpers.h"

namespace vorna {

namespace {

using Rule = TransferFolderRule;

constexpr std::array<std::string_view, 19> kStudioFolderTree = {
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

constexpr std::array<std::string_view, 17> kSpotFolderTree = {
    "\\Debug",
    "\\Download",
    "\\Download\\Playlist",
    "\\Download\\LogSpot",
    "\\Download\\VideoStatic",
    "\\Download\\Pictures",
    "\\Download\\AudioFiles",
    "\\Download\\Sequences",
    "\\Download\\Spot",
    "\\Download\\Banners",
    "\\Download\\News",
    "\\Plugins",
    "\\Temp",
    "\\Temp\\YouTube",
    "\\Temp\\Random",
    "\\Temp\\Jolly0",
    "\\CSV",
};

// The main program's songs, playlists, random files, media, the configuration package (16) and the
// song announcements' zip (20), both unpacked from Temp, the playlist archives and generator
// templates, and the groups.
constexpr TransferFolder kStudioTransferFolders[] = {
    {2, "\\Download\\Playlist\\"},
    {3, "\\Download\\Songs\\"},
    {4, "\\Download\\AudioFiles\\"},
    {6, "\\Download\\Random\\"},
    {14, "\\Download\\VideoStatic\\", Rule::studio_video},
    {16, "\\Temp\\"},
    {17, "\\Download\\MidStreamTag\\"},
    {19, "\\Download\\Pictures\\", Rule::studio_cover},
    {20, "\\Temp\\"},
    {26, "\\Download\\Playlist\\Archives\\"},
    {27, "\\Download\\Playlist\\Generator\\"},
    {28, "\\Download\\Grp\\"},
};

// The spot program's: the banners (12, 13), the package (16) and the spot data zip (24) in Temp, the
// song announcements, the aired log by studio (22) and the news (23).
constexpr TransferFolder kSpotTransferFolders[] = {
    {2, "\\Download\\Playlist\\"},
    {3, "\\Download\\Songs\\"},
    {4, "\\Download\\AudioFiles\\"},
    {6, "\\Download\\Random\\"},
    {12, "\\Download\\Banners\\"},
    {13, "\\Download\\Banners\\"},
    {14, "\\Download\\VideoStatic\\"},
    {16, "\\Temp\\"},
    {24, "\\Temp\\"},
    {17, "\\Download\\MidStreamTag\\"},
    {19, "\\Download\\Pictures\\"},
    {20, "\\Download\\Songs\\SongAnnouncement\\"},
    {22, "\\Download\\LogSpot\\", Rule::per_studio},
    {23, "\\Download\\News\\"},
};

constexpr StartupStep kStudioStartupSteps[] = {
    StartupStep::work_windows, StartupStep::timers,     StartupStep::outside_programs,
    StartupStep::audio,        StartupStep::debug_info, StartupStep::list_look,
    StartupStep::song_columns, StartupStep::shown,      StartupStep::ready,
};

constexpr StartupStep kSpotStartupSteps[] = {
    StartupStep::studio_link, StartupStep::timers,    StartupStep::audio,
    StartupStep::shown,       StartupStep::list_look, StartupStep::ready,
};

}  // namespace

const TransferFolder* ProgramProfile::transfer_folder(int kind) const {
    for (const TransferFolder& f : transfer_folders)
        if (f.kind == kind) return &f;
    return nullptr;
}

const ProgramProfile& studio_remote_profile() {
    static const ProgramProfile profile{
        .identity = studio_remote_identity(),
        .usage =
            "usage: VornaStudioRemote [--app-dir DIR] [--demo-connect [--demo-port N]]\n"
            "       VornaStudioRemote [--app-dir DIR] --post N WPARAM\n",
        .folder_tree = kStudioFolderTree,
        .transfer_folders = kStudioTransferFolders,
        .picture_names = kElementPictureNames,
        .startup_steps = kStudioStartupSteps,
    };
    return profile;
}

const ProgramProfile& spot_remote_profile() {
    static const ProgramProfile profile{
        .identity = spot_remote_identity(),
        .usage =
            "usage: VornaSpotRemote [--app-dir DIR] [--demo-connect [--demo-port N]]\n"
            "       VornaSpotRemote [--app-dir DIR] --post N WPARAM\n",
        .folder_tree = kSpotFolderTree,
        .transfer_folders = kSpotTransferFolders,
        .picture_names = kSpotPictureNames,
        .startup_steps = kSpotStartupSteps,
    };
    return profile;
}

int make_folders(const std::string& app_folder, const ProgramProfile& profile) {
    return make_folder_tree(app_folder, profile.folder_tree);
}

}  // namespace vorna
