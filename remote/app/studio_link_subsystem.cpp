// The studio link bound to the running program: its host (messages, the connection panel, the
// address book, the not-connected state), its services, windows and timers.
#include "remote/app/studio_link_subsystem.h"

#include <filesystem>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/main/command_bars.h"
#include "remote/main/main_window.h"
#include "remote/main/progress_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/media/media_tables.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/live_list.h"
#include "remote/playlists/playlist_editor.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/process/program_identity.h"
#include "remote/records/element_ops.h"
#include "remote/records/list_numbers.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/message_window.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/window_placement.h"
#include "remote/songs/song_record_edits.h"
#include "remote/studiolink/connection_boxes_window.h"
#include "remote/studiolink/link_host.h"
#include "remote/studiolink/record_senders.h"
#include "remote/studiolink/remote_search.h"

namespace vorna {

namespace {

// Entry i of the folder list ("" outside it).
std::string folder_entry(const RemoteState& state, int i) {
    return i >= 0 && i < 514 ? state.config.folder_texts[static_cast<std::size_t>(i)] : std::string();
}

// The keys of a list's ticked rows (its selected rows when none is ticked).
std::vector<std::int32_t> ticked_keys(RemoteProgram& program, int list) {
    std::vector<std::int32_t> keys;
    ListView* v = program.playlistview()(list);
    if (!v) return keys;
    const ListModel& m = v->rows();
    for (int r = 0; r < m.row_count(); ++r) {
        if (m.checked(r)) keys.push_back(static_cast<std::int32_t>(std::atoi(m.tag(r).c_str())));
    }
    if (keys.empty()) {
        for (int r : v->selected_rows())
            keys.push_back(static_cast<std::int32_t>(std::atoi(m.tag(r).c_str())));
    }
    return keys;
}

void untick(RemoteProgram& program, int list, std::int32_t key) {
    ListView* v = program.playlistview()(list);
    if (!v) return;
    const std::string tag = std::to_string(key);
    for (int r = 0; r < v->rows().row_count(); ++r) {
        if (v->rows().tag(r) != tag) continue;
        if (v->rows().checked(r)) v->rows().set_checked(r, false);
        v->set_selected(r, false);
    }
}

// The main window's four connection boxes.
ConnectionBoxes connection_boxes(const MainWindow& w) {
    return {w.tbvornastudionome(), w.tbvornastudioip(), w.tbvornastudioporta(), w.tbvornastudiopassword()};
}

}  // namespace

// What the link asks of the program, answered by its main window.
class ProgramStudioLink::Host final : public LinkHost {
public:
    explicit Host(RemoteProgram& program) : program_(program) {}

    void show_message(const std::string& title, const std::string& text, int kind) override {
        vorna::show_message(title, text, kind);
    }
    std::string text(int n) const override { return program_.texts().text(n); }
    void after(int ms, std::function<void()> then) override {
        QTimer::singleShot(ms, qApp, [then = std::move(then)] { guarded("after", then); });
    }
    bool start_worker(const std::string& name, std::function<void(std::int32_t)> entry,
                      std::int32_t slot) override {
        ThreadTable& table = program_.state().program.thread_table;
        const int entry_number = table.take_thread_slot();
        table.store(entry_number, vorna::start_worker(name, std::move(entry), slot));
        return true;
    }

    void control_connection_closed() override {
        RemoteState& s = program_.state();
        MainWindow* w = program_.main_window();
        if (w) {
            if (QLabel* label = w->lbnomeutente()) label->clear();
            if (NamedTimer* blink = w->lampeggiatermina()) blink->set_enabled(false);
            if (QPushButton* button = w->cmdconnetto()) button->setText(to_qstring(text(559)));
            for (QPushButton* button : {w->cmdaggiungi(), w->cmdtermina()})
                if (button) button->hide();
        }
        for (int list : {list_number::song_search, list_number::songs, list_number::edit,
                         list_number::random_files, list_number::urls, list_number::remote_search}) {
            if (ListView* v = program_.playlistview()(list)) v->rows().clear_rows();
        }
        if (PlaylistEditor* editor = program_.ports().find<PlaylistEditor>()) editor->clear_file_lists();
        s.lists.edit_list_changed = 0;
        s.lists.live_list_changed = 0;
        if (w && w->maintab()) w->maintab()->hide();
        if (w && w->form()) w->form()->setWindowTitle(to_qstring(main_caption(program_.identity())));
    }
    void place_transfer_window() override {
        if (ProgressWindows* p = program_.progress()) p->place_download_progress_window();
    }

    void focus_control(const std::string& name) override {
        if (MainWindow* w = program_.main_window())
            if (QLineEdit* box = connection_box(connection_boxes(*w), name)) box->setFocus();
    }
    void show_connected_state() override {
        MainWindow* w = program_.main_window();
        if (!w) return;
        if (QPushButton* button = w->cmdconnetto()) button->setText(to_qstring(text(601)));
        if (QPushButton* button = w->cmdaggiungi()) button->show();
        if (w->maintab()) w->maintab()->show();
        if (NamedTimer* blink = w->lampeggiatermina()) blink->set_enabled(true);
    }
    void set_login_label(const std::string& label_text) override {
        if (MainWindow* w = program_.main_window(); w && w->lbnomeutente())
            w->lbnomeutente()->setText(to_qstring(label_text));
    }
    void hide_connecting_notice() override {
        if (MessageWindow* m = program_.message_window()) m->hide_window();
    }
    void fill_address_book(const std::vector<AddressBookRow>& rows) override {
        ListView* v = program_.playlistview()(list_number::address_book);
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
        ListView* v = program_.playlistview()(list_number::address_book);
        if (!v) return std::nullopt;
        const int row = v->selected_row();
        if (row < 0) return std::nullopt;
        const ListModel& m = v->rows();
        return AddressBookRow{from_qstring(m.text(row, 0)), from_qstring(m.text(row, 1)),
                              from_qstring(m.text(row, 2)), from_qstring(m.text(row, 3))};
    }
    void set_panel_texts(const AddressBookRow& row) override {
        if (MainWindow* w = program_.main_window())
            show_connection_values(connection_boxes(*w), row.name, row.address, row.port);
    }
    void make_folders() override { vorna::make_folders(program_.app_folder(), program_.profile()); }
    std::string program_file_name() const override { return program_.identity().name; }
    std::string program_version() const override { return program_.identity().version; }

private:
    RemoteProgram& program_;
};

ProgramStudioLink::ProgramStudioLink() = default;

ProgramStudioLink::~ProgramStudioLink() {
    folders_window_.reset();
    search_window_.reset();
    for (auto& t : transfer_timers_) t.reset();
    serverkeepalive_.reset();
    idle_check_.reset();
    if (program_ && link_) {
        PortRegistry& ports = program_->ports();
        ports.withdraw<StudioSender>(*link_);
        ports.withdraw<StudioConnection>(*link_);
        ports.withdraw<StudioCommands>(*link_);
        ports.withdraw<StudioRemoteAudio>(link_->remote_audio());
        ports.withdraw<StudioFileRequests>(*this);
        ports.withdraw<StudioFileOffers>(*this);
    }
    link_.reset();
}

TransferServices ProgramStudioLink::transfer_services() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    TransferServices t;
    t.folder_list = [&state](int i) { return folder_entry(state, i); };
    t.delete_song = [&program](const std::string& name) {
        SongRecordEdits* songs = program.ports().find<SongRecordEdits>();
        return songs && songs->forget_song(name);
    };
    t.reset_random_category = [&program, &state](const std::string& name) {
        const std::int32_t index = forget_random_category(state.random, name);
        if (index > 0) program.remove_keyed_rows(list_number::random_files, index);
        return index > 0;
    };
    t.clear_url_entry = [&program, &state](const std::string& address) {
        const std::int32_t index = forget_url_entry(state.media, address);
        if (index > 0) program.remove_keyed_rows(list_number::urls, index);
        return index > 0;
    };
    t.clear_song_video_mark = [&program](const std::string& name) {
        if (SongRecordEdits* songs = program.ports().find<SongRecordEdits>())
            songs->clear_song_video_mark(name);
    };
    // An offered audio file is sent from the folder where the audio engine finds it; a file the
    // engine does not open (not media it knows, or no engine) still goes from its own folder.
    t.audio_file_folder = [&program](const std::string& stored) {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.file_name, path_file_name(stored));
        write_field(e.second_text, path_folder(stored));
        if (ElementMedia* media = program.ports().find<ElementMedia>();
            media && media->sound_header1(e, 4, false) != 0)
            return read_field(e.second_text);
        std::error_code ec;
        return std::filesystem::is_regular_file(local_path(stored), ec) ? path_folder(stored) : std::string();
    };
    t.save_prelisten_tags = [&program](const std::string& local) {
        if (PrelistenWindow* prelisten = program.ports().find<PrelistenWindow>())
            prelisten->save_before_offer(local);
    };
    t.pltab_Click = [&program] {
        program.ports().use<PlaylistEditor>("Playlist editor: pltab_Click",
                                            [](PlaylistEditor& e) { e.pltab_Click(); });
    };
    t.aggiorna_elenco_gruppi = [&program] {
        program.ports().use<LiveList>("Live list: aggiorna_elenco_gruppi",
                                      [](LiveList& l) { l.aggiorna_elenco_gruppi(); });
    };
    return t;
}

QueueServices ProgramStudioLink::queue_services() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    QueueServices q;
    q.choose_files = [&program, &state](std::function<void(std::vector<std::string>)> chosen) {
        const LanguageTexts& texts = program.texts();
        std::string filter =
            "AUDIO/VIDEO (*.mp* *.m4* *.wav *.wma *.o* *.vornas *.aac *.flac *.aif *.wmv *.avi "
            "*.mkv *.mov *.web* *.jpg *.png);;MidStreamTag (*.txt);;" +
            texts.text(1201) + " (*.jp* *.png)";
        MainWindow* w = program.main_window();
        auto* dialog = new QFileDialog(
            w ? w->form() : nullptr, to_qstring(texts.text(134)),
            to_qstring(local_path(read_field(state.config.settings->last_folder[0]))), to_qstring(filter));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [chosen](const QStringList& names) {
            std::vector<std::string> files;
            for (const QString& f : names) files.push_back(from_qstring(f));
            chosen(std::move(files));
        });
        dialog->open();
    };
    q.set_timer = [this](TransferTimer which, bool on) {
        if (NamedTimer* t = timer(which)) t->set_enabled(on);
    };
    q.timer_tag = [this](TransferTimer which) {
        NamedTimer* t = timer(which);
        return t ? tag(t) : std::string();
    };
    q.ticked_keys = [&program](int list) { return ticked_keys(program, list); };
    q.untick = [&program](int list, std::int32_t key) { untick(program, list, key); };
    q.song_search_list_visible = [&program] {
        ListView* v = program.playlistview()(list_number::song_search);
        return v && v->isVisible();
    };
    q.ask_with_buttons = [&program](const std::string& text, std::function<void(int)> answer) {
        const LanguageTexts& t = program.texts();
        QWidget* owner = program.main_window() ? program.main_window()->form() : nullptr;
        ask_with_buttons(program, text,
                         t.text(544) + "|" + t.text(545) + "|" + t.text(547) + "|" + t.text(64), owner,
                         std::move(answer));
    };
    q.song_file_name = [&state](std::int32_t song) {
        const song_record* s = state.archive.song_at(song);
        return s ? read_field(s->file_name) : std::string();
    };
    q.mark_song_download = [&program](std::int32_t song) {
        if (SongRecordEdits* songs = program.ports().find<SongRecordEdits>())
            songs->mark_announcement_requested(song);
    };
    q.video_option = [&state] { return state.config.settings->prelisten_autoplay_1 != 0; };
    q.song_cover_path = [&state](std::int32_t song) {
        const song_record* s = state.archive.song_at(song);
        return s ? song_cover_file(*s, *state.config.studio_settings) : std::string();
    };
    q.song_announcement_path = [&program, &state](std::int32_t song) {
        const song_record* s = state.archive.song_at(song);
        return s ? song_announcement_file(*s, *state.config.studio_settings, program.texts().text(415))
                 : std::string();
    };
    q.random_file_of = [&state](std::int32_t category, std::string& file) {
        if (category < 1 || category > 5000) return false;
        const random_category_record& r = state.random.random_table[static_cast<std::size_t>(category)];
        if (r.entry_kind != 4) return false;
        file = read_field(r.entry_name);
        return true;
    };
    q.playlist_audio_file = [&state](std::int32_t element, std::string& file) {
        if (element < 0 || element >= static_cast<std::int32_t>(kListSlots)) return false;
        const playout_element& e = state.lists.edit_list[static_cast<std::size_t>(element)];
        if (e.kind != 4) return false;
        file = read_field(e.file_name);
        return true;
    };
    return q;
}

// The remote search's ways into the program: the song archive's table, the audio engine's media
// opening, the element lists' insert (through the command bars' insert services, which the playlists
// fill), the progress window, the random categories and the folder boxes of the asking windows.
RemoteSearchServices ProgramStudioLink::remote_search_services() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    RemoteSearchServices s;
    s.element_template = [&state] { return state.lists.element_template[0]; };
    s.dammicanzonedaoggetto = [&state](playout_element& e) {
        dammicanzonedaoggetto(e, 6, SongTableView{state.archive.songs, state.archive.song_count});
    };
    s.open_local_media = [&program](playout_element& e) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        return media && media->sound_header1(e, 1, false) != 0;
    };
    s.RemoteOggetto = [this](const playout_element& e, std::uint8_t code) {
        RemoteOggetto(link_->connection_slots(), e, code);
    };
    s.show_progress = [&program](const std::string& title, const std::string& text) {
        if (ProgressWindows* p = program.progress()) p->mostra_progresso(title, text, true);
    };
    s.hide_progress = [&program] {
        if (ProgressWindows* p = program.progress()) p->hide_progress();
    };
    s.main_tab = [&program] {
        MainWindow* w = program.main_window();
        return w ? w->shown_page() : 0;
    };
    s.insert_element = [&program, &state](int list, const playout_element& e) {
        if (ElementListEdits* lists = program.ports().find<ElementListEdits>()) {
            lists->oggetto_inserisci(list, state.lists.insert_position, e);
        } else {
            write_debug_log("Remote search: the element lists are not built yet");
        }
    };
    s.random_table = state.random.random_table.all();
    s.send_random_category = [this, &state](int index) {
        RecordTables tables{state.archive.songs, state.archive.song_count, state.random.random_table.all(),
                            state.media.url_table.all()};
        RemoteUpdate(link_->connection_slots(), tables, index, 6);
    };
    s.folder_chosen = [&program](int tag, const std::string& folder) {
        if (RemoteFolderChoice* target = program.ports().find<RemoteFolderChoice>()) {
            target->remote_folder_chosen(tag, folder);
        } else {
            write_debug_log("Remote folders: no window asked for " + folder);
        }
    };
    return s;
}

void ProgramStudioLink::attach(RemoteProgram& program) {
    program_ = &program;
    RemoteState& state = program.state();
    host_ = std::make_unique<Host>(program);
    StudioLinkServices services;
    services.profile.options.password_key = program.options().password_key;
    services.transfers = transfer_services();
    services.queue = queue_services();
    services.search = remote_search_services();
    link_ = std::make_unique<StudioLink>(state.link, state.config, *host_, std::move(services));

    PortRegistry& ports = program.ports();
    ports.provide<ProgramStudioLink>(*this);
    ports.provide<StudioSender>(*link_);
    ports.provide<StudioConnection>(*link_);
    ports.provide<StudioCommands>(*link_);
    ports.provide<StudioRemoteAudio>(link_->remote_audio());
    ports.provide<StudioUploads>(*this);
    ports.provide<StudioFileRequests>(*this);
    ports.provide<StudioFileOffers>(*this);
    ports.provide<RemoteSearchWindows>(*this);

    program.messages().on(WM_APP_SOCKET_EVENT,
                          [this](std::intptr_t socket, std::intptr_t, const std::string&) {
                              link_->connection_slots().tcp_get(socket);
                          });
    program.messages().on(WM_APP_CONNECT_TOGGLE, [this](std::intptr_t, std::intptr_t, const std::string&) {
        wire_panel();
        link_->panel().connect_or_disconnect();
    });
    // The address book's menu: remove the selected studio.
    program.list_commands().on(list_number::address_book, [this](int) {
        const LanguageTexts& texts = program_->texts();
        program_->popup_menu({texts.text(524), "-", texts.text(64)}, [this](int chosen) {
            if (chosen != 0) return;
            link_->panel().rubrica_elimina();
            link_->panel().rubrica_aggiorna();
        });
    });
    program.menu_commands().on(102, [this] { link_->panel().reset_local_mirror(-1); });
    // The remote search window's buttons 370..373 reach its action as the window's own bar would.
    program.command_targets().set(CommandOwner::remote_search, [this](int number, int) {
        if (search_window_) search_window_->remote_search_action(number, true);
    });
}

NamedTimer* ProgramStudioLink::timer(TransferTimer which) const {
    return transfer_timers_[static_cast<std::size_t>(which)].get();
}

void ProgramStudioLink::startup(StartupStep step) {
    switch (step) {
        case StartupStep::work_windows:
            // The address book of the main window is filled once the window exists.
            link_->panel().rubrica_aggiorna();
            wire_panel();
            break;
        case StartupStep::timers: {
            idle_check_ = std::make_unique<NamedTimer>("tcp_timeout", 1000);
            idle_check_->set_handler([this] { link_->connection_slots().tcp_timeout(); });
            idle_check_->set_enabled(true);
            serverkeepalive_ = std::make_unique<NamedTimer>("serverkeepalive", 55000);
            serverkeepalive_->set_handler([this] { link_->connection_slots().serverkeepalive_Timer(); });
            serverkeepalive_->set_enabled(true);
            UploadQueue& queue = link_->queue();
            const std::pair<TransferTimer, std::pair<const char*, void (UploadQueue::*)()>> timers[] = {
                {TransferTimer::trasferiscicanzoni,
                 {"trasferiscicanzoni", &UploadQueue::trasferiscicanzoni_Timer}},
                {TransferTimer::trasferisciplaylist,
                 {"trasferisciplaylist", &UploadQueue::trasferisciplaylist_Timer}},
                {TransferTimer::trasferiscicasuali,
                 {"trasferiscicasuali", &UploadQueue::trasferiscicasuali_Timer}},
                {TransferTimer::trasferiscinuovi, {"trasferiscinuovi", &UploadQueue::trasferiscinuovi_Timer}},
            };
            for (const auto& [which, spec] : timers) {
                auto t = std::make_unique<NamedTimer>(spec.first, 1000);
                t->set_handler([&queue, handler = spec.second] { (queue.*handler)(); });
                transfer_timers_[static_cast<std::size_t>(which)] = std::move(t);
            }
            break;
        }
        case StartupStep::ready:
            if (program_->options().demo_connect) {
                write_debug_log("Demo connection requested");
                demo_connect();
            }
            break;
        default:
            break;
    }
}

void ProgramStudioLink::end(EndStep step) {
    if (step == EndStep::sockets) {
        if (idle_check_) idle_check_->set_enabled(false);
        link_->uninitialize();
    } else if (step == EndStep::placements) {
        const std::string& section = program_->identity().name;
        if (QWidget* w = remote_search_window())
            save_window_placement(w, kPlacementKey, section, "RemoteSearch");
        if (QWidget* w = remote_folders_window())
            save_window_placement(w, kPlacementKey, section, "RemoteFolders");
    }
}

void ProgramStudioLink::upload_list_add(const std::string& path, int kind) {
    UploadQueue& queue = link_->queue();
    if (queue.list_file().empty()) {
        // The list is the connected studio's: before the first connect of a run there is none.
        write_debug_log("Not queued for the studio: " + path + " - kind " + std::to_string(kind) +
                        ", no studio connected yet");
        return;
    }
    queue.add(path, kind);
}

void ProgramStudioLink::upload_list_remove(const std::string& path) { link_->queue().remove(path); }

bool ProgramStudioLink::upload_list_exists() { return link_->queue().upload_list_exists(); }

void ProgramStudioLink::offer_file(const std::string& path, int kind) {
    const OfferResult result = link_->transfers().offer_file(stored_path(path), kind);
    if (result != OfferResult::sent && result != OfferResult::queued)
        write_debug_log("Not offered to the studio: " + path + " - kind " + std::to_string(kind) + " (" +
                        offer_result_text(result) + ")");
}

void ProgramStudioLink::request_file(const std::string& name, int kind) {
    link_->transfers().request_file(std::string_view(name), kind);
}

void ProgramStudioLink::request_announcement(int kind, const std::string& folder, const std::string& name) {
    link_->transfers().request_announcement(kind, stored_path(folder), name);
}

void ProgramStudioLink::start_random_file_transfer(int code) {
    NamedTimer* t = timer(TransferTimer::trasferiscicasuali);
    if (!t) return;
    set_tag(t, std::to_string(code));
    link_->queue().clear_transfer_answer();
    t->set_enabled(true);
    link_->queue().trasferiscicasuali_Timer();
}

void ProgramStudioLink::start_playlist_transfer(int code) {
    NamedTimer* t = timer(TransferTimer::trasferisciplaylist);
    if (!t) return;
    set_tag(t, std::to_string(code));
    link_->queue().trasferisciplaylist_Timer();
}

void ProgramStudioLink::start_song_transfer(int code) {
    NamedTimer* t = timer(TransferTimer::trasferiscicanzoni);
    if (!t || (code != 601 && code != 602)) return;
    set_tag(t, code == 601 ? "3" : "4");
    link_->queue().clear_transfer_answer();
    t->set_enabled(true);
    link_->queue().trasferiscicanzoni_Timer();
}

void ProgramStudioLink::request_media_delete(const std::string& file_name, int kind, int flag) {
    RemoteState& state = program_->state();
    vorna::request_media_delete(
        link_->connection_slots(), file_name, kind, flag, [&state](int i) { return folder_entry(state, i); },
        [this](const std::string& stored) { upload_list_remove(stored); });
}

void ProgramStudioLink::stop_song_transfer() {
    if (NamedTimer* t = timer(TransferTimer::trasferiscicanzoni)) t->set_enabled(false);
}

QWidget* ProgramStudioLink::remote_search_window() const {
    return search_window_ ? search_window_->frmricercaremota() : nullptr;
}

QWidget* ProgramStudioLink::remote_folders_window() const {
    return folders_window_ ? folders_window_->frmcartelleremote() : nullptr;
}

void ProgramStudioLink::show_remote_search_window() {
    if (!search_window_) {
        RemoteProgram& p = *program_;
        MainWindow* w = p.main_window();
        search_window_ =
            std::make_unique<RemoteSearchWindow>(link_->search(), w ? w->form() : nullptr,
                                                 [&p](CommandButton* b) { p.command_bars().add_button(b); });
    }
    search_window_->show();
}

void ProgramStudioLink::show_remote_folders_window(int tag, const std::string& folder) {
    if (!folders_window_) {
        MainWindow* w = program_->main_window();
        folders_window_ = std::make_unique<RemoteFoldersWindow>(link_->search(), w ? w->form() : nullptr);
    }
    folder_tag_ = tag;
    link_->search().request_opening_listing(tag, folder);
    folders_window_->show(tag);
}

void ProgramStudioLink::demo_connect() {
    wire_panel();
    if (!panel_wired_) return;
    type_demo_connection(connection_boxes(*program_->main_window()), program_->options().demo_port);
    post_message(WM_APP_CONNECT_TOGGLE, 0, 0);
}

void ProgramStudioLink::wire_panel() {
    MainWindow* w = program_->main_window();
    if (panel_wired_ || !w) return;
    const ConnectionBoxes boxes = connection_boxes(*w);
    QPushButton* add = w->cmdaggiungi();
    QPushButton* send_now = w->cmdtermina();
    if (!boxes.name || !boxes.address || !boxes.port || !boxes.password || !add || !send_now) return;
    panel_wired_ = true;
    UploadQueue* queue = &link_->queue();
    QObject::connect(add, &QPushButton::clicked, add, [queue] { queue->cmdaggiungi_Click(); });
    QObject::connect(send_now, &QPushButton::clicked, send_now, [queue] { queue->cmdtermina_Click(); });
    connect_connection_boxes(boxes, link_->panel());
}

}  // namespace vorna
