// The playlists bound to the running program.
// The playlist headers come before the Qt headers: a record field is named like Qt's "slots" keyword.
#include "remote/app/playlists_subsystem.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/context_menu_window.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/element_properties_ops.h"
#include "remote/playlists/insert_popups.h"
#include "remote/playlists/playlist_files.h"
#include "remote/playlists/playlist_menu.h"
#include "remote/playlists/playlistview_window.h"
#include "remote/playlists/properties_description.h"
#include "remote/playlists/properties_window.h"
#include "remote/playlists/start_times.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/audio/element_media.h"
#include "remote/main/main_window.h"
#include "remote/main/progress_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/message_window.h"
#include "remote/settings/styled_controls.h"
#include "remote/settings/text_variables.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/validity_rules.h"
#include "remote/studiolink/remote_search_windows.h"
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

ProgramPlaylists::ProgramPlaylists() = default;

ProgramPlaylists::~ProgramPlaylists() {
    if (program_) {
        PortRegistry& ports = program_->ports();
        if (lists_) ports.withdraw<ElementListDisplay>(*lists_);
        if (breaks_) ports.withdraw<BreakFiles>(*breaks_);
        if (views_) ports.withdraw<ListViewAdoption>(*views_);
        ports.withdraw<PlaylistEditor>(*this);
        ports.withdraw<ListContextMenu>(*this);
    }
    // The windows and views leave the lists before the lists go.
    context_menu_.reset();
    properties_.reset();
    popup_windows_.reset();
    views_.reset();
}

PlaylistServices ProgramPlaylists::element_list_services() {
    RemoteProgram& program = *program_;
    RemoteState& state = program.state();
    PlaylistServices s;
    // Until the editor window exists its fields are kept in memory by the start times themselves.
    StartTimeInputs inputs;
    inputs.find_break = [this](std::int32_t t) {
        return breaks_ ? breaks_->SequenzaTrovaDaOrario(t, false) : -1;
    };
    inputs.sequence_duration = [this](std::int32_t index, std::int32_t day) {
        return breaks_ ? breaks_->sequence_duration(index, day) : 0.0f;
    };
    install_start_times(s, PlaylistTables::of(state), {}, std::move(inputs));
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
    s.playlist_filter = [this] { return playlist_filter(); };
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
        if (ProgramSongArchive* songs = program.ports().find<ProgramSongArchive>(); songs && songs->archive())
            songs->archive()->aggiornastatcanzone(e, mode);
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
    ports.provide<BreakFiles>(*breaks_);
    ports.provide<PlaylistEditor>(*this);
    ports.provide<ListContextMenu>(*this);
    program.list_commands().on(kOtherLists, [this](int list) { playlista_Timer(list); });
    program.received_files().on(2, [this](const std::string& folder, const std::string& file_name) {
        playlist_file_received(folder, file_name);
    });
    program.command_targets().set(CommandOwner::playlist_editor,
                                  [this](int number, int) { playlist_editor_command(number); });

    make_menu_and_popups();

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
    hooks.cipher_key = program.options().password_key;
    views_ = std::make_unique<PlaylistViews>(*lists_, std::move(hooks));
    ports.provide<ListViewAdoption>(*views_);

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

ListView* ProgramPlaylists::show_list_on_page(int list, QWidget* page, const char* window_name) {
    if (!page || !views_) return nullptr;
    // The window that stands in for the page's own window keeps its caption text in its tag.
    auto* window = make_control<QWidget>(page, window_name);
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    page_layout->addWidget(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(4, 4, 4, 4);
    ListView* view = views_->create_element_list(list, window);
    layout->addWidget(view);
    program_->playlistview().add(list, view);
    return view;
}

void ProgramPlaylists::startup(StartupStep step) {
    MainWindow* main = program_->main_window();
    switch (step) {
        case StartupStep::work_windows:
            // Page 2: the edit list under the editor's search frame; page 5: the live list.
            if (ListView* view = show_list_on_page(1, main ? main->page(2) : nullptr, "editascaletta")) {
                editor_window_ = view->parentWidget();
                build_filter_frame(view->parentWidget());
            }
            show_list_on_page(2, main ? main->page(5) : nullptr, "frplaylistmanuali");
            break;
        case StartupStep::shown:
            playlist_editor_command(59);
            lists_->display_playlist(1);
            break;
        default:
            break;
    }
}

void ProgramPlaylists::build_filter_frame(QWidget* window) {
    auto* layout = window ? qobject_cast<QVBoxLayout*>(window->layout()) : nullptr;
    if (!layout || filter_box_) return;
    RemoteProgram& program = *program_;
    const LanguageTexts& texts = program.texts();
    auto* frame = make_control<QWidget>(window, "frfiltroplaylist");
    frame->setFixedSize(300, 70);
    auto* label = make_control<QLabel>(frame, "lbfrfiltroplaylist");
    label->setText(to_qstring(cut_and_trim(texts.text(660)) + ":"));
    label->setGeometry(4, 4, 146, 16);
    auto* box = make_control<QLineEdit>(frame, "tbfrfiltroplaylist");
    box->setMaxLength(60);
    box->setGeometry(4, 24, 146, 24);
    filter_box_ = box;
    QObject::connect(box, &QObject::destroyed, views_.get(), [this] { filter_box_ = nullptr; });
    struct Button {
        int number;
        const char* picture;
        int caption;
        int left;
    };
    for (const Button& spec :
         {Button{140, ":cerca-icona", 280, 154}, Button{141, ":annullaricerca", 421, 228}}) {
        auto* b = new CommandButton(spec.number, frame);
        set_picture(b->icon(), spec.picture, 32);
        b->set_caption_text(to_qstring(cut_and_trim(texts.text(spec.caption))));
        program.command_bars().add_button(b);
        program.command_bars().place_command_button(spec.number, spec.left, 4, 0);
    }
    // Enter in the box is a click on the search button.
    QObject::connect(box, &QLineEdit::returnPressed, frame, [&program] {
        if (CommandButton* b = program.command_bars().button(140)) post_click(b->face());
    });
    layout->insertWidget(0, frame);
}

std::optional<std::string> ProgramPlaylists::playlist_filter() const {
    CommandButton* search = program_ ? program_->command_bars().button(140) : nullptr;
    if (!search || !search->toggled() || !filter_box_) return std::nullopt;
    return from_qstring(filter_box_->text());
}

void ProgramPlaylists::playlist_editor_command(int command) {
    if (command != 140 && command != 141) {
        program_->ports().not_built("Playlists: playlist_editor_command");
        return;
    }
    CommandButton* search = program_->command_bars().button(140);
    if (command == 141 && filter_box_) filter_box_->clear();
    const bool has_text = filter_box_ && !cut_and_trim(from_qstring(filter_box_->text())).empty();
    if (search) {
        if (command == 141 || (search->toggled() && !has_text)) {
            search->set_toggled(false);
        } else if (has_text) {
            search->set_toggled(true);
        }
        show_toggle_state(search);
    }
    lists_->display_playlist(1);
}

void ProgramPlaylists::pltab_Change() { program_->ports().not_built("Playlists: pltab_Change"); }

void ProgramPlaylists::pltab_Click() { program_->ports().not_built("Playlists: pltab_Click"); }

bool ProgramPlaylists::playlist_generator_running() { return false; }

// The editor's file lists are not built yet: there is nothing to empty.
void ProgramPlaylists::clear_file_lists() {}

void ProgramPlaylists::playlista_Timer(int list) {
    if (views_) views_->playlista_Timer(list);
}

void ProgramPlaylists::playlist_file_received(const std::string& folder, const std::string& file_name) {
    // The editor's file lists are not built yet: the studio's playlist opens as the edit list, unless
    // the operator has unsaved changes there.
    if (!program_ || !files_ || local_path(folder) != playlist_folder()) return;
    if (program_->state().lists.edit_list_changed != 0) {
        write_debug_log("Playlist " + file_name + " received; the edit list keeps its unsaved changes");
        return;
    }
    load_edit_list("", file_name);
}

std::optional<int> ProgramPlaylists::load_edit_list(const std::string& folder, const std::string& file_name) {
    if (!files_) return std::nullopt;
    const std::optional<int> placed = files_->load_playlist_file(1, folder, file_name);
    if (!placed) return placed;
    RemoteState& state = program_->state();
    state.lists.edit_list_changed = 0;
    if (MainWindow* w = program_->main_window()) {
        if (editor_window_)
            set_tag(editor_window_, state.config.texts.text(63) + " " +
                                        read_field(state.lists.playlist_headers[1].playlist_name));
        if (w->shown_page() == 2) w->maintab_Change();
    }
    return placed;
}

}  // namespace vorna
