// The spot program's studio link: the link both programs share (remote/studiolink) on the spot
// program's profile (login 236, package 235, "&&&&" only, its received codes), with the spot program's
// transfer kinds and folders, its connect and disconnect questions, its handling of the control
// connection's end, the packing and unpacking of the spot data and its window-message hub
// (Win_1_MessageProc's link, transfer and list messages).
//
// What differs from the studio's original program, for safety:
// - When the control connection ends while the customers, breaks or banners hold changes that were
//   not sent (a dropped connection, a time-out), the three files are saved and copied into
//   <App>/Recovery/ before the tables are emptied. After the next login's package has been loaded, the
//   operator is asked whether to take them back and send them (yes: the copies replace the package's
//   files, are loaded and go through save-and-send; no: the copies are removed). A disconnect whose
//   question the operator answered "cancel" discards the changes, as the operator chose.
// - Save-and-send offers nothing when a saver failed (the zip would carry a partial file). Its saved
//   changes are kept in <App>/Recovery/ until the studio has the package (the send thread's end
//   confirms it), so that changes that never reached the studio (nothing could be offered, the
//   studio did not take it, the program ended first) are offered back after the next login; when
//   nothing could be offered the operator is told at once.
// - A package whose entries would leave <App>/Download/ is refused whole (platform/zip), and nothing is
//   reloaded; the data in memory stay.
// - Names the studio sends are used as plain file names in their kind's folder only (FileTransfers).
//
// Threading contract: user-interface thread only; the transfer threads and the unpacking worker report
// through the message hub (post_message) and the link's later work.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "remote/playlists/break_tables.h"
#include "remote/settings/program_window.h"
#include "remote/settings/settings_state.h"
#include "remote/settings/studio_settings_file.h"
#include "remote/studiolink/link_host.h"
#include "remote/studiolink/link_tables.h"
#include "remote/studiolink/offer_fields.h"
#include "remote/studiolink/settings_folders.h"
#include "remote/studiolink/studio_file_offers.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_link.h"
#include "remote/studiolink/upload_file_chooser.h"
#include "remote/studiolink/upload_timers.h"
#include "spot/customers/spot_data_files.h"
#include "spot/studiolink/link_slot_watch.h"
#include "spot/studiolink/spot_link_listeners.h"
#include "spot/studiolink/spot_studio.h"

namespace vorna {

// What the spot link works on: the program's slices it uses.
struct SpotLinkTables {
    LinkTables& link;
    SettingsState& config;
    BreakTables& breaks;
    SpotDataTables& spot;
    std::span<std::int32_t, 16> holidays;
};

// The spot program's values the login sends and the stored passwords are enciphered with.
struct SpotLinkValues {
    std::string program_file_name = "VornaSpotRemote";
    std::string program_version = "1.0.0.0";
    CipherKey password_key = kDefaultTextCipherKey;
};

// What the link reaches of the program besides its host, from its start on. Each may be null (a link
// without a window, a test): no question is asked then (it counts as not answered, and the link keeps
// what an answer could let go), no menu is shown (nothing is chosen), no timer runs, no file is
// chosen, and the part left out is not told.
struct SpotLinkPorts {
    // The main window's side of the connection, its questions with message-box flags.
    SpotConnectionView* view = nullptr;
    // The pop-up menus of the address book (list 25) and the news list (3).
    ProgramWindow* window = nullptr;
    // The upload list's timer (trasferiscinuovi) and the add button's file chooser.
    UploadTimers* upload_timers = nullptr;
    UploadFileChooser* upload_chooser = nullptr;
    // The package's studio configuration (caricaconfigstudio) and random files, read again.
    StudioSettingsFile* studio_settings = nullptr;
    RandomFileReload* random_files = nullptr;
    // A cover picture (kind 19) arrived; the operator kept the connection at a disconnect question.
    CoverArrivals* covers = nullptr;
    DisconnectAnswers* disconnect = nullptr;
};

// One row of the transfer progress window (slots 1..10).
struct TransferRow {
    bool shown = false;
    std::int64_t value = 0;
    std::int64_t maximum = 0;
    std::string label;
};

// The link is also the studio's upload list and file offers and its file requests (StudioFileOffers,
// StudioFileRequests) for the windows that place, save or ask for files, and its slots' watch for the
// main loop (LinkSlotWatch); the spot program asks for no announcements.
class SpotStudioLink final : public SpotStudio,
                             public StudioFileOffers,
                             public StudioFileRequests,
                             public LinkSlotWatch,
                             private OfferFields {
public:
    // host: the program's messages, texts, later work, workers, folder tree and progress windows; the
    // link answers the connection's end and the main window's side itself.
    SpotStudioLink(SpotLinkTables tables, SpotDataFiles& data, LinkHost& host, SpotLinkPorts ports = {},
                   SpotLinkValues values = {});
    ~SpotStudioLink() override;
    SpotStudioLink(const SpotStudioLink&) = delete;
    SpotStudioLink& operator=(const SpotStudioLink&) = delete;

    StudioLink& link() { return *link_; }
    ConnectionSlots& connection_slots() { return link_->connection_slots(); }
    // The schedule, the news transfers and files and the pre-listen, once the program's parts are there.
    void join(SpotLinkParts parts) { parts_ = parts; }

    // SpotStudio.
    void connect_or_disconnect() override;
    bool connected() const override;
    bool logged_in() const override;
    void tbvornastudionome_Change(std::string_view text) override;
    void tbvornastudioip_Change(std::string_view text) override;
    void tbvornastudioporta_KeyUp(std::string_view text) override;
    void tbvornastudiopassword_Change(std::string_view text) override;
    void address_book_row_clicked(const AddressBookRow& row) override;
    void rubrica_aggiorna() override;
    void rubrica_elimina() override;
    bool save_zip_send() override;
    std::string zip_data_files(int package_kind) override;
    void unzip_package(const std::string& zip_path, const std::string& folder, const std::string& password,
                       bool asynchronous, std::function<void(bool unpacked)> done) override;
    void request_file(const std::string& name, int kind) override;
    void request_file_answered(const std::string& name, int kind, std::function<void()> answered) override;
    void offer_file(const std::string& path, int kind) override;
    void offer_tail_file(const std::string& path, const std::string& studio_name, std::int32_t first,
                         std::int32_t second) override;
    void request_media_delete(const std::string& name, int kind, std::int32_t value) override;
    void RemoteOggetto(const playout_element& element, std::uint8_t code) override;
    // SpotStudio and LinkSlotWatch.
    bool transfers_busy() const override;
    bool upload_list_exists() const override;
    // LinkSlotWatch: the connection slots' tcp_timeout.
    void close_idle_slots() override { connection_slots().tcp_timeout(); }
    // StudioFileOffers: queues a file (its stored path) with its transfer kind on the connected
    // studio's upload list, or takes it off; offer_file and request_media_delete are SpotStudio's.
    void upload_list_add(const std::string& path, int kind) override;
    void upload_list_remove(const std::string& path) override;
    void request_announcement(int, const std::string&, const std::string&) override {}
    void send_to_studio(std::string payload) override;

    // Win_1_MessageProc's messages of the link, the transfers and the lists: true when handled.
    bool handle_message(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam,
                        const std::string& text);
    // The transfer rows of slots 1..10 (index 0 unused).
    const TransferRow& transfer_row(int slot) const { return rows_[static_cast<std::size_t>(slot)]; }

    // The spot data files' recovery copy (see the header comment): <App>/Recovery/.
    static std::string recovery_folder();
    bool recovery_waiting() const;

    class Host;

private:
    // OfferFields: an offered spot (kind 18) carries its customer's name, every other file an empty
    // field.
    std::optional<std::string> offer_extra_field(const std::string& path, int kind) const override;
    // A question with the message-box flags 0x24 (yes, no) or 0x23 (yes, no, cancel); then gets 6 (yes),
    // 7 (no), 2 (cancel) or 0 (nobody answered).
    void ask(const std::string& caption, const std::string& text, int flags, std::function<void(int)> then);
    void disconnect_questions();
    void logout();
    void control_connection_closed();
    void keep_recovery_copy();
    // The three data files as saved into the recovery folder, logged (false when one could not be
    // saved or copied); the copies removed.
    bool copy_to_recovery(bool saved);
    static void remove_recovery_copy();
    void offer_recovery();
    void package_arrived(const std::string& local_zip);
    void reload_package_data();
    void file_received(int slot, std::intptr_t bytes);
    void file_sent(int slot, std::intptr_t bytes);
    void list_command(int list);
    void transfer_started(int slot, std::intptr_t length);
    void transfer_progress(int slot);

    SpotLinkTables t_;
    SpotDataFiles& data_;
    LinkHost& program_host_;
    SpotLinkPorts ports_;
    SpotLinkValues values_;
    // The settings' folder list; an offered file is sent from its own folder.
    SettingsFolders folders_;
    SpotLinkParts parts_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<StudioLink> link_;
    std::array<TransferRow, 11> rows_{};
    bool logout_confirmed_ = false;
    bool discard_on_close_ = false;
    // The stored path of the newest package that save-and-send offered, until the studio has it.
    std::string package_in_flight_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
