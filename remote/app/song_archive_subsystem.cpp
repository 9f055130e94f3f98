// The song archive bound to the running program.
#include "remote/app/song_archive_subsystem.h"

#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/list_view.h"
#include "platform/hub/message_hub.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/element_media.h"
#include "remote/audio/stream_channels.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/playlists/element_list_songs.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/prelisten/property_copies.h"
#include "remote/prelisten/song_tag_copy.h"
#include "remote/records/command_codes.h"
#include "remote/records/list_numbers.h"
#include "remote/rotation/random_files.h"
#include "remote/songs/covers.h"
#include "remote/songs/csv_export_window.h"
#include "remote/songs/kept_songs.h"
#include "remote/songs/song_announcements.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_import_window.h"
#include "remote/songs/song_importer.h"
#include "remote/songs/songlist_window.h"
#include "remote/songs/video_site_window.h"
#include "remote/studiolink/studio_commands.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_frame.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

// ---- the relays ------------------------------------------------------------------------------------

void LinkedStudioSender::send_to_studio(std::string payload) {
    // The link's sockets belong to the user-interface thread; a record sent from a worker waits there.
    run_on_ui_thread([&] {
        // The lambda captures the payload by reference and moves it out, which is valid because
        // the call does not return before the lambda has run. While no link is bound the record is
        // dropped without an error.
        if (link_) link_->send_to_studio(std::move(payload));
    });
}

// Builds a temporary element from the folder and file name and lets the audio engine open it; a
// nonzero result counts as opened. The tag is filled through the pointer passed along. Before wire
// has bound the media port the answer is false, the same as for a file that does not open.
bool EngineSongMedia::open_song_file(const std::string& folder, const std::string& file_name,
                                     std::uint32_t flags, tag_trailer& tag) {
    if (!media_) return false;
    playout_element element{};
    element.kind = element_kind::media_file;
    write_field(element.second_text, folder);
    write_field(element.file_name, file_name);
    // The folder is known: a file of the same name elsewhere in the folder list is not this song.
    constexpr bool kNoSearch = true;
    return media_->sound_header1(element, flags, kNoSearch, &tag) != 0;
}

// Unlike open_song_file, this hands over the caller's own element rather than a temporary one, so
// whatever the engine writes into it stays with the caller. No tag is asked for, hence the null
// pointer, and the search for the file elsewhere is switched off here too.
bool EngineSongMedia::media_opens(playout_element& element) {
    return media_ && media_->sound_header1(element, 19, true, nullptr) != 0;
}

void PrelistenTagRules::assegnatagacanzone(const tag_trailer& tag, song_record& song) const {
    // The namespace qualifier is needed: without it the name would resolve to this member and the
    // call would recurse instead of reaching the free function.
    vorna::assegnatagacanzone(tag, song);
}

void LinkCoverStudio::request_cover(const playout_element& element) {
    // RemoteOggetto (e, 20): the element's 972 bytes after the code.
    if (sender_) sender_->send_to_studio(record_payload(CMD_COVER_REQUEST, &element, sizeof element));
}

void LinkCoverStudio::upload_list_add(const std::string& stored_path, int kind) {
    if (uploads_) uploads_->upload_list_add(stored_path, kind);
}

// ---- the part ----------------------------------------------------------------------------------------

ProgramSongArchive::ProgramSongArchive() = default;

ProgramSongArchive::~ProgramSongArchive() {
    // The timer goes first, so that no tick can reach the window while the parts below are taken
    // down.
    aggiornalistacanzoni_.reset();
    if (importer_) importer_->request_stop();
    // Without attach nothing was provided and there is no registry to withdraw from. Each port is
    // withdrawn while its object still exists, since the registry holds references to these
    // objects and not the objects themselves.
    if (program_) {
        PortRegistry& ports = program_->ports();
        if (video_windows_) ports.withdraw<VideoSiteImport>(*video_windows_);
        if (announcements_) ports.withdraw<SongAnnouncements>(*announcements_);
        if (covers_) ports.withdraw<SongCovers>(*covers_);
        if (csv_) ports.withdraw<CsvExports>(*csv_);
        if (archive_) {
            ports.withdraw<SongArchiveFiles>(*archive_);
            ports.withdraw<SongRecordEdits>(*archive_);
            ports.withdraw<HitListCount>(*archive_);
            ports.withdraw<SongTableIndex>(*archive_);
            ports.withdraw<SongPlayStatistics>(*archive_);
        }
    }
    video_windows_.reset();
    import_window_.reset();
    // The archive holds a plain pointer to the list window, set in wire. It is cleared before
    // window_ is destroyed, otherwise a later change of a song would be reported to a window that
    // is gone.
    if (archive_) archive_->set_song_list(nullptr);
    csv_.reset();
    window_.reset();
}

// Makes the objects that other parts may look up and provides them, so that they can be found when
// the parts are wired. What needs other parts' ports, namely the song list window, the importer
// and its window, waits for wire.
void ProgramSongArchive::attach(RemoteProgram& program) {
    program_ = &program;
    RemoteState& state = program.state();
    frame_ = std::make_unique<FramePorts>(program);

    // The relays studio_, media_ and tag_rules_ go in by address, the first two still unbound. The
    // archive can thus be made before the link and the audio engine are known; wire binds the
    // relays later and the archive's pointers stay as they are.
    SongArchivePorts ports;
    ports.messages = &messages_;
    ports.list_refresh = this;
    ports.studio = &studio_;
    ports.media = &media_;
    ports.tag_rules = &tag_rules_;
    archive_ = std::make_unique<SongArchive>(state.archive, state.config, ports);
    const studio_settings_block& studio = *state.config.studio_settings;
    covers_ = std::make_unique<CoverPictures>(
        studio, PictureTools{program.options().program_search_path, &program.texts()}, &state.archive,
        &cover_link_);
    // Has to run before the registrations below, which dereference csv_, video_windows_ and
    // announcements_.
    make_windows(program);

    PortRegistry& registry = program.ports();
    registry.provide<SongArchiveFiles>(*archive_);
    registry.provide<SongRecordEdits>(*archive_);
    registry.provide<HitListCount>(*archive_);
    registry.provide<SongTableIndex>(*archive_);
    registry.provide<SongPlayStatistics>(*archive_);
    registry.provide<SongArchiveReload>(*this);
    registry.provide<SongListRefresh>(*this);
    registry.provide<SongListColumns>(*this);
    registry.provide<SongListActions>(*this);
    registry.provide<SongCovers>(*covers_);
    registry.provide<CsvExports>(*csv_);
    registry.provide<VideoSiteImport>(*video_windows_);
    registry.provide<SongAnnouncements>(*announcements_);
    register_commands(program);
}

// The windows that provide ports (the CSV export, the video-site windows) and the announcement files.
void ProgramSongArchive::make_windows(RemoteProgram& program) {
    RemoteState& state = program.state();
    CsvExportStyle style;
    style.playlist_name = state.lists.playlist_headers[1].playlist_name;
    csv_ = std::make_unique<CsvExportWindow>(state.config, frame_->list_views, messages_, frame_->desktop, &frame_->progress,
                                             nullptr, style, nullptr);
    // Made before the video-site windows, which take a pointer to it; the importer made in wire
    // uses the same object.
    downloads_ = std::make_unique<VideoDownloadTool>(state.program.thread_table, program.outside_programs(),
                                                     program.texts());
    // The main window may not exist yet at this point; the video-site windows then get a null
    // owner.
    QWidget* owner = program.main_window() ? program.main_window()->form() : nullptr;
    video_windows_ = std::make_unique<VideoSiteWindows>(state.config, owner, program.command_bars(),
                                                        messages_, &frame_->choosers, downloads_.get());
    announcements_ = std::make_unique<SongAnnouncementFiles>(state.archive, *state.config.studio_settings,
                                                             state.config.texts, media_);
}

// The window's buttons, the right-click commands of its lists, the song menu and the messages.
void ProgramSongArchive::register_commands(RemoteProgram& program) {
    // The handlers read window_ when a command arrives, not when they are registered, because the
    // window is made only in wire. They do not test it, so no command may be dispatched before
    // wire has finished.
    program.command_targets().set(CommandOwner::song_archive,
                                  [this](int number, int) { window_->pulsantiarchiviocanzoni(number); });
    // The list number is captured by value: each handler needs its own copy, as the loop variable
    // is gone by the time a command comes. The menu codes below are captured in the same way.
    for (int list : {list_number::songs, list_number::song_search})
        program.list_commands().on(
            list, [this, list](int command) { window_->listadellecanzoni_Timer(list, command); });
    for (int code = 200; code <= 213; ++code)
        program.menu_commands().on(code, [this, code] { window_->songlist_MenuEvent(code); });
    for (int code : {501, 601, 602})
        program.menu_commands().on(code, [this, code] { window_->songlist_MenuEvent(code); });
    // Code 214 follows directly on the song menu's range but belongs to the video-site windows,
    // which is why the loop above ends at 213.
    program.menu_commands().on(214, [this] { video_windows_->build_youtube_download_window(); });
    program.messages().on(WM_APP_SONG_THREAD_DONE,
                          [this](std::intptr_t mode, std::intptr_t, const std::string&) {
                              import_run_ended(static_cast<int>(mode));
                          });
    // The export window belongs to this part, so the command that exports the random-files list is
    // handled here as well, with that list's number passed in.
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

// Names the same ten ports that wire looks up. A port added to the lookup there belongs here too,
// or its absence would go unreported and wire would merely return early.
void ProgramSongArchive::require(PortNeeds& needs) const {
    constexpr std::string_view who = "The song archive";
    needs.need<StudioSender>(who);
    needs.need<StudioUploads>(who);
    needs.need<StudioConnection>(who);
    needs.need<StudioCommands>(who);
    needs.need<ElementMedia>(who);
    needs.need<StreamChannels>(who);
    needs.need<PrelistenWindow>(who);
    needs.need<PropertyCopies>(who);
    needs.need<RandomFiles>(who);
    needs.need<ElementListSongs>(who);
}

// Second half of the set-up: finds the other parts' ports, binds the relays handed out in attach,
// then makes the window, then the importer that refers to it, and last hooks the archive to the
// studio's commands.
void ProgramSongArchive::wire(RemoteProgram& program) {
    PortRegistry& ports = program.ports();
    StudioSender* sender = ports.find<StudioSender>();
    uploads_ = ports.find<StudioUploads>();
    connection_ = ports.find<StudioConnection>();
    streams_ = ports.find<StreamChannels>();
    prelisten_ = ports.find<PrelistenWindow>();
    // Binds the registry and not the port found in it: FoundPropertyCopies looks the port up at
    // each call. The find in the condition below therefore tests only that one is present.
    properties_.bind(ports);
    random_files_ = ports.find<RandomFiles>();
    element_lists_ = ports.find<ElementListSongs>();
    StudioCommands* link = ports.find<StudioCommands>();
    ElementMedia* media = ports.find<ElementMedia>();
    // The start-up ends the program when one of them is missing (require).
    if (!sender || !uploads_ || !connection_ || !streams_ || !prelisten_ || !ports.find<PropertyCopies>() || !random_files_ ||
        !element_lists_ || !link || !media)
        return;
    studio_.bind(*sender);
    media_.bind(*media);
    cover_link_.bind(*sender, *uploads_);

    RemoteState& state = program.state();
    SongListTargets targets;
    // These three are pointers into the program's list state, so the window works with the current
    // list, insert place and replace mode as they are at the moment of use, not as they were at
    // wiring.
    targets.current_list = &state.lists.current_list;
    targets.insert_position = &state.lists.insert_position;
    targets.replace_mode = &state.lists.replace_mode;
    targets.edit_list = state.lists.edit_list.all();
    targets.live_list = state.lists.live_list.all();
    targets.player_list = state.lists.player_list.all();
    SongListPorts w;
    w.bars = &program.command_bars();
    w.messages = &messages_;
    w.questions = &frame_->questions;
    w.progress = &frame_->progress;
    w.studio = connection_;
    w.uploads = uploads_;
    // One archive object serves two roles here: it takes the record edits and also gives the hit
    // list count.
    w.edits = archive_.get();
    w.hit_list = archive_.get();
    w.refresh = this;
    w.element_lists = element_lists_;
    w.pages = &frame_->pages;
    w.list_views = &frame_->list_views;
    w.prelisten = prelisten_;
    w.csv = csv_.get();
    w.imports = this;
    window_ = std::make_unique<SongListWindow>(state.archive, state.config, targets, &program.iml(), w);
    // The archive window's rows follow every change of a song.
    archive_->set_song_list(window_.get());
    // Must follow the making of window_, because the importer takes references to it for both its
    // lists and its rows.
    make_import(program);

    // The studio's song commands: the bytes after the code go to the archive.
    SongArchive& a = *archive_;
    // Capturing the local reference a is sound after wire returns: the capture refers to the
    // archive itself, not to the local name. The archive must stay alive for as long as the link
    // can call these handlers.
    link->set_command(CMD_SONG_RECORD, [&a](const LinkCommand& c) { a.handle_song_record(c.parameters); });
    link->set_command(CMD_ARTIST_DISTANCE,
                      [&a](const LinkCommand& c) { a.handle_artist_distance(c.parameters); });
    link->set_command(CMD_SONG_PLAYED, [&a](const LinkCommand& c) {
        // A command without any bytes after its code is ignored here; the other song commands pass
        // even empty parameters on to the archive.
        if (!c.parameters.empty()) a.handle_song_played(c.parameters);
    });
    link->set_command(CMD_SONG_ANNOUNCEMENT_FLAG,
                      [&a](const LinkCommand& c) { a.handle_song_announcement_flag(c.parameters); });
    link->on_song_announcements_ready(
        [&a](std::string_view parameters) { a.handle_file_available(parameters); });
}

// The song import and its window.
void ProgramSongArchive::make_import(RemoteProgram& program) {
    RemoteState& state = program.state();
    // The importer gets this part as its handover: the worker reports its progress, asks for a
    // stop and offers new songs through the members further down, which bring each call to the
    // user-interface thread.
    importer_ =
        std::make_unique<SongImporter>(*archive_, state.config,
                                       SongImporterPorts{.threads = state.program.thread_table,
                                                         .handover = *this,
                                                         .downloads = *downloads_,
                                                         .lists = *window_,
                                                         .rows = *window_,
                                                         .random_files = *random_files_,
                                                         .messages = messages_,
                                                         .opener = frame_->desktop,
                                                         .progress = frame_->progress,
                                                         .questions = frame_->questions,
                                                         .properties = properties_,
                                                         .categories = state.random.random_table.all()});
    QWidget* owner = program.main_window() ? program.main_window()->form() : nullptr;
    import_window_ = std::make_unique<SongImportWindow>(state.config, state.archive, owner, *importer_,
                                                        messages_, frame_->choosers);
}

void ProgramSongArchive::startup(StartupStep step) {
    switch (step) {
        case StartupStep::work_windows:
            // Only a builder is stored, so the song list is built when its page is needed and not
            // at start-up. Without a main window or its page 1 no builder is set.
            if (MainWindow* main = program_->main_window(); main && main->page(1))
                main->set_page_builder(1, [this] { build_song_list_window(); });
            break;
        case StartupStep::timers:
            // Until this step the timer does not exist, which is why stop_song_list_timer and
            // restart_song_list_timer test for null; a restart asked for earlier has no effect.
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

void ProgramSongArchive::build_song_list_window() {
    window_->build_songlist_window(program_->main_window()->page(1));
    // The list views exist only once the window has been built, so they are handed to the program
    // after that call and before the rows are loaded.
    for (int list : {list_number::songs, list_number::song_search})
        program_->adopt_list_view(list, window_->list(list));
    // What the archive holds already: its songs, their genres, the lists' columns and look.
    window_->aggiorna_cbgenere();
    window_->listacanzoniricarica();
    program_->work_window_built();
}

// Builds page 1 on demand when the song list does not exist yet; build_page runs the builder
// stored in startup. The result is null before wire, and without a main window the returned window
// can still be unbuilt.
SongListWindow* ProgramSongArchive::window() {
    if (window_ && !window_->songlist() && program_)
        if (MainWindow* main = program_->main_window()) main->build_page(1);
    return window_.get();
}

void ProgramSongArchive::end(EndStep step) {
    // A running import stops after its current file; the thread table waits for it.
    if (step == EndStep::threads && importer_) importer_->request_stop();
    if (step == EndStep::placements && window_) window_->save_column_widths();
}

void ProgramSongArchive::impostacolonnecanzoni() { window_->impostacolonnecanzoni(); }

void ProgramSongArchive::aggiorna_cbgenere() {
    if (window_) window_->aggiorna_cbgenere();
}

void ProgramSongArchive::apply_copy_list() {
    if (window_) window_->songlist_MenuEvent(600);
}

// Code 200 opens the import window, where the user sets up the run. Any other code starts a run at
// once, with the code as its mode and the rest of the job left at its defaults.
void ProgramSongArchive::song_import(int code) {
    if (code == 200) {
        import_window_->build_song_import_window();
        return;
    }
    SongImportJob job;
    job.mode = code;
    importer_->songprocess(std::move(job));
}

// ---- the import's worker ------------------------------------------------------------------------------

void ProgramSongArchive::progress_text(const std::string& title, const std::string& text) {
    // Posted and not called directly, so the worker goes on without waiting for the window. A
    // message carries a single string, so title and text are packed into one.
    post_message(WM_APP_PROGRESS_TEXT, 0, 0, text_pair(title, text));
}

void ProgramSongArchive::progress_label(const std::string& text) {
    post_message(WM_APP_PROGRESS_LABEL, 0, 0, text);
}

void ProgramSongArchive::progress_value(int value, int maximum) {
    post_message(WM_APP_PROGRESS_VALUE, value, maximum);
}

bool ProgramSongArchive::stop_requested() {
    bool stop = false;
    // Here the worker must wait, unlike for the posted progress messages: the answer is written
    // into a local variable and returned, so the lambda has to have run before this call comes
    // back.
    run_on_ui_thread([&] { stop = frame_->progress.stop_requested(); });
    return stop;
}

void ProgramSongArchive::offer_new_song(std::int32_t song, const std::string& stored_copy) {
    // Both calls share one turn of the user-interface thread, so nothing else on that thread comes
    // between listing the file for upload and sending the song's record.
    run_on_ui_thread([&] {
        uploads_->upload_list_add(stored_copy, 3);
        archive_->send_song_record(song);
    });
}

void ProgramSongArchive::reset_song_filters() {
    run_on_ui_thread([this] { window_->reset_search(); });
}

// ---- the archive's load and the list timer ----------------------------------------------------------

void ProgramSongArchive::reload_song_archive() {
    // A load during an import would replace the archive under the running worker, so it is only
    // noted. Three requests during one run give one log line and, once import_run_ended comes, one
    // load.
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
    // Checked after the importer has closed its run. If an import is still running now, the flag
    // stays set and the load waits for that one's end.
    if (!archive_load_waits_ || importer_->running()) return;
    archive_load_waits_ = false;
    // Taken before the load, while the indices in the import's result still refer to the archive
    // they were made for.
    const std::vector<KeptSong> kept = songs_to_keep(*archive_, importer_->last_result().new_songs);
    archive_->load_song_archive();
    std::vector<std::int32_t> put_back;
    // Gives the songs' indices in the newly loaded archive and fills put_back with those that had
    // to be added to it again; just these are sent to the studio, and the list of new songs uses
    // the new indices.
    const std::vector<std::int32_t> now = keep_songs(*archive_, kept, put_back);
    for (std::int32_t index : put_back) archive_->send_song_record(index);
    if (!put_back.empty())
        write_debug_log(std::to_string(put_back.size()) +
                        " new songs of the import kept in the archive of the configuration package");
    if (!now.empty()) importer_->show_new_songs(now);
}

void ProgramSongArchive::stop_song_list_timer() {
    if (aggiornalistacanzoni_) aggiornalistacanzoni_->set_enabled(false);
}

void ProgramSongArchive::restart_song_list_timer() {
    if (aggiornalistacanzoni_) aggiornalistacanzoni_->restart();
}

void ProgramSongArchive::aggiornalistacanzoni_Timer() {
    // Stopped first, so one start gives one refresh. If the refresh itself restarts the timer,
    // that restart stays in force, as nothing stops it afterwards.
    stop_song_list_timer();
    if (window_) window_->aggiornalistacanzoni_Timer();
}

// ---- stream titles ----------------------------------------------------------------------------------

void ProgramSongArchive::read_stream_tags(std::intptr_t channel, std::intptr_t value) {
    const auto handle = static_cast<audio::Handle>(channel);
    // Without the audio engine's stream port the metadata is empty, and schedule_title below
    // answers false, so the tag reader learns that no delayed title was taken on.
    const StreamMetadata metadata = streams_ ? streams_->stream_metadata(handle) : StreamMetadata{};
    StreamTagActions actions;
    actions.show_title = [this](std::uint32_t ch, const std::string& title) {
        show_prelisten_stream_title(static_cast<std::intptr_t>(ch), title);
    };
    actions.schedule_title = [this](std::uint32_t ch, double delay, const std::string& title) {
        return streams_ && streams_->schedule_stream_title(ch, delay, title);
    };
    last_stream_tags_ =
        vorna::read_stream_tags(handle, static_cast<std::int32_t>(value), metadata,
                                program_->state().media.url_table.all(), program_->texts(), actions);
}

void ProgramSongArchive::show_prelisten_stream_title(std::intptr_t channel, const std::string& title) {
    // Channel 0 is turned away before the comparison, so that it cannot match a pre-listen channel
    // that is itself 0. Titles of streams other than the pre-listen one are dropped.
    if (channel == 0 || !streams_ || !program_) return;
    if (static_cast<audio::Handle>(channel) != streams_->prelisten_stream_channel()) return;
    // Looked up now: the window shown may be a part wired after this one.
    if (PrelistenWindow* shown = program_->ports().find<PrelistenWindow>()) shown->show_stream_title(title);
}

// Looks the port up anew at each call, so a provider registered or withdrawn after wiring is
// respected. With none present the captions come back empty and the copy calls do nothing.
PropertyCopies* FoundPropertyCopies::found() const {
    return ports_ ? ports_->find<PropertyCopies>() : nullptr;
}

std::vector<std::string> FoundPropertyCopies::chosen_property_captions() {
    PropertyCopies* p = found();
    return p ? p->chosen_property_captions() : std::vector<std::string>{};
}

void FoundPropertyCopies::copy_properties_to_song(std::int32_t song) {
    if (PropertyCopies* p = found()) p->copy_properties_to_song(song);
}

void FoundPropertyCopies::copy_properties_to_random_file(std::int32_t category) {
    if (PropertyCopies* p = found()) p->copy_properties_to_random_file(category);
}

}  // namespace vorna
