// The main program's received command codes and their hand-over to the owners of the data.
#include "remote/studiolink/main_commands.h"

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "remote/studiolink/command_codes.h"
#include "remote/studiolink/file_transfers.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

void LinkNeighbours::not_built(std::string_view what) {
    {
        std::lock_guard lock(mutex_);
        if (!reported_.emplace(what).second) return;
    }
    write_debug_log(std::string(what) + " is not built yet");
}

void LinkNeighbours::song_record(std::string_view) { not_built("Song archive: CMD_SONG_RECORD"); }
void LinkNeighbours::artist_distance(std::string_view) { not_built("Song archive: CMD_ARTIST_DISTANCE"); }
void LinkNeighbours::song_played(std::string_view) { not_built("Song archive: CMD_SONG_PLAYED"); }
void LinkNeighbours::song_announcement_flag(std::string_view) {
    not_built("Song archive: CMD_SONG_ANNOUNCEMENT_FLAG");
}
void LinkNeighbours::song_announcement_available(std::string_view) {
    not_built("Song archive: CMD_FILE_AVAILABLE of kind 20");
}
void LinkNeighbours::random_category(std::string_view) { not_built("Rotation: CMD_RANDOM_CATEGORY"); }
void LinkNeighbours::url_entry(std::string_view) { not_built("Streams: CMD_URL_ENTRY"); }
void LinkNeighbours::folder_list(const LinkCommand&) { not_built("Remote folders: CMD_FOLDER_LIST"); }
void LinkNeighbours::remote_search(const LinkCommand&) { not_built("Remote search: CMD_REMOTE_SEARCH"); }
void LinkNeighbours::element_completed() {}
void LinkNeighbours::cover_from_prelisten() { not_built("Pre-listen window: cover from the tag"); }

void install_main_commands(ConnectionSlots& link, ConnectionPanel& panel, LinkSession& session,
                           LinkNeighbours& neighbours, FileTransfers* transfers) {
    panel.install_commands();

    link.set_command(CMD_REMOTE_AUDIO_PORT, [&link](const LinkCommand& c) {
        std::string_view digits = c.parameters.substr(0, 5);
        if (const auto zero = digits.find('\0'); zero != std::string_view::npos)
            digits = digits.substr(0, zero);
        link.slot(c.slot).remote_audio_port = static_cast<std::int32_t>(vb_val(digits));
    });
    link.set_command(CMD_ELEMENT, [&session, &neighbours](const LinkCommand& c) {
        // At most the record's length; fewer bytes overwrite only its start.
        const std::size_t n = std::min(c.parameters.size(), sizeof(playout_element));
        std::memcpy(&session.shared_element_buffer, c.parameters.data(), n);
        neighbours.element_completed();
    });

    link.set_command(CMD_SONG_RECORD,
                     [&neighbours](const LinkCommand& c) { neighbours.song_record(c.parameters); });
    link.set_command(CMD_ARTIST_DISTANCE,
                     [&neighbours](const LinkCommand& c) { neighbours.artist_distance(c.parameters); });
    link.set_command(CMD_SONG_PLAYED, [&neighbours](const LinkCommand& c) {
        if (!c.parameters.empty()) neighbours.song_played(c.parameters);
    });
    link.set_command(CMD_SONG_ANNOUNCEMENT_FLAG, [&neighbours](const LinkCommand& c) {
        neighbours.song_announcement_flag(c.parameters);
    });
    link.set_command(CMD_RANDOM_CATEGORY,
                     [&neighbours](const LinkCommand& c) { neighbours.random_category(c.parameters); });
    link.set_command(CMD_URL_ENTRY,
                     [&neighbours](const LinkCommand& c) { neighbours.url_entry(c.parameters); });
    for (const std::uint8_t code : {CMD_FOLDER_LIST, CMD_FOLDER_LIST_MORE, CMD_FOLDER_LIST_END}) {
        link.set_command(code, [&neighbours](const LinkCommand& c) { neighbours.folder_list(c); });
    }
    for (const std::uint8_t code : {CMD_REMOTE_SEARCH, CMD_REMOTE_SEARCH_MORE, CMD_REMOTE_SEARCH_END}) {
        link.set_command(code, [&neighbours](const LinkCommand& c) { neighbours.remote_search(c); });
    }
    if (transfers) {
        transfers->install_commands(CMD_CONFIG_PACKAGE);
        transfers->song_announcement_available = [&neighbours](std::string_view p) {
            neighbours.song_announcement_available(p);
        };
        transfers->cover_from_prelisten = [&neighbours] { neighbours.cover_from_prelisten(); };
    }
}

}  // namespace vorna
