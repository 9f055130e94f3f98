// The song archive bound to the running program.
#include "remote/app/song_archive_subsystem.h"

#include <QDesktopServices>
#include <QRandomGenerator>
#include <QUrl>

#include <filesystem>
#include <optional>

#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/list_view.h"
#include "platform/hub/message_hub.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/element_list_songs.h"
#include "remote/audio/element_media.h"
#include "remote/audio/stream_channels.h"
#include "remote/main/main_window.h"
#include "remote/main/progress_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/playlists/element_lists.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/prelisten/property_copies.h"
#include "remote/prelisten/song_tag_copy.h"
#include "remote/records/command_codes.h"
#include "remote/records/list_numbers.h"
#include "remote/rotation/random_files.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/message_window.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/picture_helpers.h"
#include "remote/songs/csv_export_window.h"
#include "remote/songs/file_tags.h"
#include "remote/songs/kept_songs.h"
#include "remote/songs/song_announcements.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_import_window.h"
#include "remote/songs/song_importer.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/songs/songlist_window.h"
#include "remote/songs/video_site_window.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_frame.h"
#include "remote/studiolink/studio_sender.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

// sound_header1 for a file element of that folder and name: the engine's own call fills the tag
// record.
bool open_song_media(RemoteProgram& program, const std::string& folder, const std::string& file_name,
                     std::uint32_t flags, tag_trailer& tag) {
    ElementMedia* media = program.ports().find<ElementMedia>();
    if (!media) return false;
    playout_element element{};
    element.kind = element_kind::media_file;
    write_field(element.second_text, folder);
    write_field(element.file_name, file_name);
    // The folder is known: a file of the same name elsewhere in the folder list is not this song.
    constexpr bool kNoSearch = true;
    return media->sound_header1(element, flags, kNoSearch, &tag) != 0;
}

}  // namespace

ProgramSongArchive::ProgramSongArchive() = default;

ProgramSongArchive::~ProgramSongArchive() {
    aggiornalistacanzoni_.reset();
    if (importer_) importer_->request_stop();
    if (program_ && video_windows_) program_->ports().withdraw<VideoSiteImport>(*video_windows_);
    if (program_ && announcements_) program_->ports().withdraw<SongAnnouncements>(*announcements_);
    video_windows_.reset();
    import_window_.reset();
    if (program_ && archive_) {
        program_->ports().withdraw<SongArchiveFiles>(*archive_);
        program_->ports().withdraw<SongRecordEdits>(*archive_);
        program_->ports().withdraw<SongTableIndex>(*archive_);
        program_->ports().withdraw<SongPlayStatistics>(*archive_);
        program_->ports().withdraw<HitListCount>(*archive_);
    }
    if (program_ && csv_) program_->ports().withdraw<CsvExports>(*csv_);
    csv_.reset();
    window_.reset();
}

void ProgramSongArchive::attach(RemoteProgram& program) {
    program_ = &program;
    SongServices s;
    s.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    s.report_wrong_file_version = [](const std::string& path, float version) {
        report_wrong_file_version(path, version);
    };
    s.restart_song_list_timer = [this] { restart_song_list_timer(); };
    // The archive window's rows follow every change of a song.
    s.add_song_list_item = [this](int list, std::int32_t index) { window_->add_song_list_item(list, index); };
    s.refresh_song_list_item = [this](int list, std::int32_t index) {
        window_->refresh_song_list_item(list, index);
    };
    s.remove_song_list_item = [this](int list, std::int32_t index) {
        window_->remove_list_item(list, index);
    };
    s.rebuild_song_list = [this] { window_->listacanzoniricarica(); };
    s.refresh_genre_filters = [this] { window_->aggiorna_cbgenere(); };
    s.song_table_resized = [&program](std::int32_t song_count) {
        program.state().archive.resize_work_arrays(song_count);
    };
    s.send_to_studio = [&program](std::string payload) {
        run_on_ui_thread([&] {
            if (StudioSender* link = program.ports().find<StudioSender>())
                link->send_to_studio(std::move(payload));
        });
    };
    s.open_media = [&program](const std::string& folder, const std::string& file_name, std::uint32_t flags,
                              tag_trailer& tag) {
        return open_song_media(program, folder, file_name, flags, tag);
    };
    // A song made from a file's trailer takes its fields by the pre-listen window's rules.
    s.assegnatagacanzone = [](const tag_trailer& tag, song_record& song) { assegnatagacanzone(tag, song); };
    s.find_in_folder_list = [&program](const std::string& file_name) {
        std::string folder;
        run_on_ui_thread([&] {
            if (FolderDirectory* folders = program.ports().find<FolderDirectory>())
                folder = folders->find_in_folder_list(file_name);
        });
        return folder;
    };
    archive_ = std::make_unique<SongArchive>(program.state().archive, program.state().config, std::move(s));

    RemoteState& state = program.state();
    SongListTargets targets;
    targets.current_list = &state.lists.current_list;
    targets.insert_position = &state.lists.insert_position;
    targets.replace_mode = &state.lists.replace_mode;
    targets.edit_list = state.lists.edit_list.all();
    targets.live_list = state.lists.live_list.all();
    window_ = std::make_unique<SongListWindow>(state.archive, state.config, targets, &program.iml(),
                                               services_for_window());

    CsvExportServices c;
    c.list_view = [&program](int list) { return program.playlistview()(list); };
    c.playlist_name = [&state] { return read_field(state.lists.playlist_headers[1].playlist_name); };
    c.show_progress = [&program](const std::string& title, const std::string& text, bool bar) {
        if (ProgressWindows* p = program.progress()) p->mostra_progresso(title, text, bar);
    };
    c.progress_value = [&program](int value, int maximum) {
        if (ProgressWindows* p = program.progress()) p->set_progress_value(value, maximum);
    };
    c.hide_progress = [&program] {
        if (ProgressWindows* p = program.progress()) p->hide_progress();
    };
    c.progress_cancelled = [&program] {
        ProgressWindows* p = program.progress();
        return p && p->progress_cancelled != 0;
    };
    c.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    c.open_file = [](const std::string& local) { eseguiunoscritto(local, "", 1); };
    csv_ = std::make_unique<CsvExportWindow>(state.config, std::move(c), nullptr);

    PortRegistry& ports = program.ports();
    ports.provide<ProgramSongArchive>(*this);
    ports.provide<SongArchiveFiles>(*archive_);
    ports.provide<SongArchiveReload>(*this);
    ports.provide<SongRecordEdits>(*archive_);
    ports.provide<SongTableIndex>(*archive_);
    ports.provide<SongPlayStatistics>(*archive_);
    ports.provide<HitListCount>(*archive_);
    ports.provide<SongListRefresh>(*this);
    ports.provide<SongListColumns>(*this);
    ports.provide<SongListActions>(*this);
    ports.provide<SongCovers>(*this);
    ports.provide<CsvExports>(*csv_);
    make_import(program);

    // The window's buttons, the right-click commands of its lists and the song menu.
    program.command_targets().set(CommandOwner::song_archive,
                                  [this](int number, int) { window_->pulsantiarchiviocanzoni(number); });
    for (int list : {list_number::songs, list_number::song_search})
        program.list_commands().on(
            list, [this, list](int command) { window_->listadellecanzoni_Timer(list, command); });
    for (int code = 200; code <= 213; ++code)
        program.menu_commands().on(code, [this, code] { window_->songlist_MenuEvent(code); });
    for (int code : {501, 601, 602})
        program.menu_commands().on(code, [this, code] { window_->songlist_MenuEvent(code); });
    program.menu_commands().on(214, [this] { video_windows_->build_youtube_download_window(); });
    program.messages().on(WM_APP_SONG_THREAD_DONE,
                          [this](std::intptr_t mode, std::intptr_t, const std::string&) {
                              import_run_ended(static_cast<int>(mode));
                          });
    program.menu_commands().on(703, [this] { csv_->build_csv_export_window(list_number::random_files); });

    program.messages().on(WM_APP_STREAM_META,
                          [this](std::intptr_t channel, std::intptr_t value, const std::string&) {
                              read_stream_tags(channel, value);
                          });
    program.messages().on(WM_APP_STREAM_TITLE,
                          [this](std::intptr_t channel, std::intptr_t, const std::string& title) {
                              show_prelisten_stream_title(channel, title);
                          });
}

void ProgramSongArchive::wire(RemoteProgram& program) {
    // The studio's song commands: the bytes after the code go to the archive.
    StudioCommands* link = program.ports().find<StudioCommands>();
    if (!link) return;
    SongArchive& a = *archive_;
    link->set_command(CMD_SONG_RECORD, [&a](const LinkCommand& c) { a.handle_song_record(c.parameters); });
    link->set_command(CMD_ARTIST_DISTANCE,
                      [&a](const LinkCommand& c) { a.handle_artist_distance(c.parameters); });
    link->set_command(CMD_SONG_PLAYED, [&a](const LinkCommand& c) {
        if (!c.parameters.empty()) a.handle_song_played(c.parameters);
    });
    link->set_command(CMD_SONG_ANNOUNCEMENT_FLAG,
                      [&a](const LinkCommand& c) { a.handle_song_announcement_flag(c.parameters); });
    link->on_song_announcements_ready(
        [&a](std::string_view parameters) { a.handle_file_available(parameters); });
}

void ProgramSongArchive::startup(StartupStep step) {
    switch (step) {
        case StartupStep::work_windows:
            if (MainWindow* main = program_->main_window(); main && main->page(1)) {
                window_->build_songlist_window(main->page(1));
                for (int list : {list_number::songs, list_number::song_search})
                    program_->adopt_list_view(list, window_->list(list));
            }
            break;
        case StartupStep::timers:
            aggiornalistacanzoni_ = std::make_unique<NamedTimer>("aggiornalistacanzoni", 250);
            aggiornalistacanzoni_->set_handler([this] { aggiornalistacanzoni_Timer(); });
            window_->create_timers();
            break;
        case StartupStep::song_columns:
            impostacolonnecanzoni();
            break;
        default:
            break;
    }
}

void ProgramSongArchive::end(EndStep step) {
    // A running import stops after its current file; the thread table waits for it.
    if (step == EndStep::threads && importer_) importer_->request_stop();
    if (step == EndStep::placements && window_) window_->save_column_widths();
}

void ProgramSongArchive::impostacolonnecanzoni() { window_->impostacolonnecanzoni(); }

void ProgramSongArchive::aggiorna_cbgenere() { window_->aggiorna_cbgenere(); }

void ProgramSongArchive::apply_copy_list() { window_->songlist_MenuEvent(600); }

SongListServices ProgramSongArchive::services_for_window() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    SongListServices w;
    w.add_command_button = [&program](CommandButton* b) { program.command_bars().add_button(b); };
    w.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    w.ask_with_buttons = [&program](const std::string& text, const std::string& buttons,
                                    std::function<void(int)> then) {
        QWidget* owner = program.main_window() ? program.main_window()->form() : nullptr;
        ask_with_buttons(program, text, buttons, owner, std::move(then));
    };
    w.show_progress = [&program](const std::string& title, const std::string& text, bool bar) {
        if (ProgressWindows* p = program.progress()) p->mostra_progresso(title, text, bar);
    };
    w.progress_value = [&program](int value, int maximum) {
        if (ProgressWindows* p = program.progress()) p->set_progress_value(value, maximum);
    };
    w.progress_label = [&program](const std::string& text) {
        if (ProgressWindows* p = program.progress()) p->set_progress_label(text);
    };
    w.hide_progress = [&program] {
        if (ProgressWindows* p = program.progress()) p->hide_progress();
    };
    w.progress_cancelled = [&program] {
        ProgressWindows* p = program.progress();
        return p && p->progress_cancelled != 0;
    };
    w.connected = [&program] { return program.connected(); };
    w.login_level = [&program] {
        const StudioConnection* link = program.ports().find<StudioConnection>();
        return link ? link->login_level() : 0;
    };
    w.request_media_delete = [&program](const std::string& file, int kind, int flag) {
        program.ports().use<StudioUploads>("Studio link: request_media_delete", [&](StudioUploads& u) {
            u.request_media_delete(file, kind, flag);
        });
    };
    w.forget_song = [this](std::int32_t song) { return archive_->forget_song_at(song); };
    w.song_available_now = [&state](std::int32_t song, int hour) {
        return song_available_now(RotationTables::of(state), song, hour) != 0;
    };
    w.count_artists = [&state](int list, std::span<const std::int32_t> songs) {
        return CanzoneContaInterpreti(RotationTables::of(state), list, songs);
    };
    w.count_songs = [this] { archive_->count_songs(); };
    w.count_genres = [&state] { CanzoneContaGeneri(state.archive); };
    w.restart_refresh = [this] { restart_song_list_timer(); };
    w.list_is_full = [&program] {
        ElementListSongs* lists = program.ports().find<ElementListSongs>();
        return lists && lists->list_is_full();
    };
    w.add_song = [&program](std::int32_t song) {
        if (ElementListSongs* lists = program.ports().find<ElementListSongs>()) {
            lists->aggiungi_canzone(song);
        } else {
            program.ports().not_built("Playlists: aggiungi_canzone");
        }
    };
    w.show_page = [&program](int page) {
        if (MainWindow* main = program.main_window()) main->show_page(page);
    };
    w.shown_page = [&program] { return program.main_window() ? program.main_window()->shown_page() : 0; };
    w.maintab_Change = [&program] {
        if (MainWindow* main = program.main_window(); main && main->shown_page() == 1) main->maintab_Change();
    };
    w.list_view = [&program](int list) { return program.playlistview()(list); };
    w.apri_preascolto = [&program](const playout_element& e, int flag) {
        program.ports().use<PrelistenWindow>("Pre-listen: apri_preascolto",
                                             [&](PrelistenWindow& p) { p.apri_preascolto(e, flag); });
    };
    w.show_prelisten_page = [&program](int page) {
        if (PrelistenWindow* p = program.ports().find<PrelistenWindow>()) p->show_prelisten_page(page);
    };
    w.midstream_page_shown = [&program] {
        PrelistenWindow* p = program.ports().find<PrelistenWindow>();
        return p && p->midstream_page_shown();
    };
    w.set_midstream_text = [&program](const std::string& text) {
        if (PrelistenWindow* p = program.ports().find<PrelistenWindow>()) p->set_midstream_text(text);
    };
    w.start_song_transfer = [&program](int code) {
        program.ports().use<StudioUploads>("Studio link: trasferiscicanzoni_Timer",
                                           [&](StudioUploads& u) { u.start_song_transfer(code); });
    };
    w.csv_export = [this](int list) { csv_->build_csv_export_window(list); };
    w.song_import = [this](int code) { song_import(code); };
    return w;
}

void ProgramSongArchive::song_import(int code) {
    if (code == 200) {
        import_window_->build_song_import_window();
        return;
    }
    SongImportJob job;
    job.mode = code;
    importer_->songprocess(std::move(job));
}

// The song import, the video-site windows and the announcement files.
void ProgramSongArchive::make_import(RemoteProgram& program) {
    RemoteState& state = program.state();
    SongArchive& archive = *archive_;

    // The worker's side: progress through the message hub, the rest run on the user-interface thread.
    SongImportServices w;
    w.progress_text = [](const std::string& title, const std::string& text) {
        post_message(WM_APP_PROGRESS_TEXT, 0, 0, text_pair(title, text));
    };
    w.progress_label = [](const std::string& text) { post_message(WM_APP_PROGRESS_LABEL, 0, 0, text); };
    w.progress_value = [](int value, int maximum) { post_message(WM_APP_PROGRESS_VALUE, value, maximum); };
    w.stop_requested = [&program] {
        bool stop = false;
        run_on_ui_thread([&] {
            ProgressWindows* p = program.progress();
            stop = p && p->progress_cancelled != 0;
        });
        return stop;
    };
    w.offer_new_song = [&program, &archive](std::int32_t song, const std::string& stored_copy) {
        run_on_ui_thread([&] {
            program.ports().use<StudioUploads>("Studio link: upload_list_add",
                                               [&](StudioUploads& u) { u.upload_list_add(stored_copy, 3); });
            archive.send_song_record(song);
        });
    };
    w.reset_song_filters = [this] {
        run_on_ui_thread([this] {
            window_->reset_song_filters();
            window_->model(list_number::song_search)->clear_rows();
        });
    };
    w.download_video = [&program](const std::string& address, bool audio_only, bool plain,
                                  const std::string& language,
                                  const std::function<void(const std::string& line)>& on_line) {
        return program.outside_programs().run_ytdlp(program.texts(), address, 1, audio_only, plain,
                                                    language.empty() ? user_language_code() : language,
                                                    on_line);
    };

    // The user-interface thread's side.
    SongImporterServices u;
    u.start_thread = [&state](std::function<void()> body) {
        ThreadTable& table = state.program.thread_table;
        const int slot = table.take_thread_slot();
        ThreadHandle handle = start_worker(
            "songprocess", [body = std::move(body)](std::int32_t) { body(); }, 0);
        if (!handle) return false;
        table.store(slot, std::move(handle));
        return true;
    };
    u.post_done = [](int mode) { post_message(WM_APP_SONG_THREAD_DONE, mode, 0); };
    u.selection = [this, &program](int mode) {
        ImportSelection chosen;
        chosen.list = window_->visible_list();
        if (mode == import_mode::apply_properties && program.main_window()) {
            const int page = program.main_window()->shown_page();
            ListView* random = program.playlistview()(list_number::random_files);
            if ((page == 2 || page == 4) && random && random->rows().row_count() > 0)
                chosen.list = list_number::random_files;
        }
        ListView* view = program.playlistview()(chosen.list);
        if (!view) return chosen;
        for (int row : view->selected_rows()) {
            if (chosen.list == list_number::random_files) {
                chosen.keys.push_back(static_cast<std::int32_t>(std::atoi(view->rows().tag(row).c_str())));
            } else if (const std::int32_t song = window_->model(chosen.list)->song_of(row); song > 0) {
                chosen.keys.push_back(song);
            }
        }
        return chosen;
    };
    u.enable_list = [&program](int list, bool enabled) {
        if (ListView* view = program.playlistview()(list)) view->setEnabled(enabled);
    };
    u.show_new_songs = [this](const std::vector<std::int32_t>& songs) {
        ListView* lists[] = {window_->list(list_number::songs), window_->list(list_number::song_search)};
        for (ListView* view : lists)
            if (view) view->setUpdatesEnabled(false);
        window_->model(list_number::song_search)->clear_rows();
        for (int list : {list_number::songs, list_number::song_search}) {
            ListView* view = window_->list(list);
            if (view) view->clear_selected();
            for (std::int32_t song : songs) {
                window_->add_song_list_item(list, song, 1);
                const int row = window_->model(list)->row_of(song);
                if (view && row >= 0) view->set_selected(row, true);
            }
        }
        for (ListView* view : lists)
            if (view) view->setUpdatesEnabled(true);
        restart_song_list_timer();  // the caption counts the new rows
    };
    u.reload_song_lists = [this] { window_->listacanzoniricarica(); };
    u.refresh_genre_combos = [this] { window_->aggiorna_cbgenere(); };
    u.refill_random_files = [&program] {
        program.ports().use<RandomFiles>("Rotation: casuali_display",
                                         [](RandomFiles& r) { r.load_random_files(); });
    };
    u.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    u.open_file = [](const std::string& local) { eseguiunoscritto(local, "", 1); };
    u.show_progress = [&program](const std::string& title, const std::string& text) {
        if (ProgressWindows* p = program.progress()) p->mostra_progresso(title, text, true);
    };
    u.progress_label = [&program](const std::string& text) {
        if (ProgressWindows* p = program.progress()) p->set_progress_label(text);
    };
    u.progress_value = [&program](int value, int maximum) {
        if (ProgressWindows* p = program.progress()) p->set_progress_value(value, maximum);
    };
    u.progress_cancelled = [&program] {
        ProgressWindows* p = program.progress();
        return p && p->progress_cancelled != 0;
    };
    u.hide_progress = [&program] {
        if (ProgressWindows* p = program.progress()) p->hide_progress();
    };
    u.ask_yes_no = [&program](const std::string& text, const std::string& title,
                              std::function<void(bool)> then) {
        program.ask_yes_no(text, title, std::move(then));
    };
    // The chosen properties come from the pre-listen window's property page.
    u.property_captions = [&program]() -> std::optional<std::vector<std::string>> {
        if (PropertyCopies* p = program.ports().find<PropertyCopies>()) return p->chosen_property_captions();
        return std::nullopt;
    };
    u.copy_properties = [&program](int list, std::int32_t key) {
        program.ports().use<PropertyCopies>("Pre-listen: copy_properties_to_song", [&](PropertyCopies& p) {
            if (list == list_number::random_files)
                p.copy_properties_to_random_file(key);
            else
                p.copy_properties_to_song(key);
        });
    };
    u.category_name = [&state](std::int32_t category) {
        if (category < 1 || category >= static_cast<std::int32_t>(state.random.random_table.size()))
            return std::string();
        return read_field(state.random.random_table[static_cast<std::size_t>(category)].entry_name);
    };
    importer_ = std::make_unique<SongImporter>(archive, state.config, std::move(w), std::move(u));
    archive.services().import_tag_values = [this](ImportTagValues& values) {
        return importer_ && importer_->tag_values(values);
    };

    QWidget* owner = program.main_window() ? program.main_window()->form() : nullptr;
    SongImportWindowServices iw;
    iw.songprocess = [this, &program](SongImportJob job) {
        // The stop request of the run to come is cleared before the worker first reads it.
        if (ProgressWindows* p = program.progress()) p->progress_cancelled = 0;
        return importer_->songprocess(std::move(job));
    };
    iw.running = [this] { return importer_->running(); };
    iw.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    // The folder chooser of both windows, answered by a second click on the asking control.
    auto choose_folder = [&program](std::intptr_t control, const std::string& start,
                                    const std::string& title) {
        if (FileChoosers* c = program.choosers()) {
            c->folder_start = start;
            c->folder_title = title;
            c->BrowseForFolderEx(control);
        }
    };
    iw.choose_folder = choose_folder;
    iw.choose_files = [&program](std::intptr_t control, const std::string& filter, const std::string& start,
                                 const std::string& title, std::uint32_t flags) {
        if (FileChoosers* c = program.choosers()) {
            c->mycdlg.filter = filter;
            c->mycdlg.init_dir = start;
            c->mycdlg.file_name.clear();
            c->mycdlg.dialog_title = title;
            c->mycdlg.flags = flags;
            c->SelectAndOpenFile(control);
        }
    };
    iw.count_genres = [&state] { CanzoneContaGeneri(state.archive); };
    import_window_ = std::make_unique<SongImportWindow>(state.config, state.archive, owner, std::move(iw));

    VideoSiteWindowServices vw;
    vw.add_command_button = [&program](CommandButton* b) { program.command_bars().add_button(b); };
    vw.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    vw.choose_folder = choose_folder;
    vw.missing_tool = [&program] { return program.outside_programs().missing_video_tool(); };
    vw.download =
        video_download_on_worker(state.program.thread_table, program.outside_programs(), program.texts());
    video_windows_ = std::make_unique<VideoSiteWindows>(state.config, owner, std::move(vw));

    SongAnnouncementServices a;
    a.random_file = [](const std::string& folder_and_pattern) {
        const std::string local = existing_local_path(path_folder(folder_and_pattern));
        const std::string pattern = path_file_name(folder_and_pattern);
        std::vector<std::string> found;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(local, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (wildcard_match(name, pattern)) found.push_back(path_folder(folder_and_pattern) + name);
        }
        if (found.empty()) return std::string();
        return found[QRandomGenerator::global()->bounded(static_cast<std::uint32_t>(found.size()))];
    };
    a.open_media = [&program](playout_element& element) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        return media && media->sound_header1(element, 19, true, nullptr) != 0;
    };
    announcements_ = std::make_unique<SongAnnouncementFiles>(state.archive, *state.config.studio_settings,
                                                             state.config.texts, std::move(a));

    program.ports().provide<VideoSiteImport>(*video_windows_);
    program.ports().provide<SongAnnouncements>(*announcements_);
}

CoverServices ProgramSongArchive::cover_services() {
    RemoteProgram& program = *program_;
    const studio_settings_block& studio = *program.state().config.studio_settings;
    CoverServices c =
        studio_cover_services(studio, {program.options().program_search_path, &program.texts()});
    // RemoteOggetto (e, 20): the element's 972 bytes after the code.
    c.request_cover = [&program](const playout_element& e) {
        program.ports().use<StudioSender>("Studio link: RemoteOggetto", [&](StudioSender& link) {
            link.send_to_studio(record_payload(CMD_COVER_REQUEST, &e, sizeof e));
        });
    };
    c.upload_list_add = [&program](const std::string& path, int kind) {
        program.ports().use<StudioUploads>("Studio link: upload_list_add",
                                           [&](StudioUploads& u) { u.upload_list_add(path, kind); });
    };
    return c;
}

std::string ProgramSongArchive::dammi_copertina(playout_element& element, bool local_only) {
    return vorna::dammi_copertina(element, local_only, &program_->state().archive, cover_services());
}

std::string ProgramSongArchive::dammi_copertinadatag(const playout_element& element) {
    return vorna::dammi_copertinadatag(element, program_->state().archive, cover_services());
}

bool ProgramSongArchive::estrai_copertina(const std::string& media_path, const std::string& picture_path) {
    return vorna::estrai_copertina(media_path, picture_path, cover_services());
}

void ProgramSongArchive::reload_song_archive() {
    if (importer_ && importer_->running()) {
        if (!archive_load_waits_)
            write_debug_log(
                "The song archive of the configuration package is loaded when the song import has ended");
        archive_load_waits_ = true;
        return;
    }
    archive_->load_song_archive();
}

void ProgramSongArchive::import_run_ended(int mode) {
    importer_->finesongthread(mode);
    if (!archive_load_waits_ || importer_->running()) return;
    archive_load_waits_ = false;
    const std::vector<KeptSong> kept = songs_to_keep(*archive_, importer_->last_result().new_songs);
    archive_->load_song_archive();
    std::vector<std::int32_t> put_back;
    const std::vector<std::int32_t> now = keep_songs(*archive_, kept, put_back);
    for (std::int32_t index : put_back) archive_->send_song_record(index);
    if (!put_back.empty())
        write_debug_log(std::to_string(put_back.size()) +
                        " new songs of the import kept in the archive of the configuration package");
    if (!now.empty() && importer_->services().show_new_songs) importer_->services().show_new_songs(now);
}

void ProgramSongArchive::stop_song_list_timer() {
    if (aggiornalistacanzoni_) aggiornalistacanzoni_->set_enabled(false);
}

void ProgramSongArchive::restart_song_list_timer() {
    if (aggiornalistacanzoni_) aggiornalistacanzoni_->restart();
}

void ProgramSongArchive::aggiornalistacanzoni_Timer() {
    stop_song_list_timer();
    if (window_) window_->aggiornalistacanzoni_Timer();
}

void ProgramSongArchive::read_stream_tags(std::intptr_t channel, std::intptr_t value) {
    const auto handle = static_cast<audio::Handle>(channel);
    StreamChannels* streams = program_->ports().find<StreamChannels>();
    const StreamMetadata metadata = streams ? streams->stream_metadata(handle) : StreamMetadata{};
    StreamTagActions actions;
    actions.show_title = [this](std::uint32_t ch, const std::string& title) {
        show_prelisten_stream_title(static_cast<std::intptr_t>(ch), title);
    };
    actions.schedule_title = [streams](std::uint32_t ch, double delay, const std::string& title) {
        return streams && streams->schedule_stream_title(ch, delay, title);
    };
    last_stream_tags_ =
        vorna::read_stream_tags(handle, static_cast<std::int32_t>(value), metadata,
                                program_->state().media.url_table.all(), program_->texts(), actions);
}

void ProgramSongArchive::show_prelisten_stream_title(std::intptr_t channel, const std::string& title) {
    if (channel == 0) return;
    StreamChannels* streams = program_->ports().find<StreamChannels>();
    if (!streams || static_cast<audio::Handle>(channel) != streams->prelisten_stream_channel()) return;
    if (PrelistenWindow* prelisten = program_->ports().find<PrelistenWindow>())
        prelisten->show_stream_title(title);
}

}  // namespace vorna
