// Ports between the spot program's studio link and its main window.
//
// SpotStudio is what the link offers the menu, the command bars, the connection panel and the message
// hub: connecting and disconnecting (the work of WM_APP+170), the panel's text boxes, save-and-send
// (menu command 304), packing and unpacking the spot data, and the transfers. The spot program's
// studio link provides it (program.ports().provide<SpotStudio>(...)).
//
// SpotConnectionView is what the link asks of the main window: the connected and not-connected looks
// of the connection panel, the login label, the address-book list, the current page's refresh and the
// local data clean-up. The main window provides it; without one the link works without a window.
//
// Threading contract: every member of both ports is called on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/records/element_record.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

class SpotStudio {
public:
    virtual ~SpotStudio() = default;

    // connect_or_disconnect: connects when slot 0 has no socket (the checks of the four values, the
    // login frame), else asks the disconnect questions and logs out. Neither waits.
    virtual void connect_or_disconnect() = 0;
    // Slot 0 has a socket.
    virtual bool connected() const = 0;
    // The login reply has come (slot 0 ready).
    virtual bool logged_in() const = 0;

    // The connection panel's text boxes (each stores into the settings at once) and a click on a row of
    // the address book (list 25).
    virtual void tbvornastudionome_Change(std::string_view text) = 0;
    virtual void tbvornastudioip_Change(std::string_view text) = 0;
    virtual void tbvornastudioporta_KeyUp(std::string_view text) = 0;
    virtual void tbvornastudiopassword_Change(std::string_view text) = 0;
    virtual void address_book_row_clicked(const AddressBookRow& row) = 0;
    // The address book's list again from IPList.txt; the selected row's studio removed.
    virtual void rubrica_aggiorna() = 0;
    virtual void rubrica_elimina() = 0;

    // Menu command 304: saves the customers, breaks and banners files, packs them with the two report
    // templates and the holiday table, and offers the zip to the studio (kind 16). false when nothing
    // was offered (not connected, a saver failed, no zip written).
    virtual bool save_zip_send() = 0;
    // zip_data_files: the package for kind 235 (CMD_CONFIG_PACKAGE_SPOT) in <App>/Temp/, its path; ""
    // for any other kind or when it could not be written.
    virtual std::string zip_data_files(int package_kind) = 0;
    // unzip_package: the zip unpacked into folder (local path), checked with the password when one is
    // given. done gets true when it was unpacked; asynchronous unpacks on a worker thread (done then
    // comes later, on this thread), else done runs before the call returns.
    virtual void unzip_package(const std::string& zip_path, const std::string& folder,
                               const std::string& password, bool asynchronous,
                               std::function<void(bool unpacked)> done) = 0;

    // The transfers, with the spot program's kinds and folders.
    virtual void request_file(const std::string& name, int kind) = 0;
    // request_file, and answered runs once, later on this thread, when the studio has answered it: the
    // file came, the studio said it has none ("File not found"), or the request's connection ended
    // (also at once when no request could go out). Default: the request only (answered never runs).
    virtual void request_file_answered(const std::string& name, int kind, std::function<void()> answered) {
        (void)answered;
        request_file(name, kind);
    }
    virtual void offer_file(const std::string& path, int kind) = 0;
    virtual void offer_tail_file(const std::string& path, const std::string& studio_name, std::int32_t first,
                                 std::int32_t second) = 0;
    virtual void request_media_delete(const std::string& name, int kind, std::int32_t value) = 0;
    // CMD_ELEMENT with the element on slot 0 (only once logged in); another code: RemoteOggetto's second
    // form (the cover request, 20).
    virtual void RemoteOggetto(const playout_element& element, std::uint8_t code) = 0;
    // A slot 1..30 has a socket.
    virtual bool transfers_busy() const = 0;
    // The upload list of the connected studio is there.
    virtual bool upload_list_exists() const = 0;
    // Any payload for slot 0 (0xF8, code, parameters): sent now, or not at all when not connected.
    virtual void send_to_studio(std::string payload) = 0;
};

class SpotConnectionView {
public:
    virtual ~SpotConnectionView() = default;

    // After a successful connect: cmdconnetto gets language text 601, cmdaggiungi and the tab strip
    // maintab are enabled, the blink timer lampeggiatermina starts.
    virtual void show_connected_state() = 0;
    // After slot 0 closed: lbnomeutente emptied, lampeggiatermina stopped, cmdconnetto gets language text
    // 559, cmdaggiungi and cmdtermina disabled, lists 0, 1, 2, 4 and 3 (and 6 when it exists) cleared,
    // maintab disabled, the caption without a studio part.
    virtual void show_disconnected_state() = 0;
    // lbnomeutente.
    virtual void set_login_label(const std::string& text) = 0;
    // The focus to a text box of the panel (tbvornastudionome, tbvornastudioip, tbvornastudioporta).
    virtual void focus_control(const std::string& name) = 0;
    // The address-book list (list 25): replaced by these rows; the row the operator selected.
    virtual void fill_address_book(const std::vector<AddressBookRow>& rows) = 0;
    virtual std::optional<AddressBookRow> selected_address_book_row() = 0;
    // The panel's text boxes show the row (their change handlers do not store it again).
    virtual void set_panel_texts(const AddressBookRow& row) = 0;
    // maintab_Change: the current page is refreshed (after the package's data were loaded).
    virtual void maintab_Change() = 0;
    // clear_local_data (mode): 0 after the login's package request.
    virtual void clear_local_data(std::int32_t mode) = 0;
    // A click on cmdtermina (send the waiting uploads now), as the first disconnect question's yes does.
    virtual void click_cmdtermina() = 0;
    // A question that does not wait (the question window): the message-box flags 0x24 (yes, no) or 0x23
    // (yes, no, cancel); then gets 6 (yes), 7 (no), 2 (cancel), or 0 when nobody could answer. The
    // default answers 0: the link then keeps what it would otherwise let go.
    virtual void ask_question(const std::string& /*caption*/, const std::string& /*text*/, int /*flags*/,
                              std::function<void(int answer)> then) {
        if (then) then(0);
    }
};

}  // namespace vorna
