// The rotation bound to the running program.
// The playlist headers come before the Qt headers: a record field is named like Qt's "slots" keyword.
#include "remote/app/rotation_subsystem.h"
#include "remote/playlists/element_describer.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/expected_times.h"
#include "remote/playlists/minilist_lengths.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"

#include <QApplication>
#include <QTimer>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/element_media.h"
#include "remote/main/command_bars.h"
#include "remote/main/main_window.h"
#include "remote/main/progress_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/playlists/playlist_menu.h"
#include "remote/playlists/properties_description.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/command_codes.h"
#include "remote/records/list_numbers.h"
#include "remote/rotation/genre_description.h"
#include "remote/rotation/random_catalogue.h"
#include "remote/rotation/random_category_edit.h"
#include "remote/rotation/random_category_window.h"
#include "remote/rotation/random_file_chooser_window.h"
#include "remote/rotation/random_file_commands.h"
#include "remote/rotation/random_file_draw.h"
#include "remote/rotation/random_files_list.h"
#include "remote/rotation/random_files_window.h"
#include "remote/rotation/random_folder.h"
#include "remote/rotation/random_song_window.h"
#include "remote/rotation/rotation_engine.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/message_window.h"
#include "remote/settings/text_variables.h"
#include "remote/songs/hit_list_count.h"
#include "remote/songs/song_record_edits.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/songs/song_table_index.h"
#include "remote/songs/tag_trailer_io.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_sender.h"
#include "remote/studiolink/studio_side_slots.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

constexpr int kStudioPickKind = 30;
constexpr int kRandomFileKind = 6;

StudioSideSlots* link_slots(RemoteProgram& program) { return program.ports().find<StudioSideSlots>(); }

// The minilist's length of the list files (check_minilist mode 0 for now), 0 without them.
float minilist_length(RemoteProgram& program, const std::string& name) {
    MinilistLengths* minilists = program.ports().find<MinilistLengths>();
    return minilists ? static_cast<float>(minilists->minilist_length(name, app_clock().now())) : 0.0f;
}

// oggetto_inserisci (or oggetto_sostituisci) of the element lists.
std::function<void(int, int, const playout_element&)> element_inserter(RemoteProgram& program, bool replace) {
    return [&program, replace](int list, int position, const playout_element& e) {
        if (ElementListEdits* lists = program.ports().find<ElementListEdits>()) {
            if (replace)
                lists->oggetto_sostituisci(list, position, e);
            else
                lists->oggetto_inserisci(list, position, e);
        } else {
            program.ports().not_built("Playlists: oggetto_inserisci");
        }
    };
}

}  // namespace

ProgramRotation::ProgramRotation() = default;

ProgramRotation::~ProgramRotation() {
    alive_.reset();
    aggiornalistacasuali_.reset();
    if (program_) {
        PortRegistry& ports = program_->ports();
        if (files_window_) ports.withdraw<RandomFilesList>(*files_window_);
        if (chooser_) ports.withdraw<RandomFileChooser>(*chooser_);
        ports.withdraw<RemoteFolderChoice>(*this);
        ports.withdraw<RandomWindows>(*this);
        if (catalogue_) ports.withdraw<RandomFiles>(*catalogue_);
        if (draw_) ports.withdraw<RandomDraw>(*draw_);
        if (engine_) ports.withdraw<SongRotation>(*engine_);
        if (engine_) ports.withdraw<RequestTexts>(*engine_);
        ports.withdraw<ProgramRotation>(*this);
    }
}

void ProgramRotation::make_catalogue() {
    RemoteProgram& program = *program_;
    RandomCatalogueServices s;
    s.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    s.send_to_studio = [&program](std::string payload) {
        if (StudioSender* link = program.ports().find<StudioSender>())
            link->send_to_studio(std::move(payload));
    };
    s.casuali_display = [&program](bool sort) {
        program.ports().use<RandomFilesList>("Random files: casuali_display",
                                             [sort](RandomFilesList& l) { l.casuali_display(sort); });
    };
    s.refresh_rows = [&program](std::span<const std::int32_t> rows) {
        program.ports().use<RandomFilesList>("Random files: refresh_categories",
                                             [rows](RandomFilesList& l) { l.refresh_categories(rows); });
    };
    s.refresh_timer_running = [this] { return aggiornalistacasuali_ && aggiornalistacasuali_->enabled(); };
    s.start_refresh_timer = [this] {
        // Before the start-up made the timer the rows are refreshed at once.
        if (aggiornalistacasuali_) {
            aggiornalistacasuali_->restart();
        } else {
            catalogue_->aggiornalistacasuali_Timer();
        }
    };
    catalogue_ = std::make_unique<RandomCatalogue>(program.state().random, program.state().config.texts,
                                                   program.app_folder(), std::move(s));
}

void ProgramRotation::make_engine() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    FolderPickServices f;
    f.expand_placeholders = [&state](std::string_view text, int, double when) {
        std::string t(text);
        const TextVariableContext context{
            state.config.weather_table.all(), state.config.folder_texts.all(), {}};
        return expand_placeholders(t, -1, when, context);
    };
    f.song_placeholder_position = [&state](std::string_view source) {
        for (int p = 0; p <= 512; ++p) {
            const playout_element& e = state.lists.player_list[static_cast<std::size_t>(p)];
            if (e.kind == element_kind::random_file && read_field(e.second_text) == source) return p;
        }
        return -1;
    };
    folders_ = std::make_unique<RandomFolderPicker>(program.app_folder() + "Temp/Random/", app_clock(),
                                                    random_, std::move(f));

    RotationServices r;
    r.calcola_oraprevista = [&program](int list) {
        if (ExpectedTimes* times = program.ports().find<ExpectedTimes>()) times->calcola_oraprevista(list);
    };
    r.oggetto_cancella = [&program](int list, int position) {
        if (ElementListEdits* lists = program.ports().find<ElementListEdits>()) lists->oggetto_cancella(list, position);
    };
    r.display_playlist = [&program](int list) {
        if (ElementListDisplay* lists = program.ports().find<ElementListDisplay>()) lists->display_playlist(list);
    };
    r.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    r.progress_visible = [&program] {
        ProgressWindows* p = program.progress();
        return p && p->progresso() && p->progresso()->isVisible();
    };
    r.progress_label = [&program](const std::string& text) {
        if (ProgressWindows* p = program.progress()) p->set_progress_label(text);
    };
    r.show_progress = [&program](const std::string& title, const std::string& text) {
        if (ProgressWindows* p = program.progress()) {
            p->progress_cancelled = 0;
            p->mostra_progresso(title, text, false);
        }
    };
    r.hide_progress = [&program] {
        if (ProgressWindows* p = program.progress()) p->hide_progress();
    };
    r.progress_cancelled = [&program] {
        ProgressWindows* p = program.progress();
        return p && p->progress_cancelled != 0;
    };
    r.open_media = [&program](playout_element& e, std::uint32_t flags, bool no_search, tag_trailer* tag) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        return media && media->sound_header1(e, flags, no_search, tag) != 0;
    };
    r.free_song_index = [&program] {
        SongTableIndex* a = program.ports().find<SongTableIndex>();
        return a ? a->free_song_index() : 0;
    };
    r.send_song_record = [&program](std::int32_t index) {
        if (SongRecordEdits* a = program.ports().find<SongRecordEdits>()) a->send_song_record(index);
    };
    r.count_songs = [&program] {
        if (HitListCount* a = program.ports().find<HitListCount>()) a->count_songs();
    };
    r.language_name = [&state](int language) { return state.config.language_list.name(language); };
    r.post = [alive = std::weak_ptr<int>(alive_)](std::function<void()> step) {
        QTimer::singleShot(0, qApp, [alive, step = std::move(step)] {
            if (!alive.expired()) guarded("fill_rotation", step);
        });
    };
    engine_ = std::make_unique<RotationEngine>(RotationEngineTables::of(state), app_clock(), random_,
                                               *folders_, std::move(r));
}

void ProgramRotation::make_draw() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    RandomDrawServices d;
    d.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    d.open_media = [&program](playout_element& e) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        return media && media->sound_header1(e, 1, false) != 0;
    };
    d.check_minilist = [&program](const std::string& name) {
        return minilist_length(program, name);
    };
    d.describe_element = [&program](const playout_element& e) {
        ElementDescriber* lists = program.ports().find<ElementDescriber>();
        if (!lists) return read_field(e.file_name);
        playout_element copy = e;
        return lists->descrivioggetto(copy).line_text;
    };
    d.language_name = [&state](int language) { return state.config.language_list.name(language); };
    d.send_studio_request = [&program](const std::string& payload) {
        StudioSideSlots* link = link_slots(program);
        return link ? link->send_side_request("\\Download\\Random\\", kStudioPickKind, payload) : -1;
    };
    d.slot_busy = [&program](int slot) {
        StudioSideSlots* link = link_slots(program);
        return link && link->side_slot_busy(slot);
    };
    d.close_slot = [&program](int slot) {
        if (StudioConnection* link = program.ports().find<StudioConnection>()) link->tcp_close(slot);
    };
    d.request_file = [&program](const std::string& name, int kind) {
        if (StudioFileRequests* t = program.ports().find<StudioFileRequests>()) t->request_file(name, kind);
    };
    d.transfers_busy = [&program] {
        StudioSideSlots* link = link_slots(program);
        return link && link->transfers_busy();
    };
    d.after = [alive = std::weak_ptr<int>(alive_)](int ms, std::function<void()> step) {
        QTimer::singleShot(ms, qApp, [alive, step = std::move(step)] {
            if (!alive.expired()) guarded("genera_casuale wait", step);
        });
    };
    draw_ = std::make_unique<RandomFileDraw>(RandomDrawTables::of(state), app_clock(), random_, std::move(d));
}

void ProgramRotation::attach(RemoteProgram& program) {
    program_ = &program;
    make_catalogue();
    make_engine();
    make_draw();
    make_windows();

    PortRegistry& ports = program.ports();
    ports.provide<ProgramRotation>(*this);
    ports.provide<RandomFilesList>(*files_window_);
    ports.provide<RandomFileChooser>(*chooser_);
    ports.provide<RemoteFolderChoice>(*this);
    ports.provide<RandomWindows>(*this);

    // The random-files window's buttons, list 22's right-click commands, the main menu's entries and
    // the random-song window's buttons.
    program.command_targets().set(CommandOwner::random_files,
                                  [this](int number, int) { random_files_button(number); });
    program.command_targets().set(CommandOwner::random_song,
                                  [this](int number, int) { song_window_->random_song_buttons(number); });
    program.list_commands().on(list_number::random_files,
                               [this](int command) { commands_->pulsanticasuali(command); });
    program.menu_commands().on(700, [this] { commands_->pulsanticasuali(80); });
    program.menu_commands().on(702, [this] { commands_->pulsanticasuali(0); });
    ports.provide<RandomFiles>(*catalogue_);
    ports.provide<RandomDraw>(*draw_);
    ports.provide<SongRotation>(*engine_);
    ports.provide<RequestTexts>(*engine_);

    program.received_files().on(kStudioPickKind, [this](const std::string& folder, const std::string& name) {
        studio_random_file(folder, name);
    });
    program.received_files().on(
        kRandomFileKind, [this, &program](const std::string& folder, const std::string& name) {
            draw_->random_file_received(folder, name);
            if (!program.received_files().handle(kReceivedFileOtherKind, folder, name))
                program.ports().not_built("Pre-listen: file_received");
        });
}

void ProgramRotation::wire(RemoteProgram& program) {
    if (StudioCommands* link = program.ports().find<StudioCommands>()) {
        RandomCatalogue& c = *catalogue_;
        link->set_command(CMD_RANDOM_CATEGORY,
                          [&c](const LinkCommand& command) { c.handle_random_category(command.parameters); });
    }
}

void ProgramRotation::build_sceltacasuali_window() { chooser_->build_sceltacasuali_window(); }

void ProgramRotation::build_frmcanzonecasuale_window() { song_window_->build_frmcanzonecasuale_window(); }

void ProgramRotation::startup(StartupStep step) {
    if (step == StartupStep::work_windows) {
        if (MainWindow* main = program_->main_window(); main && main->page(3)) {
            files_window_->build_editacasuali_window(main->page(3));
            program_->adopt_list_view(list_number::random_files, files_window_->list());
            files_window_->casuali_display(true);
        }
        if (MainWindow* main = program_->main_window()) {
            category_window_->set_owner(main->form());
            chooser_->set_owner(main->form());
            song_window_->set_owner(main->form());
        }
        return;
    }
    if (step != StartupStep::timers) return;
    aggiornalistacasuali_ = std::make_unique<NamedTimer>("aggiornalistacasuali", 250);
    aggiornalistacasuali_->set_handler([this] {
        aggiornalistacasuali_->set_enabled(false);  // one shot
        catalogue_->aggiornalistacasuali_Timer();
    });
}

void ProgramRotation::studio_random_file(const std::string& folder, const std::string& name) {
    StudioSideSlots* link = link_slots(*program_);
    if (link) {
        for (const int slot : draw_->waiting_slots()) {
            const SideSlotTransfer s = link->side_slot_transfer(slot);
            if (s.kind != kStudioPickKind || s.file_name != name) continue;
            draw_->studio_file_received(slot, folder, name);
            return;
        }
    }
    // A file of the studio's pick that no draw waits for still becomes the chooser's last answer.
    program_->state().random.last_studio_random_file = name;
    write_debug_log("Random file " + name + " from the studio: no draw waited for it");
}

void ProgramRotation::remote_folder_chosen(int tag, const std::string& folder) {
    if (tag == 1) {
        song_window_->remote_folder_chosen(folder);
    } else if (tag == 2) {
        chooser_->remote_folder_chosen(folder);
    }
}

void ProgramRotation::random_files_button(int number) {
    if (number == 80 || number == 81) {
        // The second pass: the file chooser left its answer in the face label's tag.
        if (CommandButton* b = files_window_->button(number); b && !tag(b->face()).empty()) {
            const std::string chosen = tag(b->face());
            set_tag(b->face(), "");
            commands_->add_random_files(number, chosen);
            return;
        }
    }
    commands_->pulsanticasuali(number);
}

void ProgramRotation::make_windows() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    QWidget* owner = nullptr;  // the main window, at the start-up
    auto add_button = [&program](CommandButton* b) { program.command_bars().add_button(b); };
    auto focus_main = [&program] {
        if (MainWindow* m = program.main_window(); m && m->form()) m->form()->activateWindow();
    };

    RandomFilesWindowHooks f;
    f.add_command_button = add_button;
    f.now = [] { return app_clock().now(); };
    f.caption_changed = [&program] {
        if (MainWindow* m = program.main_window(); m && m->shown_page() == 3) m->maintab_Change();
    };
    files_window_ = std::make_unique<RandomFilesWindow>(state.random, state.archive, program.texts(),
                                                        &program.iml(), std::move(f));

    commands_ = std::make_unique<RandomFileCommands>(state.random, state.lists, state.config,
                                                     program.app_folder(), command_services());

    RandomCategoryWindowHooks c;
    c.count_codes = [this] { return catalogue_->CasualeContaGeneri(); };
    c.selected_targets = [this] {
        // A row selected when the editor opened keeps the name it showed then: an entry the studio
        // replaced since is left alone.
        std::vector<CategoryTarget> targets;
        for (const std::int32_t i : files_window_->selected_entries()) {
            const auto opened = editor_names_.find(i);
            targets.push_back(
                {i, opened != editor_names_.end() ? opened->second : files_window_->shown_name(i)});
        }
        return targets;
    };
    c.apply = [this, &program, &state](const CategoryEdit& edit, const std::vector<CategoryTarget>& targets) {
        CategoryEditServices s;
        s.send_category = [this](std::int32_t index) { catalogue_->send_category(index); };
        s.read_trailer = [](const std::string& path, tag_trailer& t) {
            return read_tag_trailer(path, t) == -1;
        };
        s.write_trailer = [&program](const std::string& path, const tag_trailer& t) {
            ShownMessages messages;
            write_tag_trailer(path, t, program.texts(), {&messages, program.ports().find<StudioSender>()});
        };
        s.empty_trailer = [](tag_trailer& t) { init_id3tag(t); };
        s.show_message = [](const std::string& title, const std::string& text, int kind) {
            show_message(title, text, kind);
        };
        return apply_category_edit(state.random, edit, targets, program.app_folder() + "Download/Random/",
                                   program.texts(), s);
    };
    c.refresh_list = [this] { files_window_->casuali_display(false); };
    category_window_ =
        std::make_unique<RandomCategoryWindow>(state.random, program.texts(), owner, std::move(c));

    RandomFileChooserHooks h;
    h.add_command_button = add_button;
    h.play_mode_caption = [&program](int mode) { return play_mode_caption(program.texts(), mode); };
    h.show_random_files_page = [&program] {
        if (MainWindow* m = program.main_window()) m->show_page(3);
    };
    h.choose_studio_folder = [&program] {
        program.ports().use<RemoteSearchWindows>(
            "Studio link: build_remote_folders_window",
            [](RemoteSearchWindows& w) { w.show_remote_folders_window(2, {}); });
    };
    h.focus_main_window = focus_main;
    chooser_ = std::make_unique<RandomFileChooserWindow>(state.random, state.lists, program.texts(),
                                                         state.config.settings->random_file_mode, owner,
                                                         std::move(h));

    RandomSongWindowHooks r;
    r.add_command_button = add_button;
    r.song_genres = [&state] {
        CanzoneContaGeneri(state.archive);
        std::vector<std::string> genres;
        for (const std::string& g : state.archive.song_genre_names.all())
            if (!g.empty()) genres.push_back(g);
        return genres;
    };
    r.song_rows = [&program] {
        ListView* songs = program.playlistview()(list_number::songs);
        return songs ? static_cast<std::int32_t>(songs->rows().row_count()) : 0;
    };
    r.count_request = [this, &state] {
        return engine_->CanzoneTrasformaGenere(state.lists.current_list, state.lists.insert_position, -1);
    };
    // The request goes into the current list at the current position, or replaces the element there;
    // the rotation counts the one last built (element template 2).
    ElementListTables& lists = state.lists;
    r.request_base = [&lists] {
        return lists.replace_mode != 0 ? lists.element_template[3] : lists.element_template[0];
    };
    r.working_element = [&lists] { return &lists.element_template[3]; };
    r.request_built = [&lists](const playout_element& request) { lists.element_template[2] = request; };
    r.place_request = [&lists, insert = element_inserter(program, false),
                       replace = element_inserter(program, true)](const playout_element& request) {
        if (lists.insert_position <= 0) return;
        (lists.replace_mode != 0 ? replace : insert)(lists.current_list, lists.insert_position, request);
    };
    r.choose_studio_folder = [&program](const std::string&) {
        program.ports().use<RemoteSearchWindows>(
            "Studio link: build_remote_folders_window",
            [](RemoteSearchWindows& w) { w.show_remote_folders_window(1, {}); });
    };
    r.focus_main_window = focus_main;
    r.now = [] { return app_clock().now(); };
    song_window_ = std::make_unique<RandomSongWindow>(state.config, owner, std::move(r));
}

RandomFileCommandServices ProgramRotation::command_services() {
    RemoteProgram& program = *program_;
    RandomFileCommandServices s;
    RandomFilesWindow* w = files_window_.get();
    s.selected_entries = [w] { return w->selected_entries(); };
    s.shown_name = [w](std::int32_t i) { return w->shown_name(i); };
    s.select_all = [w] { w->select_all(); };
    s.clear_selection = [w] { w->clear_selection(); };
    s.add_selected_row = [w](std::int32_t i, int icon) { w->add_selected_row(i, icon); };
    s.remove_row = [w](std::int32_t i) { w->remove_row(i); };
    s.casuali_display = [w](bool sort) { w->casuali_display(sort); };
    s.show_row = [w](std::int32_t i) { w->show_row(i); };
    s.search_marked = [w] { return w->search_marked(); };
    s.mark_search = [w](bool on) { w->mark_search(on); };
    s.filter = [w] { return w->filter(); };
    s.search = [w] { return w->search(); };
    s.clear_search = [w] { w->clear_search(); };

    s.edit_categories = [this](std::int32_t index) {
        editor_names_.clear();
        for (const std::int32_t i : files_window_->selected_entries())
            editor_names_[i] = files_window_->shown_name(i);
        category_window_->edita_genere_casuale(index);
    };
    s.prelisten = [&program](const playout_element& e, int autoplay, int page) {
        program.ports().use<PrelistenWindow>("Pre-listen: apri_preascolto", [&](PrelistenWindow& p) {
            p.apri_preascolto(e, autoplay);
            p.show_prelisten_page(page);
        });
    };
    s.remote_search = [&program] {
        program.ports().use<RemoteSearchWindows>(
            "Studio link: build_remote_search_window",
            [](RemoteSearchWindows& r) { r.show_remote_search_window(); });
    };
    s.transfer = [&program](int code) {
        if (MainWindow* m = program.main_window()) m->Win_1_MenuEvent(code);
    };

    s.send_category = [this](std::int32_t index) { catalogue_->send_category(index); };
    s.request_media_delete = [&program](const std::string& file, int kind, int flag) {
        program.ports().use<StudioUploads>("Studio link: request_media_delete", [&](StudioUploads& u) {
            u.request_media_delete(file, kind, flag);
        });
    };
    s.upload_list_add = [&program](const std::string& path, int kind) {
        program.ports().use<StudioUploads>("Studio link: upload_list_add",
                                           [&](StudioUploads& u) { u.upload_list_add(path, kind); });
    };
    s.login_level = [&program] {
        const StudioConnection* link = program.ports().find<StudioConnection>();
        return link ? static_cast<int>(link->login_level()) : 0;
    };

    s.choose_files = [this, &program](int command, const CommonDialog& dialog) {
        FileChoosers* choosers = program.choosers();
        CommandButton* b = files_window_->button(command);
        if (!choosers || !b) return;
        choosers->mycdlg = dialog;
        choosers->SelectAndOpenFile(window_handle(b->face()));
    };
    s.copy_file = [&program](const std::string& source, const std::string& target) {
        return copy_or_move_file(source, target, false, true, true, [&program](const std::string& folder) {
                   program.ports().use<FolderDirectory>(
                       "Configuration: aggiorna_percorsi",
                       [&](FolderDirectory& f) { f.aggiorna_percorsi(folder); });
               }) == -1;
    };
    s.open_media = [&program](playout_element& e, tag_trailer& trailer) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        if (!media) {
            program.ports().not_built("Audio: sound_header1");
            return false;
        }
        return media->sound_header1(e, media_flag::open, false, &trailer) != 0;
    };
    s.minilist_length = [&program](const std::string& name) {
        return minilist_length(program, name);
    };
    s.empty_trailer = [](tag_trailer& t) { init_id3tag(t); };

    s.ask_with_buttons = [&program](const std::string& text, const std::string& buttons,
                                    std::function<void(int)> then) {
        QWidget* owner = program.main_window() ? program.main_window()->form() : nullptr;
        ask_with_buttons(program, text, buttons, owner, std::move(then));
    };
    s.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    auto step = std::make_shared<std::pair<int, int>>(0, 0);
    s.show_progress = [&program, step](const std::string& title, const std::string& text, int maximum) {
        *step = {0, maximum};
        if (ProgressWindows* p = program.progress()) p->mostra_progresso(title, text, true);
    };
    s.progress_step = [&program, step] {
        if (step->first < step->second) ++step->first;
        if (ProgressWindows* p = program.progress()) p->set_progress_value(step->first, step->second);
    };
    s.hide_progress = [&program] {
        if (ProgressWindows* p = program.progress()) p->hide_progress();
    };
    s.insert_element = element_inserter(program, false);
    s.replace_element = element_inserter(program, true);
    return s;
}

}  // namespace vorna
