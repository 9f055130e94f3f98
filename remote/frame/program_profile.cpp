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

// The main program sends its audio files from where the audio engine opens them, no package, and the
// song announcements from their own folder; every other kind from its download folder.
constexpr OfferFolder kStudioOfferFolders[] = {
    {4, OfferFolderRule::media, "\\Download\\AudioFiles\\"},
    {16, OfferFolderRule::fixed},
    {20, OfferFolderRule::fixed, "\\Download\\Songs\\SongAnnouncement\\"},
};

// The spot program's: the kinds it takes from their download folders, the spots, the audio files and
// news where the audio engine opens them; any other file from its own folder.
constexpr OfferFolder kSpotOfferFolders[] = {
    {2, OfferFolderRule::download},
    {3, OfferFolderRule::download},
    {6, OfferFolderRule::download},
    {14, OfferFolderRule::download},
    {17, OfferFolderRule::download},
    {19, OfferFolderRule::download},
    {20, OfferFolderRule::download},
    {18, OfferFolderRule::fixed, "\\Download\\Spot\\"},
    {4, OfferFolderRule::media, "\\Download\\AudioFiles\\"},
    {23, OfferFolderRule::media, {}, 0},
};

// The spot program keeps only its audio files and videos in step with the studio's deletes.
constexpr int kSpotDeleteOrderKinds[] = {4, 14};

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

OfferFolder ProgramProfile::offer_folder(int kind) const {
    for (const OfferFolder& f : offer_folders)
        if (f.kind == kind) return f;
    return {kind, offer_other};
}

bool ProgramProfile::takes_delete_order(int kind) const {
    if (delete_order_kinds.empty()) return true;
    for (const int k : delete_order_kinds)
        if (k == kind) return true;
    return false;
}

const ProgramProfile& studio_remote_profile() {
    static const ProgramProfile profile{
        .identity = studio_remote_identity(),
        .usage =
            "usage: VornaStudioRemote [--app-dir DIR] [--demo-connect [--demo-port N]]\n"
            "       VornaStudioRemote [--app-dir DIR] --post N WPARAM\n",
        .folder_tree = kStudioFolderTree,
        .transfer_folders = kStudioTransferFolders,
        .offer_folders = kStudioOfferFolders,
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
        .offer_folders = kSpotOfferFolders,
        .offer_other = OfferFolderRule::own,
        .delete_order_kinds = kSpotDeleteOrderKinds,
        .picture_names = kSpotPictureNames,
        .startup_steps = kSpotStartupSteps,
    };
    return profile;
}

int make_folders(const std::string& app_folder, const ProgramProfile& profile) {
    return make_folder_tree(app_folder, profile.folder_tree);
}

}  // namespace vorna
