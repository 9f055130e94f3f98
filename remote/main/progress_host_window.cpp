// The main program's progress host.
#include "remote/main/progress_window.h"

#include "platform/forms/controls.h"
#include "remote/main/main_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/connection_slot.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

// Connects the progress windows to the main program through the ProgressHost interface. The host
// holds only a reference to the program and asks it anew on each call for the main form, the
// connection slots and the ports, so parts that are absent are simply skipped. This helper
// likewise does nothing for a missing window or control.
void enable_tab_widget(QWidget* root, const char* name) {
    if (!root) return;
    if (auto* w = find_control<QWidget>(root, name)) w->setEnabled(true);
}

class RemoteProgressHost final : public ProgressHost {
public:
    explicit RemoteProgressHost(RemoteProgram& program) : program_(program) {}
    QWidget* main_form() const override {
        return program_.main_window() ? program_.main_window()->form() : nullptr;
    }
    std::string program_title() const override { return program_.identity().title; }
    const LanguageTexts& texts() const override { return program_.texts(); }
    // A socket of -1 marks a slot without a connection.
    bool slot_open(int slot) const override { return at(slot).socket != -1; }
    bool slot_in_transfer(int slot) const override {
        // Compares with the complete mask, so all bits of in_transfer must be set, not just one.
        return (slot_state_flags(at(slot)) & slot_flag::in_transfer) == slot_flag::in_transfer;
    }
    void ask_with_buttons(const std::string& text, const std::string& buttons, QWidget* owner,
                          std::function<void(int)> then) override {
        vorna::ask_with_buttons(program_, text, buttons, owner, std::move(then));
    }
    void stop_transfers() override {
        // All slots from 30 down to 1 are closed, more than the ten with a progress row.
        if (StudioConnection* link = program_.ports().find<StudioConnection>())
            for (int slot = 30; slot >= 1; --slot) link->tcp_close(slot);
        // The four lists are enabled again whether or not a connection part exists.
        for (int list : {1, 22, 21, 20})
            if (ListView* v = program_.playlistview()(list)) v->setEnabled(true);
        if (StudioUploads* uploads = program_.ports().find<StudioUploads>()) uploads->stop_song_transfer();
    }
    void tab_strips_usable() override {
        if (MainWindow* main = program_.main_window(); main && main->maintab())
            main->maintab()->setEnabled(true);
        PrelistenWindow* port = program_.ports().find<PrelistenWindow>();
        QWidget* prelisten = port ? port->window() : nullptr;
        enable_tab_widget(prelisten, "pretab0");
        enable_tab_widget(prelisten, "pretab1");
    }

private:
    // The number is used as an index unchecked, so callers must pass a valid slot.
    const connection_slot& at(int slot) const {
        return program_.state().link.connection_slots[static_cast<std::size_t>(slot)];
    }
    // Not owned: the program has to outlive the host.
    RemoteProgram& program_;
};

}  // namespace

std::unique_ptr<ProgressHost> remote_progress_host(RemoteProgram& program) {
    return std::make_unique<RemoteProgressHost>(program);
}

}  // namespace vorna
