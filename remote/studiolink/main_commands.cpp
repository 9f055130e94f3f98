// The main program's received command codes and their hand-over to the owners of the data.
#include "remote/studiolink/main_commands.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/core/not_built.h"
#include "platform/records/vb_format.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/file_transfers.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

void install_main_commands(ConnectionSlots& link, ConnectionPanel& panel, LinkSession& session,
                           FileTransfers* transfers, const NotBuiltLog& not_built,
                           std::function<void()> element_completed,
                           std::function<void(int slot)> remote_audio_port) {
    panel.install_commands();

    link.set_command(
        CMD_REMOTE_AUDIO_PORT, [&link, arrived = std::move(remote_audio_port)](const LinkCommand& c) {
            std::string_view digits = c.parameters.substr(0, 5);
            if (const auto zero = digits.find('\0'); zero != std::string_view::npos)
                digits = digits.substr(0, zero);
            // A refused port leaves the waiting request to its time limit.
            const std::optional<std::int32_t> port = vb_val_long(digits);
            if (!port || *port < 0 || *port > 65535) {
                write_socket_log(c.slot, "Refused command 16: port out of range: " + std::string(digits));
                return;
            }
            link.slot(c.slot).remote_audio_port = *port;
            if (arrived) arrived(c.slot);
        });
    link.set_command(CMD_ELEMENT, [&session, completed = std::move(element_completed)](const LinkCommand& c) {
        // At most the record's length; fewer bytes overwrite only its start.
        const std::size_t n = std::min(c.parameters.size(), sizeof(playout_element));
        std::memcpy(&session.shared_element_buffer, c.parameters.data(), n);
        if (completed) completed();
    });

    struct StandIn {
        std::uint8_t code;
        const char* what;
    };
    for (const StandIn& s : {StandIn{CMD_SONG_RECORD, "Song archive: CMD_SONG_RECORD"},
                             StandIn{CMD_ARTIST_DISTANCE, "Song archive: CMD_ARTIST_DISTANCE"},
                             StandIn{CMD_SONG_PLAYED, "Song archive: CMD_SONG_PLAYED"},
                             StandIn{CMD_SONG_ANNOUNCEMENT_FLAG, "Song archive: CMD_SONG_ANNOUNCEMENT_FLAG"},
                             StandIn{CMD_RANDOM_CATEGORY, "Rotation: CMD_RANDOM_CATEGORY"},
                             StandIn{CMD_URL_ENTRY, "Streams: CMD_URL_ENTRY"},
                             StandIn{CMD_FOLDER_LIST, "Remote folders: CMD_FOLDER_LIST"},
                             StandIn{CMD_FOLDER_LIST_MORE, "Remote folders: CMD_FOLDER_LIST"},
                             StandIn{CMD_FOLDER_LIST_END, "Remote folders: CMD_FOLDER_LIST"},
                             StandIn{CMD_REMOTE_SEARCH, "Remote search: CMD_REMOTE_SEARCH"},
                             StandIn{CMD_REMOTE_SEARCH_MORE, "Remote search: CMD_REMOTE_SEARCH"},
                             StandIn{CMD_REMOTE_SEARCH_END, "Remote search: CMD_REMOTE_SEARCH"}}) {
        link.set_command(s.code, [&not_built, what = s.what](const LinkCommand&) { not_built(what); });
    }
    if (transfers) {
        transfers->install_commands(CMD_CONFIG_PACKAGE);
        transfers->song_announcement_available = [&not_built](std::string_view) {
            not_built("Song archive: CMD_FILE_AVAILABLE of kind 20");
        };
        transfers->cover_from_prelisten = [&not_built] {
            not_built("Pre-listen window: cover from the tag");
        };
    }
}

}  // namespace vorna
