// The studio link bound to VornaStudioRemote's windows: its host (messages, the connection panel, the
// address book, the not-connected state) and the StudioLink entry the program calls.
#include "remote/studiolink/studiolink_window.h"

#include <filesystem>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/forms/named_timer.h"
#include "platform/net/socket_kit.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/main/command_bars.h"
#include "remote/main/folder_tree.h"
#include "remote/main/main_window.h"
#include "remote/main/program_identity.h"
#include "remote/main/progress_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/records/element_ops.h"
#include "remote/settings/allerta_window.h"
#include "remote/settings/message_window.h"
#include "remote/studiolink/connection_panel.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/demo_studio.h"
#include "remote/studiolink/file_transfers.h"
#include "remote/studiolink/link_host.h"
#include "remote/studiolink/main_commands.h"
#include "remote/studiolink/record_senders.h"
#include "remote/studiolink/remote_search.h"
#include "remote/studiolink/upload_queue.h"

namespace vorna {

namespace {

// Binds the link's parts to the program's windows and tables, and builds them when the program
// first calls the link. Calls from the program enter RemoteStudioLink, whose ready() makes the
// parts on demand, and go on to the slots, panel, transfers, queue or search. In the other
// direction the parts reach the program through the host and three sets of callbacks, which look
// up windows and controls at each call and do without those that are missing. Queue and search are
// passed on as references to pointers, because some callbacks are made before the objects they
// reach.
constexpr int kAddressBookList = 25;

// What the link asks of the program, answered by its windows.
class RemoteLinkHost final : public LinkHost {
public:
    explicit RemoteLinkHost(RemoteProgram& program) : program_(program) {}

    void show_message(const std::string& title, const std::string& text, int kind) override {
        // The qualified name picks the free function; without it the member would call itself. The
        // same holds for start_worker and make_folders below.
        vorna::show_message(title, text, kind);
    }
    std::string text(int n) const override { return program_.texts().text(n); }
    void after(int ms, std::function<void()> then) override {
        // The application is the timer's context, not a window, so closing a window does not
        // cancel the call, while the end of the application does.
        QTimer::singleShot(ms, qApp, [then = std::move(then)] { guarded("after", then); });
    }
    bool start_worker(const std::string& name, std::function<void(std::int32_t)> entry,
                      std::int32_t slot) override {
        ThreadTable& table = program_.state().thread_table;
        // The number taken here is the place in the program's thread table. It is separate from
        // slot, the value the worker's entry function receives.
        const int entry_number = table.take_thread_slot();
        table.store(entry_number, vorna::start_worker(name, std::move(entry), slot));
        return true;
    }

    // Takes the windows back to the state without a studio. Each control is tested by itself, so a
    // window that is only partly built, or already gone, still gets the rest of the reset.
    void control_connection_closed() override {
        RemoteState& s = program_.state();
        if (auto* label = control<QLabel>("lbnomeutente")) label->clear();
        if (NamedTimer* blink = program_.timer("lampeggiatermina")) blink->set_enabled(false);
        if (auto* button = control<QPushButton>("cmdconnetto")) button->setText(to_qstring(text(559)));
        for (const char* name : {"cmdaggiungi", "cmdtermina"}) {
            if (auto* button = control<QPushButton>(name)) button->hide();
        }
        // Only the shown rows go. The songs, random categories and addresses in the program's
        // state are not touched here.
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
    // Undoes the button text, the hidden tabs and the stopped timer of control_connection_closed.
    // The lists stay empty until something else fills them.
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
            // The column order is name, address, port, password. selected_address_book_row reads
            // the columns back by the same numbers 0 to 3, so both must change together.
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
        // A negative row means that nothing is selected, which the caller sees the same way as a
        // missing list.
        if (row < 0) return std::nullopt;
        const ListModel& m = v->rows();
        return AddressBookRow{from_qstring(m.text(row, 0)), from_qstring(m.text(row, 1)),
                              from_qstring(m.text(row, 2)), from_qstring(m.text(row, 3))};
    }
    // Fills three of the four boxes; the row's password is not put into its box here. The texts go
    // through set_box, so showing a row does not store it as if the operator had typed it.
    void set_panel_texts(const AddressBookRow& row) override {
        set_box("tbvornastudionome", row.name);
        set_box("tbvornastudioip", row.address);
        set_box("tbvornastudioporta", row.port);
    }
    void make_folders() override { vorna::make_folders(program_.app_folder()); }
    std::string program_file_name() const override { return program_.identity().name; }
    std::string program_version() const override { return program_.identity().version; }

    // Null until the main window exists. control() passes that on as a null control, which is why
    // its callers test each result before use.
    Form* form() const {
        MainWindow* w = program_.main_window();
        return w ? w->form() : nullptr;
    }
    template <class W>
    W* control(std::string_view name) const {
        Form* f = form();
        return f ? find_control<W>(f, name) : nullptr;
    }
    // The value goes in as the program's own: the box's change handler does not store it again.
    void set_box(const char* name, const std::string& value) {
        if (auto* box = control<QLineEdit>(name))
            set_by_program(box, [&] { box->setText(to_qstring(value)); });
    }

private:
    RemoteProgram& program_;
};

// A row of a list view keyed by its tag (the number of the record it shows) leaves the list.
void remove_keyed_row(RemoteProgram& program, int list, std::int32_t key) {
    ListView* v = program.playlistview()(list);
    if (!v) return;
    const std::string tag = std::to_string(key);
    // Runs from the last row to the first, because a removal moves the later rows up. Going
    // forward with matches in rows 2 and 3, removing row 2 would move the other match to 2 while
    // the loop went on to 3.
    for (int r = v->rows().row_count() - 1; r >= 0; --r) {
        if (v->rows().tag(r) == tag) v->rows().remove_row(r);
    }
}

// Makes the callbacks through which file transfers change the program's tables and lists. The
// queue comes as a reference to a pointer: the transfers are built before the queue, so the
// pointer is still null now and is read again at each call. The state and the program are held by
// reference and must outlive the callbacks.
TransferServices transfer_services(RemoteProgram& program, UploadQueue*& queue) {
    TransferServices t;
    RemoteState& state = program.state();
    t.folder_list = [&state](int i) {
        // Valid numbers are 0 to 513; any other gives an empty text instead of a read outside the
        // array.
        return i >= 0 && i < 514 ? state.folder_texts[static_cast<std::size_t>(i)] : std::string();
    };
    t.upload_list_remove = [&queue](const std::string& path) {
        if (queue) queue->remove(path);
    };
    t.delete_song = [&program, &state](const std::string& name) {
        // Songs are numbered from 1, and both the count and the table's real size limit the
        // search. With song_count 3 and a table of 3 entries only songs 1 and 2 are looked at, as
        // index 3 would be past the end.
        for (std::int32_t i = 1; i <= state.song_count && static_cast<std::size_t>(i) < state.songs.size();
             ++i) {
            song_record& song = state.songs[static_cast<std::size_t>(i)];
            // A record in state -1 is passed over even when its file name matches, so the search
            // can go on to a later record of the same name.
            if (song.record_state == -1 || read_field(song.file_name) != name) continue;
            // The record is overwritten in place and song_count stays as it is. Later songs keep
            // their numbers, and with them the row tags in the lists stay right.
            song = state.song_work[0];
            // Both lists tag their rows with the song's number, so the song has to leave each of
            // them.
            remove_keyed_row(program, 20, i);
            remove_keyed_row(program, 21, i);
            return true;
        }
        return false;
    };
    t.reset_random_category = [&program, &state](const std::string& name) {
        // Entry 0 is not searched; categories are numbered 1 to 5000. The first match is reset and
        // ends the search, and false tells the caller that no entry had the name.
        for (std::size_t i = 1; i <= 5000; ++i) {
            if (read_field(state.random_table[i].entry_name) != name) continue;
            state.random_table[i] = state.random_scratch[0];
            remove_keyed_row(program, 22, static_cast<std::int32_t>(i));
            return true;
        }
        return false;
    };
    t.clear_url_entry = [&program, &state](const std::string& address) {
        for (std::size_t i = 1; i <= 255; ++i) {
            if (read_field(state.url_table[i].address) != address) continue;
            // A freshly initialised entry replaces the old one at the same index, so the other
            // addresses and their row tags keep their numbers.
            state.url_table[i] = url_entry{};
            remove_keyed_row(program, 23, static_cast<std::int32_t>(i));
            return true;
        }
        return false;
    };
    t.clear_song_video_mark = [&state](const std::string& name) {
        for (std::int32_t i = 1; i <= state.song_count && static_cast<std::size_t>(i) < state.songs.size();
             ++i) {
            song_record& song = state.songs[static_cast<std::size_t>(i)];
            if (read_field(song.file_name) != name) continue;
            // Clears the bit of value 2 and leaves the others: 7 becomes 5, and 5 stays 5. Only
            // the first song with the file name is changed.
            song.flag_bits = static_cast<std::uint8_t>(song.flag_bits & ~2);
            return;
        }
    };
    // An offered audio file is sent from the folder where the audio engine finds it; a file the
    // engine does not open (not media it knows, or no engine) still goes from its own folder.
    t.audio_file_folder = [&program](const std::string& stored) {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.file_name, path_file_name(stored));
        write_field(e.second_text, path_folder(stored));
        // A result other than 0 means that the engine opened the file. The folder is read from the
        // element after the call, not taken from the stored path, so that a folder the engine put
        // there is the one used.
        if (program.subsystems().audio->sound_header1(e, 4, false) != 0) return read_field(e.second_text);
        std::error_code ec;
        // With the error code overload a path that cannot be examined counts as no file instead of
        // throwing. The empty text then says that there is no folder to send from.
        return std::filesystem::is_regular_file(local_path(stored), ec) ? path_folder(stored) : std::string();
    };
    // The playlists are looked up when the callback runs, not now, so the callback may be made
    // before they are.
    t.pltab_Click = [&program] { program.subsystems().playlists->pltab_Click(); };
    t.aggiorna_elenco_gruppi = [&program] { program.subsystems().playlists->aggiorna_elenco_gruppi(); };
    return t;
}

// The keys of a list's ticked rows (its selected rows when none is ticked).
std::vector<std::int32_t> ticked_keys(RemoteProgram& program, int list) {
    std::vector<std::int32_t> keys;
    ListView* v = program.playlistview()(list);
    if (!v) return keys;
    const ListModel& m = v->rows();
    for (int r = 0; r < m.row_count(); ++r) {
        // A row's tag is its record's number as text; a tag that does not start with a number
        // gives key 0.
        if (m.checked(r)) keys.push_back(static_cast<std::int32_t>(std::atoi(m.tag(r).c_str())));
    }
    // The selection counts only when no row is ticked. With 5 and 8 ticked and 12 selected the
    // keys are 5 and 8; with no ticks the key is 12.
    if (keys.empty()) {
        for (int r : v->selected_rows())
            keys.push_back(static_cast<std::int32_t>(std::atoi(m.tag(r).c_str())));
    }
    return keys;
}

// Takes away both the tick and the selection of a finished row. Were it left selected, ticked_keys
// would return its key again as soon as no ticks remained, and the same record would be handed out
// a second time.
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

// Makes the upload queue's view of the program: timers, list selections, questions and the file
// behind a record number. The callbacks keep references to the program and its state, so both must
// outlive the queue.
QueueServices queue_services(RemoteProgram& program) {
    QueueServices q;
    RemoteState& state = program.state();
    // Returns before the operator has chosen anything. The files arrive later through chosen,
    // which does not run at all when the dialog is cancelled.
    q.choose_files = [&program, &state](std::function<void(std::vector<std::string>)> chosen) {
        const LanguageTexts& texts = program.texts();
        std::string filter =
            "AUDIO/VIDEO (*.mp* *.m4* *.wav *.wma *.o* *.vornas *.aac *.flac *.aif *.wmv *.avi "
            "*.mkv *.mov *.web* *.jpg *.png);;MidStreamTag (*.txt);;" +
            texts.text(1201) + " (*.jp* *.png)";
        MainWindow* w = program.main_window();
        auto* dialog = new QFileDialog(w ? w->form() : nullptr, to_qstring(texts.text(134)),
                                       to_qstring(local_path(read_field(state.settings->last_folder[0]))),
                                       to_qstring(filter));
        // The dialog lives on after this function returns, so it has to delete itself when it is
        // closed.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        // The callback is copied into the connection, because the parameter is gone by the time
        // files are selected.
        QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [chosen](const QStringList& names) {
            std::vector<std::string> files;
            for (const QString& f : names) files.push_back(from_qstring(f));
            chosen(std::move(files));
        });
        dialog->open();
    };
    q.set_timer = [&program](const std::string& name, bool on) {
        if (NamedTimer* t = program.timer(name)) t->set_enabled(on);
    };
    q.timer_tag = [&program](const std::string& name) {
        NamedTimer* t = program.timer(name);
        // A timer that does not exist has the same empty tag as one without a tag.
        return t ? tag(t) : std::string();
    };
    q.ticked_keys = [&program](int list) { return ticked_keys(program, list); };
    q.untick = [&program](int list, std::int32_t key) { untick(program, list, key); };
    q.song_search_list_visible = [&program] {
        ListView* v = program.playlistview()(21);
        // This asks whether the list is really on screen: Qt also reports it as not visible while
        // a window or tab page that contains it is hidden.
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
        // The number must lie within 1 to song_count and inside the table as well; otherwise the
        // name is empty, which the caller has to take as no file.
        if (song < 1 || song > state.song_count || static_cast<std::size_t>(song) >= state.songs.size())
            return std::string();
        return read_field(state.songs[static_cast<std::size_t>(song)].file_name);
    };
    q.mark_song_download = [&state](std::int32_t song) {
        // A number outside the table is ignored without a report.
        if (song >= 1 && static_cast<std::size_t>(song) < state.songs.size())
            state.songs[static_cast<std::size_t>(song)].announcement_requested = 1;
    };
    q.video_option = [&state] { return state.settings->prelisten_autoplay_1 != 0; };
    // The song record of an index 1..song_count, nullptr for any other.
    auto song_at = [&state](std::int32_t song) -> const song_record* {
        if (song < 1 || song > state.song_count || static_cast<std::size_t>(song) >= state.songs.size())
            return nullptr;
        return &state.songs[static_cast<std::size_t>(song)];
    };
    // The lookup helper is captured by value. It is a local of queue_services, so a reference to
    // it would dangle once that function has returned.
    q.song_cover_path = [&state, song_at](std::int32_t song) {
        const song_record* s = song_at(song);
        return s ? song_cover_file(*s, *state.studio_settings) : std::string();
    };
    q.song_announcement_path = [&program, &state, song_at](std::int32_t song) {
        const song_record* s = song_at(song);
        return s ? song_announcement_file(*s, *state.studio_settings, program.texts().text(415))
                 : std::string();
    };
    q.random_file_of = [&state](std::int32_t category, std::string& file) {
        // False for a number outside 1 to 5000 or an entry of a kind other than 4. The caller's
        // file text is then left as it was, so it may be used only after true.
        if (category < 1 || category > 5000) return false;
        const random_category_record& r = state.random_table[static_cast<std::size_t>(category)];
        if (r.entry_kind != 4) return false;
        file = read_field(r.entry_name);
        return true;
    };
    q.playlist_audio_file = [&state](std::int32_t element, std::string& file) {
        // Playlist elements are counted from 0, unlike songs and random categories, so element 0
        // is valid and kListSlots is the first number refused.
        if (element < 0 || element >= static_cast<std::int32_t>(kListSlots)) return false;
        const playout_element& e = state.edit_list[static_cast<std::size_t>(element)];
        if (e.kind != 4) return false;
        file = read_field(e.file_name);
        return true;
    };
    return q;
}

// The received codes: the remote search and folder replies to the link's own remote search, the
// rest to the program's neighbours (their defaults when it gave none).
class ProgramLinkNeighbours final : public LinkNeighbours {
public:
    // A missing outer object is replaced by a plain LinkNeighbours, so the forwarding methods need
    // no null test. The search is kept as a reference to the owner's pointer, which is still null
    // here and is set when the link is first used.
    ProgramLinkNeighbours(std::unique_ptr<LinkNeighbours> outer, RemoteSearch*& search)
        : outer_(outer ? std::move(outer) : std::make_unique<LinkNeighbours>()), search_(search) {}

    void song_record(std::string_view p) override { outer_->song_record(p); }
    void artist_distance(std::string_view p) override { outer_->artist_distance(p); }
    void song_played(std::string_view p) override { outer_->song_played(p); }
    void song_announcement_flag(std::string_view p) override { outer_->song_announcement_flag(p); }
    void song_announcement_available(std::string_view p) override { outer_->song_announcement_available(p); }
    void random_category(std::string_view p) override { outer_->random_category(p); }
    void url_entry(std::string_view p) override { outer_->url_entry(p); }
    void cover_from_prelisten() override { outer_->cover_from_prelisten(); }
    void folder_list(const LinkCommand& c) override {
        // A reply that comes while there is no search is dropped.
        if (search_) search_->folder_list_reply(c);
    }
    void remote_search(const LinkCommand& c) override {
        if (search_) search_->remote_search_reply(c);
    }
    void element_completed() override {
        // Both sides hear of a completed element, the program's neighbour first and the search
        // after it.
        outer_->element_completed();
        if (search_) search_->element_completed();
    }

private:
    std::unique_ptr<LinkNeighbours> outer_;
    RemoteSearch*& search_;
};

// The remote search's ways into the program: the song archive's table, the audio engine's media
// opening, the element lists' insert (through the command bars' insert services, which the playlists
// fill), the progress window, the random categories and the folder boxes of the asking windows.
RemoteSearchServices remote_search_services(RemoteProgram& program, ConnectionSlots& link) {
    // Makes the search's callbacks. They hold the link, the program and its state by reference, so
    // the search must be destroyed before the link.
    RemoteSearchServices s;
    RemoteState& state = program.state();
    s.element_template = [&state] { return state.element_template[0]; };
    s.dammicanzonedaoggetto = [&state](playout_element& e) {
        // The view of the song table is made anew for each call, so it follows a table that has
        // grown or moved and carries the current count.
        dammicanzonedaoggetto(e, 6, SongTableView{state.songs, state.song_count});
    };
    s.open_local_media = [&program](playout_element& e) {
        return program.subsystems().audio->sound_header1(e, 1, false) != 0;
    };
    s.RemoteOggetto = [&link](const playout_element& e, std::uint8_t code) { RemoteOggetto(link, e, code); };
    s.show_progress = [&program](const std::string& title, const std::string& text) {
        if (ProgressWindows* p = program.progress()) p->mostra_progresso(title, text, true);
    };
    s.hide_progress = [&program] {
        if (ProgressWindows* p = program.progress()) p->hide_progress();
    };
    s.main_tab = [&program] {
        MainWindow* w = program.main_window();
        // Page 0 is also the answer while there is no main window.
        return w ? w->shown_page() : 0;
    };
    s.insert_element = [&program, &state](int list, const playout_element& e) {
        const ElementInsertServices& inserts = program.command_bars().services();
        // The insert service is looked up at each call because the playlists fill it in later.
        // Until then the element is not inserted and only the log tells of it. The position is the
        // one in the state at this moment, not the one at the time the search began.
        if (inserts.oggetto_inserisci) {
            inserts.oggetto_inserisci(list, state.insert_position, e);
        } else {
            write_debug_log("Remote search: the element lists are not built yet");
        }
    };
    s.random_table = state.random_table.all();
    s.send_random_category = [&link, &state](int index) {
        // Built for each send, so that the song count handed over is the current one.
        RecordTables tables{state.songs, state.song_count, state.random_table.all(), state.url_table.all()};
        RemoteUpdate(link, tables, index, 6);
    };
    s.folder_chosen = [](int tag, const std::string& folder) {
        // Tag 1 and tag 2 each name the box that asked for the folder. Any other tag leaves the
        // name null, and that case ends in the log line just like a box that is not found.
        const char* box = tag == 1 ? "tbcanzonedacartella" : tag == 2 ? "tbcasualedacartella" : nullptr;
        auto* edit = box ? qobject_cast<QLineEdit*>(find_program_control(box)) : nullptr;
        if (edit) {
            edit->setText(to_qstring(folder));
        } else {
            write_debug_log("Remote folders: no window asked for " + folder);
        }
    };
    return s;
}

// The link as the program sees it. Nearly every call asks ready() first, which builds the parts if
// need be; while there is no program yet the call does nothing, or gives false.
class RemoteStudioLink final : public StudioLink {
public:
    // The neighbours take a reference to search_, not its value, so they see the search as soon as
    // ready() makes it. Nothing else of the link is built here.
    RemoteStudioLink(std::function<RemoteProgram*()> program, StudioLinkParts parts)
        : program_(std::move(program)), neighbours_(std::move(parts.neighbours), search_) {}
    // Users go before what they use: the windows before the search, the queue before the
    // transfers, and the slots before the sockets kit. The two plain pointers are set to null
    // before their objects are freed, so a callback that runs during the teardown finds null and
    // not a dead object. The kit is tested because a link that was never used has none.
    ~RemoteStudioLink() override {
        folders_window_.reset();
        search_window_.reset();
        search_ = nullptr;
        search_owner_.reset();
        queue_ = nullptr;
        queue_owner_.reset();
        transfers_.reset();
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
        // The slots are closed first, while the sockets library is still there to close them.
        link_->close_all();
        kit_->shutdown();
        write_debug_log("The sockets kit is released");
    }
    void trasferiscicanzoni_Timer() override {
        if (ready()) queue_->trasferiscicanzoni_Timer();
    }
    void trasferisciplaylist_Timer() override {
        if (ready()) queue_->trasferisciplaylist_Timer();
    }
    void trasferiscicasuali_Timer() override {
        if (ready()) queue_->trasferiscicasuali_Timer();
    }
    void trasferiscinuovi_Timer() override {
        if (ready()) queue_->trasferiscinuovi_Timer();
    }
    // Also false while there is no program to bind to, so the queue is not touched then.
    bool upload_list_exists() override { return ready() && queue_->upload_list_exists(); }
    void upload_list_remove(const std::string& path) override {
        if (ready()) queue_->remove(path);
    }
    void clear_transfer_answer() override {
        if (ready()) queue_->clear_transfer_answer();
    }
    void demo_connect() override {
        if (!ready()) return;
        wire_panel();
        const std::uint16_t port = program_()->options().demo_port;
        // A port given in the program's options wins; 0 means that none was given, and the demo
        // studio's usual port is used.
        const AddressBookRow demo{std::string(kDemoStudioName), std::string(kDemoStudioAddress),
                                  std::to_string(port != 0 ? port : kDemoStudioPort),
                                  std::string(kDemoStudioPassword)};
        host_->set_box("tbvornastudionome", demo.name);
        host_->set_box("tbvornastudioip", demo.address);
        host_->set_box("tbvornastudioporta", demo.port);
        host_->set_box("tbvornastudiopassword", demo.password);
        // set_box marks the texts as the program's own, so the boxes' change handlers do not store
        // them. The panel is therefore told each value directly; without these four calls the
        // boxes would show the demo studio while the settings kept the old one.
        panel_->tbvornastudionome_Change(demo.name);
        panel_->tbvornastudioip_Change(demo.address);
        panel_->tbvornastudioporta_KeyUp(demo.port);
        panel_->tbvornastudiopassword_Change(demo.password);
        // The message is posted, not handled here, so what it starts comes after the four values
        // are stored.
        post_message(WM_APP + 170, 0, 0);
    }

    QWidget* remote_search_window() override {
        // Null until show_remote_search_window has made the window for the first time.
        return search_window_ ? search_window_->frmricercaremota() : nullptr;
    }
    QWidget* remote_folders_window() override {
        return folders_window_ ? folders_window_->frmcartelleremote() : nullptr;
    }
    void show_remote_search_window() override {
        if (!ready()) return;
        // Made at the first showing and then kept, so later calls show the same window again. The
        // button callback refers to the program itself, not to a local, and so stays valid after
        // this method returns.
        if (!search_window_) {
            RemoteProgram& p = *program_();
            search_window_ = std::make_unique<RemoteSearchWindow>(
                *search_, host_->form(), [&p](CommandButton* b) { p.command_bars().add_button(b); });
        }
        search_window_->show();
    }
    void show_remote_folders_window(int tag) override {
        if (!ready()) return;
        if (!folders_window_)
            folders_window_ = std::make_unique<RemoteFoldersWindow>(*search_, host_->form());
        // The tag goes along with each showing, since the one window serves more than one asking
        // box.
        folders_window_->show(tag);
    }
    // The remote search window's buttons 370..373 reach its action as the window's own bar would.
    void remote_search_command(int number, int /*item*/) override {
        // Without its window the command has nothing to act on; it does not open one.
        if (!ready() || !search_window_) return;
        search_window_->remote_search_action(number, true);
    }

    void send_to_studio(std::string payload) override {
        if (ready()) send_composed(*link_, payload);
    }
    void upload_list_add(const std::string& path, int kind) override {
        if (!ready()) return;
        if (queue_->list_file().empty()) {
            // The list is the connected studio's: before the first connect of a run there is none.
            write_debug_log("Not queued for the studio: " + path + " - kind " + std::to_string(kind) +
                            ", no studio connected yet");
            return;
        }
        queue_->add(path, kind);
    }
    void offer_file(const std::string& path, int kind) override {
        if (!ready()) return;
        // The path is turned into its stored form before the transfers see it. Sent and queued
        // both count as success, and other results are logged with their reason because the caller
        // gets no answer.
        const OfferResult result = transfers_->offer_file(stored_path(path), kind);
        if (result != OfferResult::sent && result != OfferResult::queued)
            write_debug_log("Not offered to the studio: " + path + " - kind " + std::to_string(kind) + " (" +
                            offer_result_text(result) + ")");
    }

private:
    // Binds the link to the program at its first use.
    bool ready() {
        // Once bound, a call only tries the panel wiring again, for the case that the text boxes
        // did not exist at the first use.
        if (link_) {
            wire_panel();
            return true;
        }
        RemoteProgram* p = program_ ? program_() : nullptr;
        // Nothing has been made at this point, so the next call simply tries again.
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
        // queue_ is still null here. The transfers' callbacks hold a reference to it and find the
        // queue once it is set below.
        transfers_ =
            std::make_unique<FileTransfers>(*link_, *state.studio_settings, transfer_services(*p, queue_));
        queue_owner_ = std::make_unique<UploadQueue>(*transfers_, session_, queue_services(*p));
        queue_ = queue_owner_.get();
        search_owner_ = std::make_unique<RemoteSearch>(*link_, session_.shared_element_buffer,
                                                       remote_search_services(*p, *link_));
        search_ = search_owner_.get();
        // The handlers for received codes are installed after the panel, transfers, queue and
        // search exist, since a code may lead to them.
        install_main_commands(*link_, *panel_, session_, neighbours_, transfers_.get());
        wire_panel();
        return true;
    }

    // The text boxes of the connection panel store into the settings as they change.
    void wire_panel() {
        // The wiring is done once. A second pass would connect each signal again, and one click on
        // a button would then run its action twice.
        if (panel_wired_ || !host_) return;
        auto* name = host_->control<QLineEdit>("tbvornastudionome");
        auto* address = host_->control<QLineEdit>("tbvornastudioip");
        auto* port = host_->control<QLineEdit>("tbvornastudioporta");
        auto* password = host_->control<QLineEdit>("tbvornastudiopassword");
        auto* add = host_->control<QPushButton>("cmdaggiungi");
        auto* send_now = host_->control<QPushButton>("cmdtermina");
        // All or nothing: while one control is missing none is connected and the flag stays false,
        // so a later call can do the whole wiring without doubling a part of it.
        if (!name || !address || !port || !password || !add || !send_now) return;
        panel_wired_ = true;
        // The handlers keep copies of these pointers. That works because ready() makes the panel
        // and the queue once and does not replace them.
        ConnectionPanel* panel = panel_.get();
        UploadQueue* queue = queue_;
        QObject::connect(add, &QPushButton::clicked, add, [queue] { queue->cmdaggiungi_Click(); });
        QObject::connect(send_now, &QPushButton::clicked, send_now, [queue] { queue->cmdtermina_Click(); });
        // A value the program put into a box (the settings at start-up, an address-book row) is not
        // the operator's: its handler only takes the box's tag off (set_by_program). So the port box,
        // which shows at most 5 characters, never cuts the stored port at start-up.
        QObject::connect(name, &QLineEdit::textChanged, name, [panel, name](const QString& t) {
            if (changed_by_program(name)) return;
            guarded("tbvornastudionome_Change", [&] { panel->tbvornastudionome_Change(from_qstring(t)); });
        });
        QObject::connect(address, &QLineEdit::textChanged, address, [panel, address](const QString& t) {
            if (changed_by_program(address)) return;
            guarded("tbvornastudioip_Change", [&] { panel->tbvornastudioip_Change(from_qstring(t)); });
        });
        // The handler follows changes of the text rather than key presses, so a port that is
        // pasted in is stored too.
        QObject::connect(port, &QLineEdit::textChanged, port, [panel, port](const QString& t) {
            if (changed_by_program(port)) return;
            guarded("tbvornastudioporta_KeyUp", [&] { panel->tbvornastudioporta_KeyUp(from_qstring(t)); });
        });
        QObject::connect(password, &QLineEdit::textChanged, password, [panel, password](const QString& t) {
            if (changed_by_program(password)) return;
            guarded("tbvornastudiopassword_Change",
                    [&] { panel->tbvornastudiopassword_Change(from_qstring(t)); });
        });
    }

    std::function<RemoteProgram*()> program_;
    std::unique_ptr<SocketKit> kit_;
    std::unique_ptr<RemoteLinkHost> host_;
    std::unique_ptr<ConnectionSlots> link_;
    // Shared by the panel, the queue, the search and the received codes. The destructor frees
    // those parts in its body, before the members are destroyed, so the session outlives them.
    LinkSession session_;
    std::unique_ptr<ConnectionPanel> panel_;
    std::unique_ptr<FileTransfers> transfers_;
    std::unique_ptr<UploadQueue> queue_owner_;
    UploadQueue* queue_ = nullptr;  // the services reach the queue through this pointer
    std::unique_ptr<RemoteSearch> search_owner_;
    RemoteSearch* search_ = nullptr;  // the neighbours reach the search through this pointer
    std::unique_ptr<RemoteSearchWindow> search_window_;
    std::unique_ptr<RemoteFoldersWindow> folders_window_;
    // The received codes lead here. The slots are freed in the destructor's body, so no code can
    // arrive after this member is gone.
    ProgramLinkNeighbours neighbours_;
    bool panel_wired_ = false;
};

}  // namespace

// Returns a link that has not started anything: no sockets kit and no slots. The program function
// is called at first use, so it may still return null while the program is being built.
std::unique_ptr<StudioLink> make_studio_link(std::function<RemoteProgram*()> program, StudioLinkParts parts) {
    return std::make_unique<RemoteStudioLink>(std::move(program), std::move(parts));
}

}  // namespace vorna
