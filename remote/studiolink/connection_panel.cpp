// The connection panel: text boxes, connect and logout, the login reply, the local-mirror reset and
// the address-book list.
#include "remote/studiolink/connection_panel.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/date_value.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "remote/records/command_codes.h"
#include "remote/settings/config_package.h"
#include "remote/studiolink/address_book.h"
#include "remote/studiolink/link_files.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

namespace {

// Carries a studio connection from the text boxes to the logged-in state and back. The boxes or an
// address-book row fill the settings, connect_or_disconnect checks them and opens slot 0, and
// connect_ended records the studio once the connection is made. The login reply, which needs
// install_commands to have run, then requests the configuration package on a side slot and clears
// old local files. Slow steps finish in callbacks, so the logging_out_ flag and the alive_ token
// guard against a second press and a destroyed panel.
std::string trimmed(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return std::string(t);
}

// The cut comes before the trim, because blanks in front of the zero become trailing blanks only
// after it: "Radio ", a zero and leftovers give "Radio".
std::string cut_trimmed(std::string_view t) {
    if (const auto zero = t.find('\0'); zero != std::string_view::npos) t = t.substr(0, zero);
    return trimmed(t);
}

// A port typed or read from the address book; one out of range is no port (0), which the connect
// refuses with its message.
std::int32_t port_value(std::string_view text) { return vb_val_long(text).value_or(0); }

// Compares without regard to case, so "beta" sorts after "Alpha". The characters are taken as
// unsigned because tolower is undefined for negative values other than EOF.
bool name_less(const AddressBookRow& a, const AddressBookRow& b) {
    return std::lexicographical_compare(
        a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

}  // namespace

std::string upload_list_path_for(std::string_view studio_name) {
    return app_path("Upload_" + file_name_part(studio_name) + ".txt");
}

ConnectionPanel::ConnectionPanel(ConnectionSlots& link, LinkSession& session, PanelOptions options)
    : link_(link), session_(session), options_(options) {}

void ConnectionPanel::install_commands() {
    link_.set_command(options_.login_code, [this](const LinkCommand& c) { login_reply(c); });
}

// ---- the text boxes ------------------------------------------------------------------------------

void ConnectionPanel::tbvornastudionome_Change(std::string_view text) {
    write_field(link_.settings().studio_name, trimmed(text));
}

void ConnectionPanel::tbvornastudioip_Change(std::string_view text) {
    write_field(link_.settings().studio_address, trimmed(text));
}

void ConnectionPanel::tbvornastudioporta_KeyUp(std::string_view text) {
    link_.settings().studio_port = port_value(text);
}

// The typed text is enciphered before it is stored, so the settings hold the stored form and not
// what was typed.
void ConnectionPanel::tbvornastudiopassword_Change(std::string_view text) {
    link_.set_stored_password(encipher_text(trimmed(text), link_.options().password_key));
}

// The row's password is already in the stored form, so it goes in without enciphering; passing it
// through the typed-password handler would encipher it twice.
void ConnectionPanel::address_book_row_clicked(const AddressBookRow& row) {
    settings_record& s = link_.settings();
    write_field(s.studio_name, trimmed(row.name));
    write_field(s.studio_address, trimmed(row.address));
    s.studio_port = port_value(row.port);
    link_.set_stored_password(trimmed(row.password));
    link_.host().set_panel_texts(row);
}

// ---- connect and logout --------------------------------------------------------------------------

void ConnectionPanel::connect_or_disconnect() {
    guarded("connect_or_disconnect", [&] {
        LinkHost& host = link_.host();
        connection_slot& control = link_.slot(0);
        // A connect or a logout under way finishes first: the press changes nothing.
        if (link_.connecting(0) || logging_out_) return;
        // A socket other than -1 means slot 0 is connected, so the same press logs out instead of
        // connecting. The before_logout hook can stop that by returning false.
        if (control.socket != -1) {
            if (before_logout && !before_logout()) return;
            link_.paced().clear();  // nothing more goes to the studio after the logout
            link_.set_payload(0, std::string(1, static_cast<char>(CMD_LOGOUT)));
            link_.tcp_client(0);
            // The studio takes the logout in 55 ms; the connection closes then.
            logging_out_ = true;
            host.after_while(55, alive_, [this] {
                // The flag is cleared before the closing steps, so the button works again even if
                // one of them throws. The inner guard is needed because this runs after the outer
                // one has returned.
                logging_out_ = false;
                guarded("connect_or_disconnect", [&] {
                    link_.tcp_close(0);
                    link_.host().free_remote_audio_mixer();
                });
            });
            return;
        }
        const settings_record& s = link_.settings();
        const std::string name = read_field(s.studio_name);
        const std::string address = read_field(s.studio_address);
        if (name.empty()) {
            host.show_message(host.text(628), host.text(1298), 0);
            host.focus_control("tbvornastudionome");
            return;
        }
        if (address.empty()) {
            host.show_message(host.text(853), host.text(298), 0);
            host.focus_control("tbvornastudioip");
            return;
        }
        write_field(control.host, address);
        // Ports up to 21 are refused and 22 is the first accepted. This also catches text that
        // gave no valid port, since port_value turns it into 0.
        if (s.studio_port <= 21) {
            host.show_message(host.text(853), host.text(298), 0);
            host.focus_control("tbvornastudioporta");
            return;
        }
        control.port = s.studio_port;
        // The login is a command byte, the login code byte, then the program's file name and
        // version joined by a semicolon. It is set before the connect starts because it is sent as
        // soon as the connection stands.
        std::string login;
        login.push_back(static_cast<char>(CMD_COMMAND));
        login.push_back(static_cast<char>(options_.login_code));
        login += host.program_file_name() + ";" + host.program_version();
        link_.set_payload(0, login);

        const std::string port = std::to_string(control.port);
        host.show_message(host.text(321), address + ":" + port + "\r\n\r\n" + host.text(407), -1);
        // The connect runs without holding up the window; the login frame goes out once it is made.
        const std::string host_text = read_field(control.host);
        link_.tcp_client(
            0, [this, alive = std::weak_ptr<void>(alive_), name, address, host_text, port](int result) {
                if (!alive.expired()) connect_ended(result, name, address, host_text, port);
            });
    });
}

void ConnectionPanel::connect_ended(int result, const std::string& name, const std::string& address,
                                    const std::string& host_text, const std::string& port) {
    guarded("connect_or_disconnect", [&] {
        LinkHost& host = link_.host();
        if (result < 0) {
            host.show_message(
                host.text(853),
                host.text(489) + "\r\n" + host_text + ":" + port + "\r\n" + link_.payload_text(0), 0);
            return;
        }
        const settings_record& s = link_.settings();
        // The name is the one the connect began with, so the upload list belongs to that studio
        // even if the box has been edited since.
        session_.upload_list_path = upload_list_path_for(name);
        host.show_connected_state();
        // The password is passed on in its stored form. The entry is written before
        // rubrica_aggiorna, which reads the file again and so shows it.
        VornaRemoteAddIP(name, address, std::to_string(s.studio_port), trimmed(link_.stored_password()));
        rubrica_aggiorna();
        check_free_disk_space();
    });
}

void ConnectionPanel::check_free_disk_space() {
    LinkHost& host = link_.host();
    const std::string drive = app_folder();
    // Without a free_disk_space function the value is -1, meaning unknown, and no warning follows.
    // From 0 to 9 GB warns and 10 does not; the connection goes on either way.
    const std::int64_t gb = free_disk_space ? free_disk_space(drive) : -1;
    write_debug_log("Free disk space=" + drive + " - " + std::to_string(gb) + " GB");
    if (gb >= 0 && gb <= 9) {
        host.show_message(host.text(1344),
                          host.text(1345) + "\r\n" + drive + " - " + std::to_string(gb) + " GB", 0);
    }
}

// ---- the login reply ---------------------------------------------------------------------------

void ConnectionPanel::login_level_text(std::string& text, std::int32_t level) const {
    // Level 1 takes text 921. A level outside 0 to 2 leaves the text as the caller passed it.
    if (level >= 0 && level <= 2) text = link_.host().text(920 + level);
}

void ConnectionPanel::login_reply(const LinkCommand& command) {
    // A reply that is too short or whose level is not a number changes nothing: neither the
    // session nor the logged-in flag.
    if (command.field_count() < 2) return;
    const std::optional<std::int32_t> level = command.long_field(1);
    if (!level) return;
    LinkHost& host = link_.host();
    session_.login_level = *level;
    session_.server_studio_name = cut_trimmed(command.field(2));
    std::string label;
    login_level_text(label, session_.login_level);
    host.set_login_label(label + ": " + session_.server_studio_name);
    link_.set_flags(command.slot, slot_flag::logged_in);

    // The configuration package comes on a connection of its own.
    const int n = link_.take_side_slot();
    // Slot 0 carries the login connection, so a usable side slot is numbered 1 or higher.
    if (n < 1) return;
    std::string request;
    request.push_back(static_cast<char>(CMD_COMMAND));
    request.push_back(static_cast<char>(options_.package_code));
    link_.set_payload(n, request);
    // The folder and kind are set before the connection opens, so they are in place when the
    // package arrives.
    write_field(link_.slot(n).transfer_folder, "\\Temp\\");
    link_.slot(n).transfer_kind = 16;
    link_.tcp_client(n);
    if (after_login_cleanup) {
        after_login_cleanup();
    } else {
        reset_local_mirror(0);
    }
    host.hide_connecting_notice();
}

// ---- the local mirror --------------------------------------------------------------------------

void ConnectionPanel::reset_local_mirror(std::int32_t mode) {
    // Mode 0 records the mirror and clears old debug files only. Mode -1 closes the connections,
    // empties the download and temporary folders and drops the upload list, but skips the mirror
    // and debug part. Other modes do both.
    guarded("reset_local_mirror", [&] {
        LinkHost& host = link_.host();
        const auto every = [](const std::string&) { return true; };
        if (mode != 0) {
            // The connections are closed before files are deleted, so they do not go on filling
            // the folders. Counting down closes slot 0 last.
            for (int i = 30; i >= 0; --i) link_.tcp_close(i);
            delete_files_where(app_path("Download\\"), every);
            delete_files_where(app_path("Temp\\"), every);
        }
        if (mode != -1) {
            // The studio's data stay until the package replaces them (see the header); what they are now
            // is what the package replaces.
            session_.mirror_at_login = mirror_files(app_folder());
            const std::string debug = app_path("Debug\\");
            const double today_value = today();
            delete_files_where(debug, [&](const std::string& name) {
                const double written = file_write_date(debug + name);
                // A file is deleted only when more than 7 days old: with today at 100, one written
                // at 93 stays and one at 92.5 goes. A date of 0 or less counts as unknown and
                // keeps the file.
                return written > 0 && today_value - written > 7.0;
            });
        }
        if (mode != 0) {
            // The path is empty until a connection has succeeded, and then there is no list to
            // delete.
            if (!session_.upload_list_path.empty()) delete_file_quietly(session_.upload_list_path);
            host.show_message(host.text(1178), host.text(328), -1);
            host.make_folders();
        }
    });
}

// ---- the address book --------------------------------------------------------------------------

void ConnectionPanel::rubrica_aggiorna() {
    guarded("rubrica_aggiorna", [&] {
        std::vector<AddressBookRow> rows = read_address_book(address_book_path());
        // The stable sort keeps names that differ only in case in their file order. Only the shown
        // list is sorted; the file keeps its own order.
        if (rows.size() > 1) std::stable_sort(rows.begin(), rows.end(), name_less);
        link_.host().fill_address_book(rows);
    });
}

// Does nothing without a selected row. It changes the file only; rubrica_aggiorna is what fills
// the list again.
void ConnectionPanel::rubrica_elimina() {
    guarded("rubrica_elimina", [&] {
        const auto row = link_.host().selected_address_book_row();
        if (row) address_book_remove(row->name, row->address, row->port);
    });
}

}  // namespace vorna
