// The main program's table of received command codes: what the studio link does itself, and which
// codes it hands to the part of the program that owns their data.
//
// LinkNeighbours is that hand-over: one member per owner; each default logs "<what> is not built yet"
// once and does nothing, so a code whose owner is missing is logged instead of lost silently.
//
// Threading contract: the handlers run inside tcp_get on the user-interface thread.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "remote/studiolink/connection_panel.h"
#include "remote/studiolink/connection_slots.h"

namespace vorna {

class FileTransfers;

class LinkNeighbours {
public:
    virtual ~LinkNeighbours() = default;
    // Song archive: 224 song record, 4 artist distance, 9 song played, 19 announcement flag, and 232
    // for kind 20 (a song's announcements are ready); parameters are the bytes after the code.
    virtual void song_record(std::string_view parameters);
    virtual void artist_distance(std::string_view parameters);
    virtual void song_played(std::string_view parameters);
    virtual void song_announcement_flag(std::string_view parameters);
    virtual void song_announcement_available(std::string_view parameters);
    // Rotation: 230 random-file category. Streams: 231 URL entry.
    virtual void random_category(std::string_view parameters);
    virtual void url_entry(std::string_view parameters);
    // The remote-folders window (21, 22, 23) and the remote search (201, 202, 203): the code and its
    // items (split at 0xFB).
    virtual void folder_list(const LinkCommand& command);
    virtual void remote_search(const LinkCommand& command);
    // 237: the studio's element is in the session's shared element buffer.
    virtual void element_completed();
    // 20 with "----": the pre-listen window shows the cover from its song's tag.
    virtual void cover_from_prelisten();

protected:
    void not_built(std::string_view what);

private:
    std::mutex mutex_;
    std::set<std::string, std::less<>> reported_;
};

// Installs every received code of the main program: the login reply (233), the remote-audio port
// (16), the element (237), the transfer codes (20, 204, 210, 225, 226, 228, 232, 254) when transfers
// are given, and the neighbours' codes.
void install_main_commands(ConnectionSlots& link, ConnectionPanel& panel, LinkSession& session,
                           LinkNeighbours& neighbours, FileTransfers* transfers);

}  // namespace vorna
