// Loading the studio configuration block from VornaStudiocfg.tmp.
#include "remote/studiolink/studio_settings_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"

namespace vorna {

// Reads the whole file into memory, checks the version in front and only then copies the block
// behind it. The caller's block is zeroed before the file is opened, so a rejected file never
// leaves old settings in place. The hooks for messages, program end and list looks may be empty
// and are then skipped. The result tells only whether the version matched, not whether the block
// was complete.
bool load_studio_settings(studio_settings_block& block, const StudioSettingsHooks& hooks,
                          const std::string& path) {
    bool accepted = false;
    guarded("load_studio_settings", [&] {
        const auto text = [&](int n) { return hooks.text ? hooks.text(n) : std::string(); };
        const std::string file = path.empty() ? app_path("Download\\VornaStudiocfg.tmp") : path;
        std::memset(&block, 0, sizeof block);

        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes;
        if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        float version = 0;
        // A missing file, or one of fewer than 4 bytes, leaves the version at 0 and so takes the
        // same path as a wrong version.
        if (bytes.size() >= sizeof version) std::memcpy(&version, bytes.data(), sizeof version);
        if (version != kStudioSettingsVersion) {
            // The version as "d.dd": 8.80 is shown as 1.80.
            char two_places[32];
            std::snprintf(two_places, sizeof two_places, "%.2f", static_cast<double>(version));
            const std::string found = two_places;
            // Only the two decimals of the found version are kept: "8.80" gives "80" and is shown
            // as "1.80", and a missing file's "0.00" as "1.00".
            const std::string shown = "1." + (found.size() > 2 ? found.substr(2, 2) : std::string());
            if (hooks.message_box) {
                hooks.message_box(text(786), text(1228) + " " + vb_cstr_single(kStudioSettingsVersion) +
                                                 "\r\n" + text(1555) + " " + shown);
            }
            write_debug_log("VornaStudiocfg.tmp has version " + found + ", not " +
                            vb_cstr_single(kStudioSettingsVersion));
            if (hooks.end_program) hooks.end_program("1");
            return;
        }
        accepted = true;
        // This cannot wrap below zero: an accepted version means that at least its own 4 bytes
        // were read.
        const std::size_t held = bytes.size() - sizeof version;
        if (held != sizeof block) {
            write_debug_log("VornaStudiocfg.tmp holds " + std::to_string(held) + " bytes of a block of " +
                            std::to_string(sizeof block));
        }
        // The smallest of three sizes limits the copy: what the file holds, what the block can
        // take and what the program reads. With a full block of 50,076 bytes and block_bytes at
        // 50,012, the last 64 bytes stay zero.
        std::memcpy(&block, bytes.data() + sizeof version, std::min({held, sizeof block, hooks.block_bytes}));
        if (held > 0 && hooks.apply_list_looks) hooks.apply_list_looks();

        // These come after the copy, which would otherwise overwrite them with the folders stored
        // in the file.
        write_field(block.static_video_folder, "\\Download\\VideoStatic\\");
        write_field(block.cover_folder, "\\Download\\Pictures\\");
        if (hooks.song_announcement_folder)
            write_field(block.song_announcement_folder, "\\Download\\Songs\\SongAnnouncement\\");

        write_debug_log(text(149) + "=" + std::to_string(block.default_artist_distance));
        write_debug_log(text(636) + "=" + std::to_string(block.default_title_distance));
        write_debug_log(text(821) + "=" + std::to_string(block.hit_list_distance));
        write_debug_log(text(65) + "=" + read_field(block.studio_text_7322));
    });
    return accepted;
}

}  // namespace vorna
