// What makes the two programs of the system differ where they run on the same frame, as data: who the
// program is (its identity and command line), the folder tree it keeps under <App>, the folder of
// each kind of file the studio sends it, the pictures of its element lists, and the start-up steps its
// parts take part in. VornaStudioRemote and VornaSpotRemote have one profile each; code that both
// programs share takes the profile's table where the programs differ.
//
// Threading contract: a profile is made on first use and never changes; any thread may read it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "remote/frame/frame_steps.h"
#include "remote/process/program_identity.h"

namespace vorna {

// Where the files of one transfer kind go under <App>.
enum class TransferFolderRule : std::uint8_t {
    fixed,         // the folder as it stands
    studio_video,  // the studio settings' static-video folder, else the folder
    studio_cover,  // the studio settings' cover folder, else the folder
    per_studio,    // a folder named after the connected studio, inside the folder
};
struct TransferFolder {
    int kind;
    std::string_view folder;  // as the program names it, "\Download\Songs\"
    TransferFolderRule rule = TransferFolderRule::fixed;
};

// Where an offered file of one kind is sent from (stored form).
enum class OfferFolderRule : std::uint8_t {
    download,  // the kind's download folder ("" for a kind the program does not take: not offered)
    fixed,     // the folder as it stands ("": not offered)
    media,     // where the audio engine opens the file (media_mode), else the folder as it stands
    own,       // the path's own folder
};
struct OfferFolder {
    int kind;
    OfferFolderRule rule;
    std::string_view folder = {};
    int media_mode = 4;  // 4 an audio file, 0 a news file
};

struct ProgramProfile {
    ProgramIdentity identity;
    std::string_view usage;  // the command line's usage text
    // The folders under <App> in the order make_folders makes them, as the program names them.
    std::span<const std::string_view> folder_tree;
    // The folder of each transfer kind the program takes (a kind not listed is refused).
    std::span<const TransferFolder> transfer_folders;
    // The folder an offer of each kind is sent from; kinds not listed follow offer_other.
    std::span<const OfferFolder> offer_folders;
    OfferFolderRule offer_other = OfferFolderRule::download;
    // The kinds whose delete orders from the studio delete anything here; empty: every kind.
    std::span<const int> delete_order_kinds;
    // The pictures of the element lists' image list IML, by number from 1.
    std::span<const std::string_view> picture_names;
    // The start-up steps the program's parts take part in, in the order the start-up runs them.
    std::span<const StartupStep> startup_steps;

    // The entry of the transfer kind, nullptr for a kind the program does not take.
    const TransferFolder* transfer_folder(int kind) const;
    // The offer rule of the transfer kind.
    OfferFolder offer_folder(int kind) const;
    bool takes_delete_order(int kind) const;
};

const ProgramProfile& studio_remote_profile();
const ProgramProfile& spot_remote_profile();

// Makes every missing folder of the profile's tree under app_folder (ends with "/"), each with its
// missing parents; a failure is logged and the next folder follows. Returns the number of folders
// still missing.
int make_folders(const std::string& app_folder, const ProgramProfile& profile);

}  // namespace vorna
