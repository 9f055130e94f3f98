// The studio link's parts as one object, and the ports it provides.
#include "remote/studiolink/studio_link.h"

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/main_commands.h"
#include "remote/studiolink/record_senders.h"

namespace vorna {

// Builds the link's parts once, wires them to each other and forwards each port call to the part
// that does the work. The slots come first because the panel, transfers, search and remote audio
// all work on them. The queue is made from the transfers and then handed back to them, and
// received codes get their handlers last, when the parts they call exist. Those handlers keep this
// object's address, so it must stay where it was built. Teardown runs in reverse, with the sockets
// kit shut down after the slots are gone.
StudioLink::StudioLink(LinkTables& tables, SettingsState& config, LinkHost& host, StudioLinkSetup setup)
    : kit_(std::make_unique<SocketKit>()) {
    slots_ = std::make_unique<ConnectionSlots>(*kit_, tables.connection_slots.all(), *config.settings, host,
                                               setup.profile.options);
    slots_->init_slots();
    panel_ = std::make_unique<ConnectionPanel>(*slots_, session_, setup.profile.panel);
    transfers_ = std::make_unique<FileTransfers>(*slots_, *config.studio_settings,
                                                 *setup.program, setup.transfer_ports);
    queue_ = std::make_unique<UploadQueue>(*transfers_, session_, setup.queue);
    transfers_->set_upload_queue(queue_.get());
    search_ = std::make_unique<RemoteSearch>(*slots_, session_.shared_element_buffer);
    remote_audio_ = std::make_unique<RemoteAudioRequests>(*slots_);
    install_link_commands(
        *slots_, *panel_, session_, transfers_.get(), setup.profile,
        [this] { search_->element_completed(); }, [this](int slot) { remote_audio_->port_arrived(slot); });
    for (const std::uint8_t code : {CMD_FOLDER_LIST, CMD_FOLDER_LIST_MORE, CMD_FOLDER_LIST_END})
        slots_->set_command(code, [this](const LinkCommand& c) { search_->folder_list_reply(c); });
    for (const std::uint8_t code : {CMD_REMOTE_SEARCH, CMD_REMOTE_SEARCH_MORE, CMD_REMOTE_SEARCH_END})
        slots_->set_command(code, [this](const LinkCommand& c) { search_->remote_search_reply(c); });
}

StudioLink::~StudioLink() {
    remote_audio_.reset();
    search_.reset();
    queue_.reset();
    transfers_.reset();
    panel_.reset();
    slots_.reset();
    kit_->shutdown();
}

void StudioLink::send_to_studio(std::string payload) { send_composed(*slots_, payload); }

bool StudioLink::connected() const { return slots_->connected(0); }

void StudioLink::tcp_close(int slot) { slots_->tcp_close(slot); }

std::optional<std::vector<std::string>> StudioLink::mirror_at_login() const {
    return session_.mirror_at_login;
}

void StudioLink::set_command(std::uint8_t code, CommandHandler handler) {
    slots_->set_command(code, std::move(handler));
}

void StudioLink::on_song_announcements_ready(std::function<void(std::string_view)> handler) {
    transfers_->song_announcement_available = std::move(handler);
}

void StudioLink::on_cover_from_prelisten(std::function<void()> handler) {
    transfers_->cover_from_prelisten = std::move(handler);
}

int StudioLink::send_side_request(const std::string& folder, std::int32_t kind, const std::string& payload) {
    // A side request needs the control connection on slot 0. With it closed no side slot is taken,
    // so a failed call leaves nothing to give back.
    if (!slots_->connected(0)) return -1;
    const int n = slots_->take_side_slot();
    if (n < 1) return -1;
    connection_slot& s = slots_->slot(n);
    // Folder, kind and payload have to be in the slot before tcp_client starts the connection,
    // because the answer is received by what the slot says. The number returned is the one
    // side_slot_busy and side_slot_transfer expect.
    write_field(s.transfer_folder, folder);
    s.transfer_kind = kind;
    slots_->set_payload(n, payload);
    slots_->tcp_client(n);
    return n;
}

bool StudioLink::side_slot_busy(int slot) const {
    // A slot passes through these states in turn, so all three are asked; one alone would report a
    // slot as free while it still connects or finishes a file.
    return slots_->connected(slot) || slots_->connecting(slot) || slots_->in_transfer(slot);
}

SideSlotTransfer StudioLink::side_slot_transfer(int slot) const {
    const connection_slot& s = slots_->slot(slot);
    return {s.transfer_kind, read_field(s.transfer_file_name)};
}

bool StudioLink::transfers_busy() const { return transfers_->transfers_busy(); }

void StudioLink::uninitialize() {
    // The slots close their sockets while the kit is still up. The objects themselves stay until
    // the destructor.
    slots_->close_all();
    kit_->shutdown();
    write_debug_log("The sockets kit is released");
}

}  // namespace vorna
