// The playlists bound to the running program.
// The playlist headers come before the Qt headers: a record field is named like Qt's "slots" keyword.
#include "remote/app/playlists_subsystem.h"
#include "remote/media/speech_windows.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/context_menu_window.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/element_properties_ops.h"
#include "remote/playlists/event_element.h"
#include "remote/playlists/event_window.h"
#include "remote/playlists/insert_popups.h"
#include "remote/playlists/live_groups.h"
#include "remote/playlists/live_list_window.h"
#include "remote/playlists/playlist_editing.h"
#include "remote/playlists/playlist_editor_window.h"
#include "remote/playlists/playlist_files.h"
#include "remote/playlists/playlist_menu.h"
#include "remote/playlists/playlistview_window.h"
#include "remote/playlists/properties_description.h"
#include "remote/playlists/properties_window.h"
#include "remote/playlists/start_times.h"

#include <QWidget>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/main/main_window.h"
#include "remote/main/progress_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/window_messages.h"
#include "remote/rotation/song_rotation.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/message_window.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/styled_controls.h"
#include "remote/settings/text_variables.h"
#include "remote/songs/csv_exports.h"
#include "remote/songs/date_picker_window.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_covers.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/song_play_statistics.h"
#include "remote/songs/song_table_index.h"
#include "remote/songs/validity_rules.h"
#include "remote/songs/video_site_import.h"
#include "remote/studiolink/remote_search_windows.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

// Every list pre-listens through the pre-listen window.
void apri_preascolto(RemoteProgram& program, const playout_element& element, int autoplay) {
    program.ports().use<PrelistenWindow>("Pre-listen: apri_preascolto",
                                         [&](PrelistenWindow& w) { w.apri_preascolto(element, autoplay); });
}

// The %variables% of a text for a reference date-time, from the studio's weather table and the
// folder list; the jolly counters are only looked at (the lists' and readers' mode -1).
std::string expand_text(RemoteState& state, std::string_view text, double reference) {
    std::string t(text);
    const TextVariableContext context{state.config.weather_table.all(), state.config.folder_texts.all(), {}};
    return expand_placeholders(t, -1, reference, context);
}

// Runs f with the audio engine's element media; without the engine, logs what is missing.
template <class F>
void with_media(RemoteProgram& program, std::string_view what, F&& f) {
    program.ports().use<ElementMedia>(what, std::forward<F>(f));
}

}  // namespace

ProgramPlaylists::ProgramPlaylists() {
    shell_open_ = [](const std::string& path) { eseguiunoscritto(path, "", 1); };
    desktop_windows_ = [] { return desktop_windows(); };
}

ProgramPlaylists::~ProgramPlaylists() {
    if (program_) {
        PortRegistry& ports = program_->ports();
        if (lists_) ports.withdraw<ElementListDisplay>(*lists_);
        if (lists_) ports.withdraw<ElementCueEdits>(*lists_);
        if (lists_) ports.withdraw<ElementListSongs>(*lists_);
        if (lists_) ports.withdraw<SongElementRefresh>(*lists_);
        if (breaks_) ports.withdraw<BreakFiles>(*breaks_);
        if (views_) ports.withdraw<ListViewAdoption>(*views_);
        if (views_) ports.withdraw<ListRowSteps>(*views_);
        ports.withdraw<PlaylistEditor>(*this);
        ports.withdraw<LiveList>(*this);
        ports.withdraw<ListContextMenu>(*this);
    }
    // The windows and views leave the lists before the lists go.
    date_picker_.reset();
    event_window_.reset();
    live_window_.reset();
    editor_window_.reset();
    context_menu_.reset();
    properties_.reset();
    popup_windows_.reset();
    views_.reset();
}

PlaylistServices ProgramPlaylists::element_list_services() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    PlaylistServices s;
    // The playlist editor's day, hours, page and total label.
    StartTimeInputs inputs;
    inputs.find_break = [this](std::int32_t t) {
        return breaks_ ? breaks_->SequenzaTrovaDaOrario(t, false) : -1;
    };
    inputs.sequence_duration = [this](std::int32_t index, std::int32_t day) {
        return breaks_ ? breaks_->sequence_duration(index, day) : 0.0f;
    };
    install_start_times(
        s, PlaylistTables::of(state), [this]() -> PlaylistEditorFields* { return editing_.get(); },
        std::move(inputs));
    s.show_message = [](std::string_view title, std::string_view text, int kind) {
        show_message(title, text, kind);
    };
    s.expand_placeholders = [&state](std::string_view text) {
        return expand_text(state, text, app_clock().now());
    };
    // The audio engine's streams and media of the elements; without the engine an element holds no
    // stream.
    s.liberarisorseoggetto = [&program](playout_element& e) {
        if (ElementMedia* media = program.ports().find<ElementMedia>()) {
            media->liberarisorseoggetto(e);
        } else {
            e.stream = 0;
            e.mixer_channel = 0;
        }
    };
    s.sound_header1 = [&program](playout_element& e, int flags, int no_search) {
        with_media(program, "Audio engine: sound_header1", [&](ElementMedia& m) {
            m.sound_header1(e, static_cast<std::uint32_t>(flags), no_search != 0);
        });
    };
    s.descrivistream = [&program](const playout_element& e) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        return media ? media->descrivistream(e) : std::string();
    };
    s.stream_source_name = [&program](const playout_element& e) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        return media ? media->stream_source_name(e) : std::string();
    };
    s.channel_has_device = [&program](std::uint32_t handle) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        return media && media->channel_live(handle);
    };
    s.channel_in_mixer = [&program](std::uint32_t handle) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        return media && media->channel_in_mixer(handle);
    };
    s.free_stream = [&program](std::uint32_t handle) {
        if (ElementMedia* media = program.ports().find<ElementMedia>()) media->free_stream(handle);
    };
    // The event outputs 1..4: the engine's name of the output and the channels of its card.
    s.output_name = [&program](int output) {
        if (ElementMedia* media = program.ports().find<ElementMedia>())
            if (std::optional<std::string> name = media->output_name(output)) return *name;
        return "EXT" + std::to_string(output);
    };
    s.card_channels_text = [&state](int card) {
        if (card < 0 || card >= static_cast<int>(state.audio.vornacard.size())) return std::string();
        return card_channels_text(state.audio.vornacard[static_cast<std::size_t>(card)]);
    };
    s.song_language_name = [&state](int language) { return state.config.language_list.name(language); };
    s.playlist_filter = [this] {
        return editor_window_ ? editor_window_->playlist_filter() : std::optional<std::string>();
    };
    s.agenda_entry_text = [&state](int entry) {
        return agenda_entry_text(state.media.agenda_table.all(), entry, state.config.texts);
    };
    // The files of new elements of lists 1 and 2 go to the studio's upload list.
    s.upload_list_add = [&program](const std::string& path, int kind) {
        program.ports().use<StudioUploads>("Studio link: upload_list_add",
                                           [&](StudioUploads& u) { u.upload_list_add(path, kind); });
    };
    return s;
}

PlaylistFileServices ProgramPlaylists::list_file_services() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    PlaylistFileServices s;
    use_element_lists(s, *lists_);
    s.sound_header1 = [&program](playout_element& e, int options) {
        ElementMedia* media = program.ports().find<ElementMedia>();
        return media && media->sound_header1(e, static_cast<std::uint32_t>(options), false) != 0;
    };
    s.expand_placeholders = [&state](std::string_view text, double reference) {
        return expand_text(state, text, reference);
    };
    s.check_calendario = [&state](const validity_rule& rule, std::int32_t day) {
        return check_calendario(rule, day, state.archive.holiday_table.all());
    };
    s.validity_rule_text = [&state](const validity_rule& rule) {
        return validity_rule_text(rule, state.config.texts);
    };
    s.report_wrong_file_version = [](std::string_view path, float version) {
        report_wrong_file_version(path, version);
    };
    s.show_progress = [&program](std::string_view title, std::string_view text) {
        if (ProgressWindows* p = program.progress())
            p->mostra_progresso(std::string(title), std::string(text), true);
    };
    s.progress_label = [&program](std::string_view text) {
        if (ProgressWindows* p = program.progress()) p->set_progress_label(std::string(text));
    };
    s.progress_maximum = [&program](int maximum) {
        if (ProgressWindows* p = program.progress()) p->set_progress_value(0, maximum);
    };
    s.progress_value = [&program](int value) {
        if (ProgressWindows* p = program.progress()) p->set_progress_value(value, 0);
    };
    s.hide_progress = [&program] {
        if (ProgressWindows* p = program.progress()) p->hide_progress();
    };
    s.progress_cancelled = [&program] {
        ProgressWindows* p = program.progress();
        return p && p->progress_cancelled != 0;
    };
    s.genera_casuale = [&program](playout_element& e, int mode) {
        return program.command_bars().services().genera_casuale(e, mode);
    };
    s.aggiornastatcanzone = [&program](const playout_element& e, int mode) {
        if (SongPlayStatistics* songs = program.ports().find<SongPlayStatistics>())
            songs->aggiornastatcanzone(e, mode);
    };
    // A playlist read into the edit list shows its properties; a save refreshes the file lists.
    s.playlist_loaded = [this](int) {
        if (!editing_) return;
        editing_->visualizzaproprietaplaylist();
        if (editor_window_) editor_window_->show_values();
    };
    s.pltab_Click = [this] { pltab_Click(); };
    // A save writes the expected times it computes, and the edit list's total as its label shows it.
    s.calcola_oraprevista = [this, &state](int list) -> std::int32_t {
        lists_->services().calcola_oraprevista(list);
        if (list == 1 && editing_ && !editing_->values().total_tag.empty())
            return static_cast<std::int32_t>(vb_val(editing_->values().total_tag));
        const auto& places = list == 0 ? state.lists.player_list : state.lists.edit_list;
        return list_total_seconds(std::span<const playout_element>(places.all()).subspan(1, kListLastPlace));
    };
    // Saved list files are offered to the studio.
    s.offer_file = [&program](const std::string& file_name, int kind) {
        program.ports().use<StudioUploads>("Studio link: offer_file",
                                           [&](StudioUploads& u) { u.offer_file(file_name, kind); });
    };
    return s;
}

void ProgramPlaylists::attach(RemoteProgram& program) {
    program_ = &program;
    RemoteState& state = program.state();
    lists_ = std::make_unique<Playlists>(PlaylistTables::of(state), element_list_services());
    install_properties_description(*lists_);
    PlaylistFileServices file_services = list_file_services();
    // The break import uses the same services as the list files (without their own additions).
    breaks_ = std::make_unique<CommercialBreaks>(BreakFileTables::of(state),
                                                 static_cast<const ListFileServices&>(file_services));
    files_ = std::make_unique<PlaylistFiles>(PlaylistTables::of(state), *breaks_, std::move(file_services));

    PortRegistry& ports = program.ports();
    ports.provide<ProgramPlaylists>(*this);
    ports.provide<ElementListDisplay>(*lists_);
    ports.provide<ElementCueEdits>(*lists_);
    ports.provide<ElementListSongs>(*lists_);
    ports.provide<SongElementRefresh>(*lists_);
    ports.provide<BreakFiles>(*breaks_);
    ports.provide<PlaylistEditor>(*this);
    ports.provide<LiveList>(*this);
    ports.provide<ListContextMenu>(*this);
    program.list_commands().on(kOtherLists, [this](int list) { playlista_Timer(list); });
    // A playlist of the studio appears in the editor's file lists (the frame refreshes them next).
    program.received_files().on(2, [](const std::string& folder, const std::string& file_name) {
        write_debug_log("Playlist received: " + folder + file_name);
    });
    program.command_targets().set(CommandOwner::playlist_editor,
                                  [this](int number, int) { playlist_editor_command(number); });
    program.command_targets().set(CommandOwner::manual_playlists, [this](int number, int) {
        if (groups_) groups_->group_command(number);
    });
    program.messages().on(WM_APP_PLAYLIST_FILES_MENU,
                          [this](std::intptr_t list, std::intptr_t, const std::string&) {
                              if (editor_window_)
                                  editor_window_->elencoplaylist_tastodestro(static_cast<int>(list));
                          });
    program.messages().on(WM_APP_LIVE_LIST_CLEARED, [this](std::intptr_t, std::intptr_t, const std::string&) {
        clear_live_list_title();
    });

    make_menu_and_popups();
    make_editor();
    make_live_groups();

    PlaylistViewHooks hooks;
    hooks.apri_preascolto = [&program](const playout_element& element, int autoplay) {
        apri_preascolto(program, element, autoplay);
    };
    hooks.playlistmenu = [this](int code) { playlistmenu(code); };
    hooks.show_insert_popup = [this](int mode) { show_insert_popup(mode); };
    hooks.pulsanticasuali = [&program](int code) { program.command_targets().pulsanticasuali(code); };
    hooks.command_click = [&program](int button) {
        if (CommandButton* b = program.command_bars().button(button)) post_click(b->face());
    };
    hooks.fill_connection_panel = [&program](const std::string& name, const std::string& address,
                                             const std::string& port, const std::string& password) {
        if (MainWindow* w = program.main_window()) w->fill_connection_panel(name, address, port, password);
    };
    hooks.click_connect = [&program] {
        if (MainWindow* w = program.main_window()) w->click_connect();
    };
    hooks.stop_song_list_timer = [&program] {
        if (SongListRefresh* songs = program.ports().find<SongListRefresh>()) songs->stop_song_list_timer();
    };
    hooks.restart_song_list_timer = [&program] {
        if (SongListRefresh* songs = program.ports().find<SongListRefresh>())
            songs->restart_song_list_timer();
    };
    hooks.show_midstream_entry = [&program](int entry) {
        program.ports().use<PrelistenWindow>("Pre-listen: playlistview_ItemClick",
                                             [&](PrelistenWindow& w) { w.show_midstream_entry(entry); });
    };
    hooks.imgmidstream_KeyPress = [&program](int entry, int key) {
        program.ports().use<PrelistenWindow>("Pre-listen: imgmidstream_KeyPress", [&](PrelistenWindow& w) {
            w.imgmidstream_KeyPress(entry, key);
        });
    };
    hooks.cipher_key = program.options().password_key;
    views_ = std::make_unique<PlaylistViews>(*lists_, std::move(hooks));
    ports.provide<ListViewAdoption>(*views_);
    ports.provide<ListRowSteps>(*views_);

    ElementInsertServices& inserts = program.command_bars().services();
    inserts.oggetto_inserisci = [this](int list, int position, const playout_element& e) {
        lists_->oggetto_inserisci(list, position, e);
    };
    inserts.oggetto_sostituisci = [this](int list, int position, const playout_element& e) {
        lists_->oggetto_sostituisci(list, position, e);
    };
    inserts.eredita_proprieta = [](const element_properties& source, element_properties& target) {
        eredita_proprieta(source, target);
    };
    inserts.sequenza_trova_da_orario = [this](std::int32_t t) {
        return breaks_->SequenzaTrovaDaOrario(t, false);
    };
    inserts.sequence_duration = [this](std::int32_t index, std::int32_t day) {
        return breaks_->sequence_duration(index, day);
    };
}

void ProgramPlaylists::make_menu_and_popups() {
    RemoteProgram& program = *program_;
    PlaylistMenuServices m;
    m.apri_preascolto = [&program](const playout_element& element, int autoplay) {
        apri_preascolto(program, element, autoplay);
    };
    m.aggiorna_percorsi = [&program](const std::string& folder) {
        program.ports().use<FolderDirectory>("Configuration: aggiorna_percorsi",
                                             [&](FolderDirectory& f) { f.aggiorna_percorsi(folder); });
    };
    m.check_minilist = [this](const std::string& name) {
        return files_->check_minilist(name, 0, app_clock().now());
    };
    m.show_main_tab = [&program](int page) {
        if (MainWindow* w = program.main_window()) w->show_page(page);
    };
    m.aggiornalistacanzoni_Timer = [&program] {
        program.ports().use<SongListRefresh>("Song archive: aggiornalistacanzoni_Timer",
                                             [](SongListRefresh& s) { s.aggiornalistacanzoni_Timer(); });
    };
    m.open_properties_window = [this](const std::string& title, const playout_element& element) {
        if (!properties_) {
            MainWindow* w = program_->main_window();
            properties_ = std::make_unique<PropertiesWindow>(*lists_, w ? w->form() : nullptr);
        }
        properties_->open_properties_window(title, element);
        if (!colour_sample_styled_ && properties_->lbmostracolori()) {
            if (StyledControls* look = program_->ports().find<StyledControls>())
                look->add_styled_control(StyledControl::colour_sample, properties_->lbmostracolori());
            colour_sample_styled_ = true;
        }
    };
    m.start_playlist_transfer = [&program](int code, int list) {
        program.ports().use<StudioUploads>("Studio link: trasferisciplaylist_Timer", [&](StudioUploads& u) {
            if (ListView* view = program.playlistview()(list)) view->setEnabled(false);
            u.start_playlist_transfer(code);
        });
    };
    m.dimmievento = [this] { build_event_window(); };
    m.build_formspeech_window = [&program] {
        program.ports().use<SpeechWindows>("Speech: build_formspeech_window",
                                           [](SpeechWindows& w) { w.build_formspeech_window(); });
    };
    m.build_youtube_playlist_window = [&program] {
        program.ports().use<VideoSiteImport>("Song import: build_youtube_playlist_window",
                                             [](VideoSiteImport& v) { v.build_youtube_playlist_window(); });
    };
    menu_ = std::make_unique<PlaylistMenu>(*lists_, std::move(m));

    InsertPopupServices p;
    p.playlistmenu = [this](int code) { playlistmenu(code); };
    p.show_remote_search = [&program] {
        program.ports().use<RemoteSearchWindows>(
            "Studio link: show_remote_search_window",
            [](RemoteSearchWindows& w) { w.show_remote_search_window(); });
    };
    popups_ = std::make_unique<InsertPopups>(*lists_, std::move(p));
}

void ProgramPlaylists::use_choosers() {
    if (choosers_used_ || !program_->choosers()) return;
    use_file_choosers(popups_->services(), menu_->services(), *program_->choosers());
    choosers_used_ = true;
}

void ProgramPlaylists::show_insert_popup(int mode) {
    use_choosers();
    if (!popup_windows_) {
        MainWindow* w = program_->main_window();
        popup_windows_ = std::make_unique<InsertPopupWindows>(*popups_, w ? w->form() : nullptr);
    }
    popup_windows_->show_insert_popup(mode);
}

void ProgramPlaylists::playlistmenu(int code) {
    use_choosers();
    menu_->playlistmenu(code);
}

void ProgramPlaylists::show_context_menu_window(int list) {
    if (!context_menu_) {
        MainWindow* w = program_->main_window();
        context_menu_ = std::make_unique<ContextMenuWindow>(program_->texts(), w ? w->form() : nullptr);
    }
    context_menu_->show_context_menu_window(list);
}

ListView* ProgramPlaylists::create_element_list(int list, QWidget* parent) {
    if (!views_ || !parent) return nullptr;
    ListView* view = views_->create_element_list(list, parent);
    if (view) program_->playlistview().add(list, view);
    return view;
}

void ProgramPlaylists::make_editor() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    PlaylistEditorServices e;
    e.ask_yes_no = [&program](const std::string& text, const std::string& title,
                              std::function<void(bool)> then) {
        program.ask_yes_no(text, title, std::move(then));
    };
    e.ask_with_buttons = [this](const std::string& text, const std::string& buttons,
                                std::function<void(int)> then) {
        QWidget* owner = editor_window_ ? editor_window_->editascaletta() : nullptr;
        ask_with_buttons(*program_, text, buttons, owner, std::move(then));
    };
    e.popup_menu = [&program](const std::vector<std::string>& entries, std::function<void(int)> then) {
        program.popup_menu(entries, std::move(then));
    };
    e.question_open = [&program] { return program.question_dialog_open != 0; };
    e.show_message = [](std::string_view title, std::string_view text, int kind) {
        show_message(title, text, kind);
    };
    e.show_values = [this] {
        if (editor_window_) editor_window_->show_values();
    };
    e.focus_title = [this] {
        if (editor_window_) editor_window_->focus_title();
    };
    e.click_command = [this](int command) {
        if (editor_window_) editor_window_->click_command(command);
    };
    e.pltab_Click = [this] { pltab_Click(); };
    e.show_total = [this](const std::string& caption) {
        if (editor_window_) editor_window_->show_total(caption);
    };
    e.refresh_main_tab = [this] {
        if (editor_window_) editor_window_->show_values();
        MainWindow* w = program_->main_window();
        if (w && w->shown_page() == 2) w->maintab_Change();
    };
    e.CanzoneTrasformaGenere = [&program](int list, int place) {
        program.ports().use<SongRotation>("Rotation: CanzoneTrasformaGenere",
                                          [&](SongRotation& r) { r.CanzoneTrasformaGenere(list, place, 0); });
    };
    e.song_list_has_songs = [&program] {
        const SongTableIndex* songs = program.ports().find<SongTableIndex>();
        return songs && songs->last_used_song_index() > 0;
    };
    e.build_csv_export_window = [&program](int list) {
        program.ports().use<CsvExports>("Song archive: build_csv_export_window",
                                        [list](CsvExports& c) { c.build_csv_export_window(list); });
    };
    // The playlist's picture: the cover of a file element labelled with the playlist's title, looked
    // up here only (opening the editor asks nothing of the studio).
    e.dammi_copertina = [&program](const std::string& title) {
        std::string picture;
        if (title.empty()) return picture;
        program.ports().use<SongCovers>("Song archive: dammi_copertina", [&](SongCovers& c) {
            playout_element e{};
            e.kind = element_kind::media_file;
            write_field(e.label, title);
            picture = c.dammi_copertina(e, true);
        });
        return picture;
    };
    e.request_media_delete = [&program](const std::string& name, int kind) {
        program.ports().use<StudioUploads>("Studio link: request_media_delete",
                                           [&](StudioUploads& u) { u.request_media_delete(name, kind, -1); });
    };
    e.login = [&program] {
        EditorLogin login;
        if (const StudioConnection* c = program.ports().find<StudioConnection>()) {
            login.level = c->login_level();
            login.name = c->login_name();
        }
        return login;
    };
    e.choose_picture = [this](std::function<void(const std::string&)> then) {
        if (editor_window_) editor_window_->choose_picture(std::move(then));
    };
    editing_ = std::make_unique<PlaylistEditing>(PlaylistTables::of(state), state.archive, *lists_, *files_,
                                                 std::move(e));
}

void ProgramPlaylists::make_live_groups() {
    RemoteProgram& program = *program_;
    LiveGroupServices g;
    g.ask_with_buttons = [this](const std::string& text, const std::string& buttons,
                                std::function<void(int)> then) {
        QWidget* owner = live_window_ ? live_window_->frplaylistmanuali() : nullptr;
        ask_with_buttons(*program_, text, buttons, owner, std::move(then));
    };
    g.question_open = [&program] { return program.question_dialog_open != 0; };
    g.show_message = [](std::string_view title, std::string_view text, int kind) {
        show_message(title, text, kind);
    };
    g.group_name = [this] { return live_window_ ? live_window_->group_name() : std::string(); };
    g.set_group_name = [this](const std::string& name) {
        if (live_window_) live_window_->set_group_name(name);
    };
    g.selected_group = [this] { return live_window_ ? live_window_->selected_group() : std::string(); };
    g.aggiorna_elenco_gruppi = [this] { aggiorna_elenco_gruppi(); };
    g.focus_group_name = [this] {
        if (live_window_) live_window_->focus_group_name();
    };
    groups_ =
        std::make_unique<LiveGroups>(PlaylistTables::of(program.state()), *lists_, *files_, std::move(g));
}

void ProgramPlaylists::build_work_windows() {
    MainWindow* main = program_->main_window();
    RemoteProgram& program = *program_;
    PlaylistEditorWindowHooks e;
    e.add_button = [&program](CommandButton* b) { program.command_bars().add_button(b); };
    e.create_element_list = [this](int list, QWidget* parent) { return create_element_list(list, parent); };
    e.open_date_picker = [this](int label, std::int32_t day, std::function<void(int, std::int32_t)> then) {
        open_date_picker(label, day, std::move(then));
    };
    e.open_file = [this](const std::string& path) { shell_open_(path); };
    e.post_files_menu = [](int list) { post_message(WM_APP_PLAYLIST_FILES_MENU, list); };
    e.open_picture_chooser = [this](std::intptr_t handle) {
        use_choosers();
        FileChoosers* choosers = program_->choosers();
        if (!choosers) return;
        const LanguageTexts& t = program_->texts();
        choosers->mycdlg.filter = cut_and_trim(t.text(732)) + "|*.jpg;*.jpeg;*.png";
        choosers->mycdlg.init_dir.clear();
        choosers->mycdlg.file_name.clear();
        choosers->mycdlg.dialog_title = cut_and_trim(t.text(1056));
        choosers->mycdlg.flags =
            chooser_flag::explorer | chooser_flag::file_must_exist | chooser_flag::hide_read_only;
        choosers->SelectAndOpenFile(handle);
    };
    editor_window_ = std::make_unique<PlaylistEditorWindow>(*editing_, *lists_,
                                                            main ? main->page(2) : nullptr, std::move(e));
    editor_window_->build_playlist_editor_window();

    LiveListWindowHooks l;
    l.add_button = [&program](CommandButton* b) { program.command_bars().add_button(b); };
    l.create_element_list = [this](int list, QWidget* parent) { return create_element_list(list, parent); };
    live_window_ =
        std::make_unique<LiveListWindow>(program.texts(), main ? main->page(5) : nullptr, std::move(l));
    live_window_->build_manual_playlists_window();
}

void ProgramPlaylists::open_date_picker(int label, std::int32_t day,
                                        std::function<void(int, std::int32_t)> then) {
    if (!date_picker_) {
        MainWindow* w = program_->main_window();
        date_picker_ = std::make_unique<DatePicker>(w ? w->form() : nullptr, program_->texts());
    }
    date_picker_->build_salvadata_window(label, day, std::move(then));
}

void ProgramPlaylists::build_event_window() {
    if (!event_window_) {
        RemoteProgram& program = *program_;
        EventWindowHooks h;
        h.add_button = [&program](CommandButton* b) { program.command_bars().add_button(b); };
        h.output_name = [this](int output) { return lists_->services().output_name(output); };
        h.select_and_open_file = [this](const CommonDialog& dialog, std::intptr_t handle) {
            use_choosers();
            if (FileChoosers* choosers = program_->choosers()) {
                choosers->mycdlg = dialog;
                choosers->SelectAndOpenFile(handle);
            }
        };
        h.aggiorna_percorsi = [&program](const std::string& folder) {
            program.ports().use<FolderDirectory>("Configuration: aggiorna_percorsi",
                                                 [&](FolderDirectory& f) { f.aggiorna_percorsi(folder); });
        };
        h.upload_list_add = [this](const std::string& path, int kind) {
            lists_->services().upload_list_add(path, kind);
        };
        h.show_message = [](std::string_view title, std::string_view text, int kind) {
            show_message(title, text, kind);
        };
        h.desktop_windows = [this] { return desktop_windows_(); };
        MainWindow* w = program.main_window();
        event_window_ = std::make_unique<EventWindow>(PlaylistTables::of(program.state()),
                                                      w ? w->form() : nullptr, std::move(h));
    }
    event_window_->build_event_window();
}

void ProgramPlaylists::startup(StartupStep step) {
    switch (step) {
        case StartupStep::work_windows:
            build_work_windows();
            break;
        case StartupStep::shown:
            playlist_editor_command(59);
            lists_->display_playlist(1);
            break;
        default:
            break;
    }
}

void ProgramPlaylists::playlist_editor_command(int command) {
    guarded("playlist_editor_command", [&] {
        if (command == 140 || command == 141) {
            if (editor_window_) editor_window_->filter_command(command);
            return;
        }
        if (editor_window_) editor_window_->take_selection();
        editing_->command(command);
    });
}

void ProgramPlaylists::pltab_Change() {
    if (editor_window_) editor_window_->pltab_Change();
}

void ProgramPlaylists::pltab_Click() {
    if (editor_window_) editor_window_->pltab_Click();
}

bool ProgramPlaylists::playlist_generator_running() {
    return editing_ && editing_->values().generator_running;
}

void ProgramPlaylists::clear_file_lists() {
    if (editor_window_) editor_window_->clear_file_lists();
}

std::string ProgramPlaylists::live_list_title() {
    return live_window_ ? live_window_->group_name() : std::string();
}

void ProgramPlaylists::clear_live_list_title() {
    if (live_window_) live_window_->set_group_name("");
}

void ProgramPlaylists::ask_save_live_list(const std::string& title) {
    if (groups_) groups_->chiedisalvarelistadalvivo(title);
}

void ProgramPlaylists::aggiorna_elenco_gruppi() {
    if (live_window_) live_window_->aggiorna_elenco_gruppi();
}

void ProgramPlaylists::group_deleted(const std::string& path, int answer) {
    if (groups_) groups_->group_deleted(path, answer);
}

void ProgramPlaylists::playlista_Timer(int list) {
    if (views_) views_->playlista_Timer(list);
}

std::optional<int> ProgramPlaylists::load_edit_list(const std::string& folder, const std::string& file_name) {
    if (!editing_) return std::nullopt;
    const std::optional<int> placed =
        editing_->load_file(folder.empty() ? std::string() : local_path(folder), file_name);
    if (placed && editor_window_) editor_window_->show_values();
    return placed;
}

}  // namespace vorna
