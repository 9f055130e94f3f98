// The spot program's folders and minilist reader.
#include "spot/main/spot_files.h"

#include <sys/vfs.h>

#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/byte_io.h"
#include "platform/records/record_file.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/playlist_files.h"
#include "remote/process/program_identity.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/message_window.h"

namespace vorna {

// Two independent helpers: one classifies the drive under a folder, the other reads a minilist's
// length. The drive check climbs to the nearest existing parent, because statfs fails on a missing
// path, and compares the file system's type number with a list: /mnt/a/b with only /mnt present is
// judged by /mnt. The minilist reader completes the path, loads the whole file, checks its header
// and version, and walks the records only when check is set.
bool on_unusable_drive(const std::string& folder) {
    std::filesystem::path probe(folder);
    std::error_code ec;
    // The parent of "/" is "/" itself, so the last test keeps the climb from looping at the root.
    while (!probe.empty() && !std::filesystem::exists(probe, ec) && probe.has_parent_path() &&
           probe.parent_path() != probe)
        probe = probe.parent_path();
    struct statfs fs {};
    if (::statfs(probe.c_str(), &fs) != 0) return false;
    // f_type may be a signed type; the cast to 32 bits lets values with the top bit set, such as
    // 0xFF534D42, match their labels.
    switch (static_cast<std::uint32_t>(fs.f_type)) {
        case 0x6969u:      // NFS
        case 0x517Bu:      // SMB
        case 0xFF534D42u:  // CIFS
        case 0xFE534D42u:  // SMB2
        case 0x5346414Fu:  // AFS
        case 0x73757245u:  // Coda
        case 0x00C36400u:  // Ceph
        case 0x01021997u:  // 9P
        case 0x9660u:      // ISO 9660
        case 0x15013346u:  // UDF
            return true;
        default:
            return false;
    }
}

std::int32_t read_minilist_file(std::string& path, bool check, const LanguageTexts& texts,
                                OperatorMessages& messages) {
    if (path_folder(path).empty() && path.find('/') == std::string::npos)
        path = app_path("Download\\Playlist\\") + path;
    // Only local is used for opening; path keeps its own form for the caller and the messages.
    const std::string local = existing_local_path(path);
    if (!file_exists(local)) return -1;
    ErrorInfo error;
    const auto bytes = read_file_bytes(local, &error);
    if (!bytes) {
        write_debug_log("Error opening minilist: " + path + " " + error.description);
        return -1;
    }
    const auto image = parse_playlist_image(*bytes);
    if (!image) {
        write_debug_log("Error opening minilist: " + path + " Input past end of file");
        return -1;
    }
    if (!kPlaylistVersions.contains(image->version)) {
        messages.report_wrong_file_version(path, image->version);
        return -1;
    }
    if (check) {
        // The walk starts at the header's records_offset and ends at the first commercial break,
        // so one message is shown however many there are.
        ListRecordReader reader(*bytes, image->records_offset);
        playout_element e;
        while (reader.next(e)) {
            if (e.kind != element_kind::event || e.sub_type != event_code::commercial_break) continue;
            const std::string title = spot_remote_identity().name;
            const std::string text = texts.text(638) + "\r\n" + texts.text(639);
            messages.show_message(title, text, kMessageError);
            return -1;
        }
    }
    return image->total_seconds;
}

}  // namespace vorna
