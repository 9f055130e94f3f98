// The studio link of a program as one object: the sockets kit, the 32 connection slots on the link's
// slice, the session, the connection panel's logic, the file transfers, the upload queue, the remote
// search and the main program's table of received codes. It provides the ports the rest of the
// program uses (StudioSender, StudioConnection, StudioCommands, StudioSideSlots, StudioRemoteAudio); the
// program's wiring gives it a host for its windows and its setup: the program's link data and the
// ports that reach the other parts.
//
//     vorna::StudioLink link(state.link, state.config, host, {});
//     link.set_command(vorna::CMD_SONG_RECORD, [&](const vorna::LinkCommand& c) { ... });
//
// Threading contract: the object belongs to the user-interface thread (made, used and destroyed
// there); its transfer threads own only their slot and report through the message hub
// (ConnectionSlots states the rule).
#pragma once

#include <memory>
#include <string>

#include "platform/net/socket_kit.h"
#include "remote/settings/settings_state.h"
#include "remote/studiolink/connection_panel.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/file_transfers.h"
#include "remote/studiolink/link_profile.h"
#include "remote/studiolink/link_tables.h"
#include "remote/studiolink/remote_audio_requests.h"
#include "remote/studiolink/remote_search.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_sender.h"
#include "remote/studiolink/studio_side_slots.h"
#include "remote/studiolink/upload_queue.h"

namespace vorna {

class LinkHost;

// What a program gives its link besides the host: values and the ports of the parts it reaches.
struct StudioLinkSetup {
    // The program's link data: the main program's, or the spot program's (link_profile.h).
    LinkProfile profile = main_link_profile();
    // The program's transfer folders and rules, and the other parts the transfers reach.
    const ProgramProfile* program = &studio_remote_profile();
    TransferPorts transfer_ports;
    UploadQueuePorts queue;
};

class StudioLink final : public StudioSender,
                         public StudioConnection,
                         public StudioCommands,
                         public StudioSideSlots {
public:
    StudioLink(LinkTables& tables, SettingsState& config, LinkHost& host, StudioLinkSetup setup = {});
    ~StudioLink() override;
    StudioLink(const StudioLink&) = delete;
    StudioLink& operator=(const StudioLink&) = delete;

    SocketKit& kit() { return *kit_; }
    ConnectionSlots& connection_slots() { return *slots_; }
    LinkSession& session() { return session_; }
    ConnectionPanel& panel() { return *panel_; }
    FileTransfers& transfers() { return *transfers_; }
    UploadQueue& queue() { return *queue_; }
    RemoteSearch& search() { return *search_; }
    // The StudioRemoteAudio port.
    RemoteAudioRequests& remote_audio() { return *remote_audio_; }

    // StudioSender.
    void send_to_studio(std::string payload) override;
    // StudioConnection.
    bool connected() const override;
    void tcp_close(int slot) override;
    std::optional<std::vector<std::string>> mirror_at_login() const override;
    std::int32_t login_level() const override { return session_.login_level; }
    std::string login_name() const override { return session_.server_studio_name; }
    // StudioCommands.
    void set_command(std::uint8_t code, CommandHandler handler) override;
    void on_song_announcements_ready(std::function<void(std::string_view parameters)> handler) override;
    void on_cover_from_prelisten(std::function<void()> handler) override;
    // StudioSideSlots.
    int send_side_request(const std::string& folder, std::int32_t kind, const std::string& payload) override;
    bool side_slot_busy(int slot) const override;
    SideSlotTransfer side_slot_transfer(int slot) const override;
    bool transfers_busy() const override;

    // The end: every slot closed, the sockets kit released.
    void uninitialize();

private:
    std::unique_ptr<SocketKit> kit_;
    LinkSession session_;
    std::unique_ptr<ConnectionSlots> slots_;
    std::unique_ptr<ConnectionPanel> panel_;
    std::unique_ptr<FileTransfers> transfers_;
    std::unique_ptr<UploadQueue> queue_;
    std::unique_ptr<RemoteSearch> search_;
    std::unique_ptr<RemoteAudioRequests> remote_audio_;
};

}  // namespace vorna
