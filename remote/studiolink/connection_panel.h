// Connecting, login and the address book: the connection panel's handlers, connect_or_disconnect, the
// login reply (which asks for the configuration package on a side slot), reset_local_mirror and the
// address-book list.
//
// Threading contract: user-interface thread only (the text boxes, the connect button through
// WM_APP+170, the login reply inside tcp_get, the connect's end inside tcp_get, the logout's timer).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/records/element_record.h"
#include "remote/settings/file_helpers.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

// What one run keeps of the studio it is connected to.
struct LinkSession {
    std::int32_t login_level = 0;
    std::string server_studio_name;  // as the login reply names it
    // <App>/Upload_<studio name>.txt, set on every successful connect; "" before the first.
    std::string upload_list_path;
    // The element the studio completed for the remote search (CMD_ELEMENT).
    playout_element shared_element_buffer{};
    // The studio's data as they stood at the last login (mirror_files), which its configuration
    // package replaces; nothing before the first login.
    std::optional<std::vector<std::string>> mirror_at_login;
};

struct PanelOptions {
    std::uint8_t login_code = 233;    // CMD_LOGIN; the spot program: CMD_LOGIN_SPOT
    std::uint8_t package_code = 225;  // CMD_CONFIG_PACKAGE; the spot program: CMD_CONFIG_PACKAGE_SPOT
};

class ConnectionPanel {
public:
    ConnectionPanel(ConnectionSlots& link, LinkSession& session, PanelOptions options = {});

    // The text boxes: each stores into the settings at once.
    void tbvornastudionome_Change(std::string_view text);
    void tbvornastudioip_Change(std::string_view text);
    void tbvornastudioporta_KeyUp(std::string_view text);
    // The typed password, trimmed, is stored enciphered.
    void tbvornastudiopassword_Change(std::string_view text);
    // A row of the address book: its four columns into the text boxes and the settings (the password
    // in its stored form, as the row holds it).
    void address_book_row_clicked(const AddressBookRow& row);

    // WM_APP+170: logs out when slot 0 is connected, else checks the values and logs in. Neither
    // waits: the connect ends later (the connected state, the address book and the free-disk check,
    // or the failure message, follow then), and the logout closes slot 0 55 ms after its frame. A
    // press while either is under way does nothing.
    void connect_or_disconnect();
    // The login reply (233 on a slot): "level;studio name".
    void login_reply(const LinkCommand& command);
    // UI texts 920, 921, 922 for the levels 0, 1, 2; any other level leaves text as it was.
    void login_level_text(std::string& text, std::int32_t level) const;

    // Mode 0 after login, -1 the full reset of the menu. After login only the old logs go: the
    // studio's data that the login once deleted at once stay until the new configuration package has
    // been unpacked and checked, and it replaces them then (remote/settings/config_package.h), so a
    // connection lost before the package came, or a full disk, never costs the song archive.
    void reset_local_mirror(std::int32_t mode);
    // The address-book list from IPList.txt, and removing the selected row's studio.
    void rubrica_aggiorna();
    void rubrica_elimina();

    // Installs the login reply for the options' login code.
    void install_commands();

    // The spot program's variations: the clean-up after login (default reset_local_mirror (0)), and
    // a check before logging out that may keep the connection (returns false to keep it).
    std::function<void()> after_login_cleanup;
    std::function<bool()> before_logout;

    // The free-disk check of a successful connect: logs the space and warns below 10 GB (0 to 9
    // whole gigabytes; -1, the space could not be read, only logs).
    void check_free_disk_space();
    // Whole gigabytes free on the file system of a path, -1 on failure (tests give their own).
    std::function<std::int64_t(const std::string& path)> free_disk_space = free_disk_space_gb;

private:
    // The login frame's connect has ended: result as tcp_client reports it.
    void connect_ended(int result, const std::string& name, const std::string& address,
                       const std::string& host_text, const std::string& port);

    ConnectionSlots& link_;
    LinkSession& session_;
    PanelOptions options_;
    bool logging_out_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // the later steps find this object
};

// "Upload_<name>.txt": the upload list of a studio, in <App>.
std::string upload_list_path_for(std::string_view studio_name);

}  // namespace vorna
