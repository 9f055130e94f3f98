// The studio link bound to the running program: its host (texts, messages, workers, and the main
// window through LinkPanelWindow), the ports it gives the link's parts, its windows and timers.
#include "remote/app/studio_link_subsystem.h"

#include <optional>

#include <QApplication>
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
#include "remote/app/frame_ports.h"
#include "remote/app/remote_search_places.h"
#include "remote/audio/element_media.h"
#include "remote/main/command_bars.h"
#include "remote/main/main_window.h"
#include "remote/main/progress_window.h"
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
#include "remote/rotation/random_category_adds.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/download_progress.h"
#include "remote/settings/message_window.h"
#include "remote/settings/message_window_hiding.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/window_placement.h"
#include "remote/songs/song_record_edits.h"
#include "remote/studiolink/delete_order_effects.h"
#include "remote/studiolink/link_host.h"
#include "remote/studiolink/link_panel_window.h"
#include "remote/studiolink/offer_preparation.h"
#include "remote/studiolink/record_senders.h"
#include "remote/studiolink/remote_search.h"
#include "remote/studiolink/settings_folders.h"

namespace vorna {

namespace {

// The main window's controls of the link, once the window exists.
std::optional<LinkPanelControls> panel_controls(const MainWindow* w) {
    // Answers nothing when the window is missing or when a control that LinkPanelWindow insists on
    // is not there. wire_panel then leaves the panel unmade and tries again at its next call.
    if (!w) return std::nullopt;
    LinkPanelControls c;
    c.form = w->form();
    c.boxes = {w->tbvornastudionome(), w->tbvornastudioip(), w->tbvornastudioporta(),
               w->tbvornastudiopassword()};
    c.cmdconnetto = w->cmdconnetto();
    c.cmdaggiungi = w->cmdaggiungi();
    c.cmdtermina = w->cmdtermina();
    c.lbnomeutente = w->lbnomeutente();
    c.maintab = w->maintab();
    c.lampeggiatermina = w->lampeggiatermina();
    if (!LinkPanelWindow::complete(c)) return std::nullopt;
    return c;
}

}  // namespace

// What the link asks of the program: its texts, messages, later work and workers, and the main
// window's side (LinkPanelWindow, once the window exists; before, there is nothing to show).
class ProgramStudioLink::Host final : public LinkHost {
public:
    // Keeps references only, so the owner and the program must outlive it. The panel window is
    // read from the owner at each call, because it appears later than the host and may be missing.
    Host(ProgramStudioLink& owner, RemoteProgram& program) : owner_(owner), program_(program) {}

    // The download and message windows' ports, from wire on.
    void take_windows(DownloadProgress* downloads, MessageWindowHiding* notices) {
        // Both pointers are null until this call and may stay null afterwards, so each use tests
        // them.
        downloads_ = downloads;
        notices_ = notices;
    }

    void show_message(const std::string& title, const std::string& text, int kind) override {
        vorna::show_message(title, text, kind);
    }
    std::string text(int n) const override { return program_.texts().text(n); }
    void after(int ms, std::function<void()> then) override {
        // The application object is the timer's context: the work runs on its thread and is
        // dropped if the application is gone by then. The callable is moved in, so it does not
        // depend on the caller's variables.
        QTimer::singleShot(ms, qApp, [then = std::move(then)] { guarded("after", then); });
    }
    // Two numbers are at work here. The table entry taken first only stores the started worker,
    // while slot is passed on to the worker's function. The answer is always true.
    bool start_worker(const std::string& name, std::function<void(std::int32_t)> entry,
                      std::int32_t slot) override {
        ThreadTable& table = program_.state().program.thread_table;
        const int entry_number = table.take_thread_slot();
        table.store(entry_number, vorna::start_worker(name, std::move(entry), slot));
        return true;
    }

    // Brings the screen and the state back to an unconnected program. The panel shows its closed
    // texts, the rows that came from the studio are cleared, and the change marks of the edit and
    // live lists go to 0. Every part touched is optional, so this may also run before the windows
    // are built.
    void control_connection_closed() override {
        RemoteState& s = program_.state();
        if (LinkPanelWindow* w = owner_.panel_window_.get())
            w->show_closed_state(text(559), main_caption(program_.identity()));
        // The address book is not among these lists: its rows are needed to choose the next
        // studio. A list whose page was not built yet has no view and is passed over.
        for (int list : {list_number::song_search, list_number::songs, list_number::edit,
                         list_number::random_files, list_number::urls, list_number::remote_search}) {
            if (ListView* v = owner_.frame_->list_views.list_view(list)) v->rows().clear_rows();
        }
        if (owner_.playlist_editor_) owner_.playlist_editor_->clear_file_lists();
        s.lists.edit_list_changed = 0;
        s.lists.live_list_changed = 0;
    }
    void place_transfer_window() override {
        if (downloads_) downloads_->place_download_progress_window();
    }

    void focus_control(const std::string& name) override {
        if (LinkPanelWindow* w = owner_.panel_window_.get()) w->focus_control(name);
    }
    void show_connected_state() override {
        if (LinkPanelWindow* w = owner_.panel_window_.get()) w->show_connected_state(text(601));
    }
    void set_login_label(const std::string& label_text) override {
        if (LinkPanelWindow* w = owner_.panel_window_.get()) w->set_login_label(label_text);
    }
    void hide_connecting_notice() override {
        if (notices_) notices_->hide_window();
    }
    // The rows go to the list view and not to the panel, so the address book can be filled before
    // panel_window_ exists, as startup does.
    void fill_address_book(const std::vector<AddressBookRow>& rows) override {
        vorna::fill_address_book(owner_.frame_->list_views.list_view(list_number::address_book), rows, 53);
    }
    std::optional<AddressBookRow> selected_address_book_row() override {
        return vorna::selected_address_book_row(
            owner_.frame_->list_views.list_view(list_number::address_book));
    }
    void set_panel_texts(const AddressBookRow& row) override {
        if (LinkPanelWindow* w = owner_.panel_window_.get()) w->set_panel_texts(row);
    }
    void make_folders() override { vorna::make_folders(program_.app_folder(), program_.profile()); }
    std::string program_file_name() const override { return program_.identity().name; }
    std::string program_version() const override { return program_.identity().version; }

private:
    ProgramStudioLink& owner_;
    RemoteProgram& program_;
    DownloadProgress* downloads_ = nullptr;
    MessageWindowHiding* notices_ = nullptr;
};

// What a delete order of the studio changes besides the file: the song archive's song and its video
// mark, the random-file category and the URL entry with their rows, the element lists' file lists.
// A part the program lacks has nothing to change.
class ProgramStudioLink::DeleteOrders final : public DeleteOrderEffects {
public:
    // The ports are looked up at each order and not kept, so an order that arrives before another
    // part is wired simply changes nothing there.
    DeleteOrders(ProgramStudioLink& owner, RemoteProgram& program)
        : owner_(owner), program_(program), state_(program.state()) {}

    // False both when the song is unknown and when the program has no song archive. The caller
    // cannot tell the two apart.
    bool delete_song(const std::string& name) override {
        SongRecordEdits* songs = program_.ports().find<SongRecordEdits>();
        return songs && songs->forget_song(name);
    }
    // The table entry is forgotten first, and its index then serves as the key of the row to
    // remove. If the name matches category 12, the row keyed 12 leaves the random-file list and
    // the answer is true; an index of 0 or less removes no row and answers false.
    bool reset_random_category(const std::string& name) override {
        const std::int32_t index = forget_random_category(state_.random, name);
        if (index > 0) program_.remove_keyed_rows(list_number::random_files, index);
        return index > 0;
    }
    // Works as for the random categories, with the URL table and its list.
    bool clear_url_entry(const std::string& address) override {
        const std::int32_t index = forget_url_entry(state_.media, address);
        if (index > 0) program_.remove_keyed_rows(list_number::urls, index);
        return index > 0;
    }
    void clear_song_video_mark(const std::string& name) override {
        if (SongRecordEdits* songs = program_.ports().find<SongRecordEdits>())
            songs->clear_song_video_mark(name);
    }
    // Refreshes the playlist editor through its own click handler. The editor is known from wire
    // on, and before that there is nothing to refresh.
    void pltab_Click() override {
        if (owner_.playlist_editor_) owner_.playlist_editor_->pltab_Click();
    }
    void aggiorna_elenco_gruppi() override {
        if (owner_.live_list_) owner_.live_list_->aggiorna_elenco_gruppi();
    }

private:
    ProgramStudioLink& owner_;
    RemoteProgram& program_;
    RemoteState& state_;
};

// A file about to be offered that the pre-listen window holds with unsaved tag edits is saved first
// (a program without that window holds none).
class ProgramStudioLink::PrelistenOffers final : public OfferPreparation {
public:
    explicit PrelistenOffers(RemoteProgram& program) : program_(program) {}
    // Runs before the file leaves, so that what is sent already holds the edited tags. Called for
    // every offered path; the window decides whether the path is the one it holds.
    void before_offer(const std::string& local_path) override {
        if (PrelistenWindow* prelisten = program_.ports().find<PrelistenWindow>())
            prelisten->save_before_offer(local_path);
    }

private:
    RemoteProgram& program_;
};

// The folder list of the settings, and the audio engine's media opening: an offered audio file is
// sent from the folder where the engine finds it; a file the engine does not open (not media it
// knows, or no engine) still goes from its own folder.
class ProgramStudioLink::Folders final : public SettingsFolders {
public:
    explicit Folders(RemoteProgram& program) : SettingsFolders(program.state().config), program_(program) {}
    // Asks the engine by way of a throwaway element. The stored path is split into file name and
    // folder, sound_header1 tries to open it, and the folder is read back from the element's
    // second_text, since the engine may have put the place where it found the file there. The
    // engine and the stored element lists are not otherwise involved.
    std::string media_folder(const std::string& stored, int mode) const override {
        playout_element e{};
        // The kind is set by hand because the zeroed element does not yet say that it stands for a
        // media file.
        e.kind = element_kind::media_file;
        write_field(e.file_name, path_file_name(stored));
        write_field(e.second_text, path_folder(stored));
        if (ElementMedia* media = program_.ports().find<ElementMedia>();
            media && media->sound_header1(e, mode, false) != 0)
            return read_field(e.second_text);
        // Reached when there is no engine or when the file did not open. The base class then
        // answers from the settings' folders alone.
        return SettingsFolders::media_folder(stored, mode);
    }

private:
    RemoteProgram& program_;
};

// The files of the upload queue's rows: the song archive's songs, the random-file categories and the
// edited playlist's elements.
class ProgramStudioLink::UploadFiles final : public UploadRowFiles {
public:
    // Each method turns a row's number into a file. The numbers come from queue rows that may be
    // older than the tables, so an unknown number gives an empty string or false.
    explicit UploadFiles(RemoteProgram& program) : program_(program), state_(program.state()) {}

    std::string song_file_name(std::int32_t song) override {
        const song_record* s = state_.archive.song_at(song);
        return s ? read_field(s->file_name) : std::string();
    }
    // Marks the song's announcement as requested, through the archive's own edits and not in the
    // record directly, so the archive stays the one place that changes songs.
    void mark_song_download(std::int32_t song) override {
        if (SongRecordEdits* songs = program_.ports().find<SongRecordEdits>())
            songs->mark_announcement_requested(song);
    }
    std::string song_cover_path(std::int32_t song) override {
        const song_record* s = state_.archive.song_at(song);
        return s ? song_cover_file(*s, *state_.config.studio_settings) : std::string();
    }
    // The settings and language text 415 both go into the path, so it can differ from one studio
    // or language to another.
    std::string song_announcement_path(std::int32_t song) override {
        const song_record* s = state_.archive.song_at(song);
        return s ? song_announcement_file(*s, *state_.config.studio_settings, program_.texts().text(415))
                 : std::string();
    }
    bool random_file_of(std::int32_t category, std::string& file) override {
        // Categories count from 1, so 0 is refused along with negative numbers. The test also
        // guards the cast below: -1 turned into size_t would be a huge index. 5000 is still
        // accepted, 5001 is not.
        if (category < 1 || category > 5000) return false;
        const random_category_record& r = state_.random.random_table[static_cast<std::size_t>(category)];
        // Only entries of kind 4 have a file to send here. For any other kind the answer is false
        // and the caller's string keeps its old value.
        if (r.entry_kind != 4) return false;
        file = read_field(r.entry_name);
        return true;
    }
    bool playlist_audio_file(std::int32_t element, std::string& file) override {
        // Unlike the categories, the edited playlist counts from 0, so slot 0 is valid and the
        // last one is kListSlots - 1.
        if (element < 0 || element >= static_cast<std::int32_t>(kListSlots)) return false;
        const playout_element& e = state_.lists.edit_list[static_cast<std::size_t>(element)];
        if (e.kind != 4) return false;
        file = read_field(e.file_name);
        return true;
    }

private:
    RemoteProgram& program_;
    RemoteState& state_;
};

// Defined in this file because Host, DeleteOrders and the other nested classes are complete only
// here, and the unique_ptr members that hold them need the complete types.
ProgramStudioLink::ProgramStudioLink() = default;

// The windows and timers call into the link, so they go first. Next the ports leave the registry
// while link_ is still there, as remote_audio is a part of it. The link itself goes last in this
// body but ahead of the remaining members, so the host, the queue's helpers and the transfer ports
// it points to are still alive while it closes.
ProgramStudioLink::~ProgramStudioLink() {
    panel_window_.reset();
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
        ports.withdraw<StudioSideSlots>(*link_);
        ports.withdraw<StudioRemoteAudio>(link_->remote_audio());
        ports.withdraw<StudioFileRequests>(*this);
        ports.withdraw<StudioFileOffers>(*this);
    }
    link_.reset();
}

// The upload queue switches its timers through this method, as attach passes this object as the
// queue's timer port. Before the timers step there is no timer, and the call is ignored.
void ProgramStudioLink::set_timer(TransferTimer which, bool on) {
    if (NamedTimer* t = timer(which)) t->set_enabled(on);
}

// The tag holds the code a transfer was started with. A timer not made yet gives an empty string.
std::string ProgramStudioLink::timer_tag(TransferTimer which) const {
    NamedTimer* t = timer(which);
    return t ? tag(t) : std::string();
}

// Everything the link points to is made first and handed over in setup; then the link is built and
// its ports are provided. Handlers registered here may use link_ without a test, but not
// panel_window_ or search_window_, which appear later.
void ProgramStudioLink::attach(RemoteProgram& program) {
    program_ = &program;
    RemoteState& state = program.state();
    frame_ = std::make_unique<FramePorts>(program);
    host_ = std::make_unique<Host>(*this, program);
    StudioLinkSetup setup;
    setup.profile.options.password_key = program.options().password_key;
    delete_orders_ = std::make_unique<DeleteOrders>(*this, program);
    prelisten_offers_ = std::make_unique<PrelistenOffers>(program);
    folders_ = std::make_unique<Folders>(program);
    // These are plain pointers into members of this object, so the three helpers must live as long
    // as the link.
    setup.transfer_ports = TransferPorts{
        .deletes = delete_orders_.get(), .offers = prelisten_offers_.get(), .folders = folders_.get()};
    upload_rows_ = std::make_unique<ListViewUploadRows>(frame_->list_views);
    upload_chooser_ = std::make_unique<UploadFilesDialog>(frame_->window, *host_, state.config);
    upload_files_ = std::make_unique<UploadFiles>(program);
    setup.queue = UploadQueuePorts{.timers = this,
                                   .chooser = upload_chooser_.get(),
                                   .rows = upload_rows_.get(),
                                   .files = upload_files_.get(),
                                   .questions = &frame_->questions};
    // The host goes in by reference and setup is moved away, so setup must not be read after this
    // line.
    link_ = std::make_unique<StudioLink>(state.link, state.config, *host_, std::move(setup));

    PortRegistry& ports = program.ports();
    // The first five ports are answered by the link or its remote audio. The four after them are
    // answered by this object, which adds path conversion, timer handling and logging before it
    // calls the link's parts.
    ports.provide<StudioSender>(*link_);
    ports.provide<StudioConnection>(*link_);
    ports.provide<StudioCommands>(*link_);
    ports.provide<StudioSideSlots>(*link_);
    ports.provide<StudioRemoteAudio>(link_->remote_audio());
    ports.provide<StudioUploads>(*this);
    ports.provide<StudioFileRequests>(*this);
    ports.provide<StudioFileOffers>(*this);
    ports.provide<RemoteSearchWindows>(*this);

    // The message's first number names the socket, and the connection slots find out for
    // themselves which connection it belongs to.
    program.messages().on(WM_APP_SOCKET_EVENT,
                          [this](std::intptr_t socket, std::intptr_t, const std::string&) {
                              link_->connection_slots().tcp_get(socket);
                          });
    program.messages().on(WM_APP_CONNECT_TOGGLE, [this](std::intptr_t, std::intptr_t, const std::string&) {
        // The panel may not have been complete at startup, so it is made now if it can be. The
        // link's panel reads its fields through the host, which needs panel_window_.
        wire_panel();
        link_->panel().connect_or_disconnect();
    });
    // The address book's menu: remove the selected studio.
    program.list_commands().on(list_number::address_book, [this](int) {
        const LanguageTexts& texts = program_->texts();
        program_->popup_menu({texts.text(524), "-", texts.text(64)}, [this](int chosen) {
            // Choice 0 is the first entry, the removal. The separator and the last entry end the
            // menu without any change.
            if (chosen != 0) return;
            link_->panel().rubrica_elimina();
            // Refilled after the removal, or the removed studio would stay visible in the list.
            link_->panel().rubrica_aggiorna();
        });
    });
    program.menu_commands().on(102, [this] { link_->panel().reset_local_mirror(-1); });
    // The remote search window's buttons 370..373 reach its action as the window's own bar would.
    program.command_targets().set(CommandOwner::remote_search, [this](int number, int) {
        // The search window is built at its first showing. Until then a button number that arrives
        // here has no window to act on.
        if (search_window_) search_window_->remote_search_action(number, true);
    });
}

// The download window and the message window are the program's windows (the pre-listen part provides
// them); the link places and hides them where they exist, and a link started without them (its own
// tests compose it alone) connects and transfers all the same, so it declares no need of them.
void ProgramStudioLink::require(PortNeeds&) const {}

// The other parts have provided their ports by now, which is why these lookups are not in attach.
// Each may give null, and the users of the kept pointers allow for that.
void ProgramStudioLink::wire(RemoteProgram& program) {
    PortRegistry& ports = program.ports();
    host_->take_windows(ports.find<DownloadProgress>(), ports.find<MessageWindowHiding>());
    playlist_editor_ = ports.find<PlaylistEditor>();
    live_list_ = ports.find<LiveList>();
    // The remote search's hits: the song archive and the audio engine tell what a file is, the main
    // tab strip's page where it goes; the accepted folder goes to the rotation's windows.
    RemoteState& state = program.state();
    hit_sources_ = std::make_unique<ArchiveHitSources>(state.archive, ports.find<ElementMedia>());
    // The search keeps plain pointers to the sources and the destination, so both are members and
    // are made before set_hit_ports is called.
    hit_places_ =
        std::make_unique<PageHitDestination>(frame_->pages, ports.find<ElementListEdits>(),
                                             state.lists.insert_position, ports.find<RandomCategoryAdds>());
    RemoteSearch& search = link_->search();
    search.set_progress(&frame_->progress);
    search.set_hit_ports(hit_sources_.get(), hit_places_.get(),
                         HitRules{.element_template = &state.lists.element_template[0]});
    search.set_folder_choice(ports.find<RemoteFolderChoice>());
}

// Null until startup has reached the timers step. Every caller tests the result, so a transfer
// asked for too early is dropped and does not crash.
NamedTimer* ProgramStudioLink::timer(TransferTimer which) const {
    return transfer_timers_[static_cast<std::size_t>(which)].get();
}

void ProgramStudioLink::startup(StartupStep step) {
    switch (step) {
        case StartupStep::work_windows:
            // The address book of the main window is filled once the window exists.
            link_->panel().rubrica_aggiorna();
            // Comes after the address book is filled, which works without the panel because its
            // rows go straight to the list view.
            wire_panel();
            break;
        case StartupStep::timers: {
            // The main window's timers are made just before the parts' own.
            if (panel_window_ && program_->main_window())
                panel_window_->set_blink_timer(program_->main_window()->lampeggiatermina());
            // The idle check and the keep-alive are switched on at once and run for the whole
            // session, unlike the transfer timers below, which wait for work.
            idle_check_ = std::make_unique<NamedTimer>("tcp_timeout", 1000);
            idle_check_->set_handler([this] { link_->connection_slots().tcp_timeout(); });
            idle_check_->set_enabled(true);
            serverkeepalive_ = std::make_unique<NamedTimer>("serverkeepalive", 55000);
            serverkeepalive_->set_handler([this] { link_->connection_slots().serverkeepalive_Timer(); });
            serverkeepalive_->set_enabled(true);
            UploadQueue& queue = link_->queue();
            // Pairs each timer with the queue method it drives, so that one loop can make all
            // four. A new transfer timer needs a line here, or timer() keeps returning null for
            // it.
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
                // The member pointer is copied into the handler because the table is local and
                // gone after this step. The queue is captured by reference and lives inside the
                // link, which the destructor keeps until the timers are gone.
                t->set_handler([&queue, handler = spec.second] { (queue.*handler)(); });
                // Stored without being enabled. The start methods or the queue itself, through
                // set_timer, switch it on when there is something to send.
                transfer_timers_[static_cast<std::size_t>(which)] = std::move(t);
            }
            break;
        }
        case StartupStep::ready:
            // Left to the last step so that the main window's controls are there to be filled in.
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
        // The idle check is stopped before the sockets close, so that no tick looks at connections
        // while they are being taken down.
        if (idle_check_) idle_check_->set_enabled(false);
        link_->uninitialize();
    } else if (step == EndStep::placements) {
        const std::string& section = program_->identity().name;
        // A window that was never opened in this run gives null and is not saved, so the placement
        // stored earlier is not overwritten.
        if (QWidget* w = remote_search_window())
            save_window_placement(w, kPlacementKey, section, "RemoteSearch");
        if (QWidget* w = remote_folders_window())
            save_window_placement(w, kPlacementKey, section, "RemoteFolders");
    }
}

// The caller gets no answer when the file is not queued; the debug log is the only trace.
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
    // The path is first brought into its stored form, the one the transfers work with. Sent and
    // queued both count as success, so only the other results are logged, with the reason as text.
    const OfferResult result = link_->transfers().offer_file(stored_path(path), kind);
    if (result != OfferResult::sent && result != OfferResult::queued)
        write_debug_log("Not offered to the studio: " + path + " - kind " + std::to_string(kind) + " (" +
                        offer_result_text(result) + ")");
}

void ProgramStudioLink::request_file(const std::string& name, int kind) {
    link_->transfers().request_file(std::string_view(name), kind);
}

// Only the folder is converted to the stored form. The name is passed on as it is.
void ProgramStudioLink::request_announcement(int kind, const std::string& folder, const std::string& name) {
    link_->transfers().request_announcement(kind, stored_path(folder), name);
}

// The order matters. The tag tells the queue's handler what to send, an answer left from an
// earlier transfer is cleared so that it is not taken for this one's, and the handler is then
// called directly, so the first file does not wait for the timer's first tick.
void ProgramStudioLink::start_random_file_transfer(int code) {
    NamedTimer* t = timer(TransferTimer::trasferiscicasuali);
    if (!t) return;
    set_tag(t, std::to_string(code));
    link_->queue().clear_transfer_answer();
    t->set_enabled(true);
    link_->queue().trasferiscicasuali_Timer();
}

// Sets the code and runs the handler once. The timer is not switched on here, so any further tick
// depends on the queue enabling it through set_timer.
void ProgramStudioLink::start_playlist_transfer(int code) {
    NamedTimer* t = timer(TransferTimer::trasferisciplaylist);
    if (!t) return;
    set_tag(t, std::to_string(code));
    link_->queue().trasferisciplaylist_Timer();
}

void ProgramStudioLink::start_song_transfer(int code) {
    NamedTimer* t = timer(TransferTimer::trasferiscicanzoni);
    // Only the two transfer codes of the song menu are accepted. Any other leaves the tag and a
    // running transfer as they were.
    if (!t || (code != 601 && code != 602)) return;
    // The queue's handler knows these transfers by other numbers: menu code 601 becomes tag 3, and
    // 602 becomes tag 4.
    set_tag(t, code == 601 ? "3" : "4");
    link_->queue().clear_transfer_answer();
    t->set_enabled(true);
    link_->queue().trasferiscicanzoni_Timer();
}

// The free function does the work and calls back for two things: a folder of the settings by its
// index, and the removal of a stored path from the upload list, so that a file ordered deleted is
// not sent afterwards.
void ProgramStudioLink::request_media_delete(const std::string& file_name, int kind, int flag) {
    vorna::request_media_delete(
        link_->connection_slots(), file_name, kind, flag, [this](int i) { return folders_->folder_list(i); },
        [this](const std::string& stored) { upload_list_remove(stored); });
}

// Only the ticking stops. The tag stays on the timer, and start_song_transfer sets it anew.
void ProgramStudioLink::stop_song_transfer() {
    if (NamedTimer* t = timer(TransferTimer::trasferiscicanzoni)) t->set_enabled(false);
}

// Null until the window was shown once, which end relies on to skip unopened windows.
QWidget* ProgramStudioLink::remote_search_window() const {
    return search_window_ ? search_window_->frmricercaremota() : nullptr;
}

QWidget* ProgramStudioLink::remote_folders_window() const {
    return folders_window_ ? folders_window_->frmcartelleremote() : nullptr;
}

// Built at the first call and kept, so later calls show the same window with its contents. Its
// buttons are added to the program's command bars while it is built, and therefore only once.
void ProgramStudioLink::show_remote_search_window() {
    if (!search_window_) {
        RemoteProgram& p = *program_;
        search_window_ =
            std::make_unique<RemoteSearchWindow>(link_->search(), frame_->window.owner_window(),
                                                 [&p](CommandButton* b) { p.command_bars().add_button(b); });
    }
    search_window_->show();
}

void ProgramStudioLink::show_remote_folders_window(int tag, const std::string& folder) {
    if (!folders_window_)
        folders_window_ =
            std::make_unique<RemoteFoldersWindow>(link_->search(), frame_->window.owner_window());
    // The tag is remembered and the listing is asked for before the window is shown, so the window
    // opens with its request already under way. The window is reused, so both are renewed at each
    // call.
    folder_tag_ = tag;
    link_->search().request_opening_listing(tag, folder);
    folders_window_->show(tag);
}

// Types the demo data into the panel and then connects by way of the message that attach handles,
// so the demo takes the same path as any other toggle. Without a complete panel nothing is typed
// or posted.
void ProgramStudioLink::demo_connect() {
    wire_panel();
    if (!panel_window_) return;
    panel_window_->type_demo_connection(program_->options().demo_port);
    post_message(WM_APP_CONNECT_TOGGLE, 0, 0);
}

// May be called any number of times: the first call that finds a complete set of controls makes
// the panel, and later ones return at once. That is why startup, the connect message and the demo
// connection can all call it without knowing which comes first.
void ProgramStudioLink::wire_panel() {
    if (panel_window_) return;
    if (const std::optional<LinkPanelControls> controls = panel_controls(program_->main_window()))
        panel_window_ = std::make_unique<LinkPanelWindow>(*controls, link_->panel(), link_->queue());
}

}  // namespace vorna
