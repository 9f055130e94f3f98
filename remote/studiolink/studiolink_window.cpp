// The studio link bound to VornaStudioRemote's windows: its host (messages, the connection panel, the
// address book, the not-connected state) and the StudioLink entry the program calls.
#include "remote/studiolink/studiolink_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/forms/named_timer.h"
#include "platform/net/socket_kit.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/main/folder_tree.h"
#include "remote/main/main_window.h"
#include "remote/main/program_identity.h"
#include "remote/main/progress_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/settings/allerta_window.h"
#include "remote/settings/message_window.h"
#include "remote/studiolink/connection_panel.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/demo_studio.h"
#include "remote/studiolink/link_host.h"
#include "remote/studiolink/main_commands.h"

namespace vorna {

namespace {

constexpr int kAddressBookList = 25;

// What the link asks of the program, answered by its windows.
class RemoteLinkHost final : public LinkHost {
public:
    explicit RemoteLinkHost(RemoteProgram& program) : program_(program) {}

    void show_message(const std::string& title, const std::string& text, int kind) override {
        vorna::show_message(title, text, kind);
    }
    std::string text(int n) const override { return program_.texts().text(n); }
    void pause(int ms) override { wait_with_events(ms); }
    bool start_worker(const std::string& name, std::function<void(std::int32_t)> entry,
                      std::int32_t slot) override {
        ThreadTable& table = program_.state().thread_table;
        const int entry_number = table.take_thread_slot();
        table.store(entry_number, vorna::start_worker(name, std::move(entry), slot));
        return true;
    }

    void control_connection_closed() override {
        RemoteState& s = program_.state();
        if (auto* label = control<QLabel>("lbnomeutente")) label->clear();
        if (NamedTimer* blink = program_.timer("lampeggiatermina")) blink->set_enabled(false);
        if (auto* button = control<QPushButton>("cmdconnetto")) button->setText(to_qstring(text(559)));
        for (const char* name : {"cmdaggiungi", "cmdtermina"}) {
            if (auto* button = control<QPushButton>(name)) button->hide();
        }
        for (int list : {21, 20, 1, 22, 23, 6}) {
            if (ListView* v = program_.playlistview()(list)) v->rows().clear_rows();
        }
        if (Form* f = form()) {
            for (int n = 0; n <= 2; ++n) {
                if (auto* v = find_control<ListView>(f, "elencoplaylist", n)) v->rows().clear_rows();
            }
        }
        s.edit_list_changed = 0;
        s.live_list_changed = 0;
        if (MainWindow* w = program_.main_window(); w && w->maintab()) w->maintab()->hide();
        if (Form* f = form()) f->setWindowTitle(to_qstring(main_caption(program_.identity())));
    }
    void place_transfer_window() override {
        if (ProgressWindows* p = program_.progress()) p->place_download_progress_window();
    }

    void focus_control(const std::string& name) override {
        if (QWidget* w = control<QWidget>(name)) w->setFocus();
    }
    void show_connected_state() override {
        if (auto* button = control<QPushButton>("cmdconnetto")) button->setText(to_qstring(text(601)));
        if (auto* button = control<QPushButton>("cmdaggiungi")) button->show();
        if (MainWindow* w = program_.main_window(); w && w->maintab()) w->maintab()->show();
        if (NamedTimer* blink = program_.timer("lampeggiatermina")) blink->set_enabled(true);
    }
    void set_login_label(const std::string& label_text) override {
        if (auto* label = control<QLabel>("lbnomeutente")) label->setText(to_qstring(label_text));
    }
    void hide_connecting_notice() override {
        if (MessageWindow* m = program_.message_window()) m->hide_window();
    }
    void fill_address_book(const std::vector<AddressBookRow>& rows) override {
        ListView* v = program_.playlistview()(kAddressBookList);
        if (!v) return;
        std::vector<ListRow> list;
        list.reserve(rows.size());
        for (const AddressBookRow& r : rows) {
            ListRow row;
            row.texts = {to_qstring(r.name), to_qstring(r.address), to_qstring(r.port),
                         to_qstring(r.password)};
            row.icon = 53;
            list.push_back(std::move(row));
        }
        v->rows().set_rows(std::move(list));
    }
    std::optional<AddressBookRow> selected_address_book_row() override {
        ListView* v = program_.playlistview()(kAddressBookList);
        if (!v) return std::nullopt;
        const int row = v->selected_row();
        if (row < 0) return std::nullopt;
        const ListModel& m = v->rows();
        return AddressBookRow{from_qstring(m.text(row, 0)), from_qstring(m.text(row, 1)),
                              from_qstring(m.text(row, 2)), from_qstring(m.text(row, 3))};
    }
    void set_panel_texts(const AddressBookRow& row) override {
        set_box("tbvornastudionome", row.name);
        set_box("tbvornastudioip", row.address);
        set_box("tbvornastudioporta", row.port);
    }
    void make_folders() override { vorna::make_folders(program_.app_folder()); }
    std::string program_file_name() const override { return program_.identity().name; }
    std::string program_version() const override { return program_.identity().version; }

    Form* form() const {
        MainWindow* w = program_.main_window();
        return w ? w->form() : nullptr;
    }
    template <class W>
    W* control(std::string_view name) const {
        Form* f = form();
        return f ? find_control<W>(f, name) : nullptr;
    }
    void set_box(const char* name, const std::string& value) {
        if (auto* box = control<QLineEdit>(name)) box->setText(to_qstring(value));
    }

private:
    RemoteProgram& program_;
};

class RemoteStudioLink final : public StudioLink {
public:
    explicit RemoteStudioLink(std::function<RemoteProgram*()> program) : program_(std::move(program)) {}
    ~RemoteStudioLink() override {
        panel_.reset();
        link_.reset();
        if (kit_) kit_->shutdown();
    }

    void tcp_timeout() override {
        if (ready()) link_->tcp_timeout();
    }
    void serverkeepalive_Timer() override {
        if (ready()) link_->serverkeepalive_Timer();
    }
    void tcp_get(std::intptr_t socket) override {
        if (ready()) link_->tcp_get(socket);
    }
    void connect_or_disconnect() override {
        if (ready()) panel_->connect_or_disconnect();
    }
    void tcp_close(int slot) override {
        if (ready()) link_->tcp_close(slot);
    }
    void rubrica_aggiorna() override {
        if (ready()) panel_->rubrica_aggiorna();
    }
    void rubrica_elimina() override {
        if (ready()) panel_->rubrica_elimina();
    }
    void reset_local_mirror(int how) override {
        if (ready()) panel_->reset_local_mirror(how);
    }
    void uninitialize() override {
        if (!ready()) return;
        link_->close_all();
        kit_->shutdown();
        write_debug_log("The sockets kit is released");
    }
    void demo_connect() override {
        if (!ready()) return;
        wire_panel();
        const AddressBookRow demo{std::string(kDemoStudioName), std::string(kDemoStudioAddress),
                                  std::to_string(kDemoStudioPort), std::string(kDemoStudioPassword)};
        host_->set_box("tbvornastudionome", demo.name);
        host_->set_box("tbvornastudioip", demo.address);
        host_->set_box("tbvornastudioporta", demo.port);
        host_->set_box("tbvornastudiopassword", demo.password);
        panel_->tbvornastudionome_Change(demo.name);
        panel_->tbvornastudioip_Change(demo.address);
        panel_->tbvornastudioporta_KeyUp(demo.port);
        panel_->tbvornastudiopassword_Change(demo.password);
        post_message(WM_APP + 170, 0, 0);
    }

private:
    // Binds the link to the program at its first use.
    bool ready() {
        if (link_) {
            wire_panel();
            return true;
        }
        RemoteProgram* p = program_ ? program_() : nullptr;
        if (!p) return false;
        RemoteState& state = p->state();
        kit_ = std::make_unique<SocketKit>();
        host_ = std::make_unique<RemoteLinkHost>(*p);
        LinkOptions options;
        options.password_key = p->options().password_key;
        link_ = std::make_unique<ConnectionSlots>(*kit_, state.connection_slots.all(), *state.settings,
                                                  *host_, options);
        link_->init_slots();
        panel_ = std::make_unique<ConnectionPanel>(*link_, session_);
        install_main_commands(*link_, *panel_, session_, neighbours_, nullptr);
        wire_panel();
        return true;
    }

    // The text boxes of the connection panel store into the settings as they change.
    void wire_panel() {
        if (panel_wired_ || !host_) return;
        auto* name = host_->control<QLineEdit>("tbvornastudionome");
        auto* address = host_->control<QLineEdit>("tbvornastudioip");
        auto* port = host_->control<QLineEdit>("tbvornastudioporta");
        auto* password = host_->control<QLineEdit>("tbvornastudiopassword");
        if (!name || !address || !port || !password) return;
        panel_wired_ = true;
        ConnectionPanel* panel = panel_.get();
        QObject::connect(name, &QLineEdit::textChanged, name, [panel](const QString& t) {
            guarded("tbvornastudionome_Change", [&] { panel->tbvornastudionome_Change(from_qstring(t)); });
        });
        QObject::connect(address, &QLineEdit::textChanged, address, [panel](const QString& t) {
            guarded("tbvornastudioip_Change", [&] { panel->tbvornastudioip_Change(from_qstring(t)); });
        });
        QObject::connect(port, &QLineEdit::textChanged, port, [panel](const QString& t) {
            guarded("tbvornastudioporta_KeyUp", [&] { panel->tbvornastudioporta_KeyUp(from_qstring(t)); });
        });
        QObject::connect(password, &QLineEdit::textChanged, password, [panel](const QString& t) {
            guarded("tbvornastudiopassword_Change",
                    [&] { panel->tbvornastudiopassword_Change(from_qstring(t)); });
        });
    }

    std::function<RemoteProgram*()> program_;
    std::unique_ptr<SocketKit> kit_;
    std::unique_ptr<RemoteLinkHost> host_;
    std::unique_ptr<ConnectionSlots> link_;
    LinkSession session_;
    std::unique_ptr<ConnectionPanel> panel_;
    LinkNeighbours neighbours_;
    bool panel_wired_ = false;
};

}  // namespace

std::unique_ptr<StudioLink> make_studio_link(std::function<RemoteProgram*()> program) {
    return std::make_unique<RemoteStudioLink>(std::move(program));
}

}  // namespace vorna
