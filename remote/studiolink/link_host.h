// What the studio link asks of the program around it: the operator's messages and texts, the main
// window's connection state, the address-book list, later work and worker threads.
//
// Each program (the main program, the spot program, a test) derives from LinkHost and replaces what it
// has; every default is neutral (it logs a message, runs later work at once, or does nothing), so the
// link works without a window.
//
// Threading contract: every member is called on the user-interface thread, except text(), which the
// transfer threads also call for the texts of their error messages (the language texts do not change
// once loaded), and the members whose comment says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorna {

// One row of the address-book list (playlistview 25): name, address, port and the stored password.
struct AddressBookRow {
    std::string name;
    std::string address;
    std::string port;
    std::string password;  // the stored (enciphered) form
};

class LinkHost {
public:
    virtual ~LinkHost() = default;

    // The message window: kind 0 error, 2 information, any other value confirmation. Default: the
    // title and text of an error go to the debug log. Any thread (the program's show_message posts
    // from a worker).
    virtual void show_message(const std::string& title, const std::string& text, int kind);
    // UI text N ("" by default).
    virtual std::string text(int n) const;
    // Runs then on the user-interface thread once ms milliseconds have passed; the caller goes on at
    // once (the program: a single-shot timer of its event loop). Default: then runs at once, as a host
    // without an event loop has no later. then must not outlive what it uses: see after_while.
    virtual void after(int ms, std::function<void()> then);
    // after() for work of an object that may be gone by then: then runs only while token lives.
    void after_while(int ms, const std::shared_ptr<void>& token, std::function<void()> then);
    // Starts a worker thread that runs entry(slot); false when the host does not run threads itself
    // (the link then runs the worker on a thread of its own).
    virtual bool start_worker(const std::string& name, std::function<void(std::int32_t)> entry,
                              std::int32_t slot);

    // Slot 0 was closed: the main window returns to its not-connected state.
    virtual void control_connection_closed() {}
    // The download progress window is placed again after a slot closed or a transfer ended.
    virtual void place_transfer_window() {}

    // The connection panel.
    virtual void focus_control(const std::string& /*name*/) {}
    // After a successful connect: the connect button's caption, the add button, the tab strip and the
    // blink timer of the send button.
    virtual void show_connected_state() {}
    virtual void set_login_label(const std::string& /*text*/) {}  // lbnomeutente
    virtual void hide_connecting_notice() {}                      // the message window allerta
    // The connect button's logout: the mixer stream of the studio's live audio (card 16) is freed.
    virtual void free_remote_audio_mixer() {}
    // The address-book list: replaced by these rows (sorted), and the row the operator selected.
    virtual void fill_address_book(const std::vector<AddressBookRow>& /*rows*/) {}
    virtual std::optional<AddressBookRow> selected_address_book_row() { return std::nullopt; }
    // Puts the four values into the panel's text boxes without their change handlers storing them
    // again (the boxes' tags are set first).
    virtual void set_panel_texts(const AddressBookRow& /*row*/) {}
    // Recreates the program's folder tree under <App>.
    virtual void make_folders() {}

    // The program's file name without folder and its version text, as the login sends them.
    virtual std::string program_file_name() const { return "VornaStudioRemote"; }
    virtual std::string program_version() const { return "1.0.0.0"; }
};

}  // namespace vorna
