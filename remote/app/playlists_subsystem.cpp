// The playlists bound to the running program.
// The playlist headers come before the Qt headers: a record field is named like Qt's "slots" keyword.
#include "remote/app/playlists_subsystem.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/context_menu_window.h"
#include "remote/playlists/element_description.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/event_window.h"
#include "remote/playlists/insert_popups.h"
#include "remote/playlists/live_groups.h"
#include "remote/playlists/live_list_window.h"
#include "remote/playlists/playlist_editing.h"
#include "remote/playlists/playlist_editor_window.h"
#include "remote/playlists/playlist_files.h"
#include "remote/playlists/playlistview_window.h"
#include "remote/playlists/properties_description.h"
#include "remote/playlists/properties_window.h"
#include "remote/playlists/start_times.h"

#include <QTabWidget>
#include <QWidget>

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/app/frame_ports.h"
#include "remote/app/list_description_texts.h"
#include "remote/audio/element_media.h"
#include "remote/audio/recorder_windows.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/media/ai_requests.h"
#include "remote/media/speech_windows.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/window_messages.h"
#include "remote/rotation/random_draw.h"
#include "remote/rotation/random_windows.h"
#include "remote/rotation/request_texts.h"
#include "remote/rotation/song_rotation.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/message_window.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/settings/styled_controls.h"
#include "remote/songs/csv_exports.h"
#include "remote/songs/date_picker_window.h"
#include "remote/songs/song_covers.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/song_play_statistics.h"
#include "remote/songs/song_table_index.h"
#include "remote/songs/validity_calendar.h"
#include "remote/songs/video_site_import.h"
#include "remote/studiolink/remote_search_windows.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

// The messages of the program's message window, for the models that show them.
ShownMessages& shown_messages() {
    // Made on the first call and shared by the models that get a reference to it. Being static, it
    // outlives each of them.
    static ShownMessages messages;  // keeps no state
    return messages;
}

// The port the program provides for this part, found once in wire; require() names a missing one
// and the start-up ends before anything here runs.
template <class Port>
Port& found(RemoteProgram& program) {
    // Dereferences without a check, so call it only after wire has passed requirements_met.
    return *program.ports().find<Port>();
}

}  // namespace

// The opener and the list of desktop windows are kept as callable members. The window hooks call
// them through this object at each use, so a function put in their place later takes effect even
// for windows already built.
ProgramPlaylists::ProgramPlaylists() {
    shell_open_ = [](const std::string& path) { eseguiunoscritto(path, "", 1); };
    desktop_windows_ = [] { return desktop_windows(); };
}

// The ports are withdrawn first, so no other part can look this object up while its models
// disappear. Without attach there is no registry to leave, and the resets act on null pointers,
// which is harmless.
ProgramPlaylists::~ProgramPlaylists() {
    if (program_) {
        PortRegistry& ports = program_->ports();
        ports.withdraw<PlaylistEditor>(*this);
        ports.withdraw<LiveList>(*this);
        ports.withdraw<ListContextMenu>(*this);
        ports.withdraw<ElementListDisplay>(*this);
        ports.withdraw<ElementListEdits>(*this);
        ports.withdraw<PropertyInheritance>(*this);
        ports.withdraw<BreakLengths>(*this);
        ports.withdraw<ElementCueEdits>(*this);
        ports.withdraw<ElementListSongs>(*this);
        ports.withdraw<SongElementRefresh>(*this);
        ports.withdraw<ElementDescriber>(*this);
        ports.withdraw<ExpectedTimes>(*this);
        ports.withdraw<MinilistLengths>(*this);
        ports.withdraw<BreakFiles>(*this);
        ports.withdraw<ListViewAdoption>(*this);
        ports.withdraw<ListRowSteps>(*this);
        ports.withdraw<PodcastLists>(*this);
    }
    // The windows and views leave the models before the models go, the models the ports they use.
    date_picker_.reset();
    // The windows hold references to the models they show: the editor window to editing_ and
    // lists_, the properties window to lists_, the insert windows to popups_. They therefore go
    // before those models.
    event_window_.reset();
    live_window_.reset();
    editor_window_.reset();
    context_menu_.reset();
    properties_.reset();
    popup_windows_.reset();
    // The views refer to lists_, so they go while the lists still exist.
    views_.reset();
    groups_.reset();
    editing_.reset();
    // The popups refer to the menu and both refer to the lists, so they are taken down in that
    // order.
    popups_.reset();
    menu_.reset();
    files_.reset();
    // The lists were given the start times, and the start times the breaks, so this is the reverse
    // of the order in make_lists.
    lists_.reset();
    times_.reset();
    breaks_.reset();
}

// Makes the adapters and registers the ports, but not the models: those need ports of other parts
// and are made in wire. Until then most of the methods registered here would dereference a null
// model, so other parts may look the ports up but must not call them yet.
void ProgramPlaylists::attach(RemoteProgram& program) {
    program_ = &program;
    RemoteState& state = program.state();
    progress_ = std::make_unique<FrameProgress>(program);
    // The editor and the live groups each have their own question adapter, because each sets a
    // different owner window later. One shared adapter would put the questions of one page in
    // front of the other.
    editor_questions_ = std::make_unique<FrameQuestions>(program);
    live_questions_ = std::make_unique<FrameQuestions>(program);
    pages_ = std::make_unique<FramePages>(program);
    window_ = std::make_unique<ProgramFrameWindows>(program);
    choosers_ = std::make_unique<FrameChoosers>(program);
    texts_ = std::make_unique<ListDescriptionTexts>(state);
    placeholders_ = std::make_unique<SettingsPlaceholders>(state.config);
    calendar_ = std::make_unique<HolidayCalendar>(state.archive, state.config.texts);
    lengths_ = std::make_unique<StudioLengths>(state.config);

    PortRegistry& ports = program.ports();
    ports.provide<PlaylistEditor>(*this);
    ports.provide<LiveList>(*this);
    ports.provide<ListContextMenu>(*this);
    ports.provide<ElementListDisplay>(*this);
    ports.provide<ElementListEdits>(*this);
    ports.provide<PropertyInheritance>(*this);
    ports.provide<BreakLengths>(*this);
    ports.provide<ElementCueEdits>(*this);
    ports.provide<ElementListSongs>(*this);
    ports.provide<SongElementRefresh>(*this);
    ports.provide<ElementDescriber>(*this);
    ports.provide<ExpectedTimes>(*this);
    ports.provide<MinilistLengths>(*this);
    ports.provide<BreakFiles>(*this);
    ports.provide<ListViewAdoption>(*this);
    ports.provide<ListRowSteps>(*this);
    ports.provide<PodcastLists>(*this);
    // This port is served by the separate object placeholders_, not by this class.
    ports.provide<PlaceholderTexts>(*placeholders_);

    // The handler may come before the views exist; playlista_Timer checks for that.
    program.list_commands().on(kOtherLists, [this](int list) { playlista_Timer(list); });
    // A playlist of the studio appears in the editor's file lists (the frame refreshes them next).
    program.received_files().on(2, [](const std::string& folder, const std::string& file_name) {
        write_debug_log("Playlist received: " + folder + file_name);
    });
    // Only the command number is passed on; the second argument is not used.
    program.command_targets().set(CommandOwner::playlist_editor,
                                  [this](int number, int) { playlist_editor_command(number); });
    // Registered before make_editor has made the groups, hence the check when a command arrives.
    program.command_targets().set(CommandOwner::manual_playlists, [this](int number, int) {
        if (groups_) groups_->group_command(number);
    });
    // The first message argument carries the list number. The message is posted by the editor's
    // own post_files_menu hook, so the menu opens from the message loop and not inside the handler
    // that asked for it.
    program.messages().on(WM_APP_PLAYLIST_FILES_MENU,
                          [this](std::intptr_t list, std::intptr_t, const std::string&) {
                              if (editor_window_)
                                  editor_window_->elencoplaylist_tastodestro(static_cast<int>(list));
                          });
    program.messages().on(WM_APP_LIVE_LIST_CLEARED, [this](std::intptr_t, std::intptr_t, const std::string&) {
        clear_live_list_title();
    });
}

// Valid once attach has run.
PlaceholderTexts& ProgramPlaylists::placeholders() { return *placeholders_; }

// Each port that this class fetches through found() must be named here, since found() does not
// check. When you add a use of found(), add its port to this list as well.
void ProgramPlaylists::require(PortNeeds& needs) const {
    static constexpr const char* who = "The playlists";
    needs.need<ElementMedia>(who);
    needs.need<StudioUploads>(who);
    needs.need<StudioConnection>(who);
    needs.need<RemoteSearchWindows>(who);
    needs.need<RequestTexts>(who);
    needs.need<SongRotation>(who);
    needs.need<RandomDraw>(who);
    needs.need<RandomWindows>(who);
    needs.need<SongCovers>(who);
    needs.need<CsvExports>(who);
    needs.need<SongListRefresh>(who);
    needs.need<SongPlayStatistics>(who);
    needs.need<SongTableIndex>(who);
    needs.need<VideoSiteImport>(who);
    needs.need<SpeechWindows>(who);
    needs.need<AiRequests>(who);
    needs.need<FolderDirectory>(who);
    needs.need<StyledControls>(who);
    needs.need<PrelistenWindow>(who);
    needs.need<AudioEditing>(who);
    needs.need<RecorderWindows>(who);
}

// The order is fixed: the views, the menu and the editor take references to the lists, and the
// menu and the editor also take the playlist files, both made by make_lists. With a missing port
// nothing is made.
void ProgramPlaylists::wire(RemoteProgram& program) {
    if (!requirements_met(program.ports())) return;
    make_lists(program);
    make_views(program);
    make_menu_and_popups(program);
    make_editor(program);
}

// Builds a chain in which each model takes the ones before it: properties text, describer, breaks,
// start times, lists, files. Moving a line up would dereference a null pointer.
void ProgramPlaylists::make_lists(RemoteProgram& program) {
    RemoteState& state = program.state();
    ElementMedia& media = found<ElementMedia>(program);
    properties_text_ = std::make_unique<ListPropertiesText>(state.config, media);
    describer_ = std::make_unique<ListElementDescriber>(
        PlaylistTables::of(state), media, found<RequestTexts>(program), *texts_, *properties_text_);
    // One set of ports serves both the breaks and the playlist files, so the two share the
    // describer, the calendar and the progress window.
    const ListFilePorts file_ports{media,          *describer_,      *lengths_, *calendar_,
                                   *placeholders_, shown_messages(), *progress_};
    breaks_ = std::make_unique<CommercialBreaks>(BreakFileTables::of(state), file_ports);
    times_ = std::make_unique<ListStartTimes>(PlaylistTables::of(state), *breaks_);
    StudioUploads& uploads = found<StudioUploads>(program);
    lists_ = std::make_unique<Playlists>(
        PlaylistTables::of(state), ElementListPorts{*describer_, *times_, *lengths_, *properties_text_, media,
                                                    uploads, shown_messages()});
    PlaylistFileParts parts{found<RandomDraw>(program), found<SongPlayStatistics>(program), uploads};
    // The same Playlists object serves as the edits and as the display. The files reach it through
    // plain pointers and do not own it.
    parts.edits = lists_.get();
    parts.display = lists_.get();
    parts.times = times_.get();
    files_ = std::make_unique<PlaylistFiles>(PlaylistTables::of(state), *breaks_, file_ports, parts);
}

// Turns what the list views need from other parts into hooks. The lambdas refer to the pre-listen
// window and the song list directly, so those parts must live as long as the views do.
void ProgramPlaylists::make_views(RemoteProgram& program) {
    PrelistenWindow& prelisten = found<PrelistenWindow>(program);
    SongListRefresh& song_list = found<SongListRefresh>(program);
    PlaylistViewHooks hooks;
    hooks.apri_preascolto = [&prelisten](const playout_element& element, int autoplay) {
        prelisten.apri_preascolto(element, autoplay);
    };
    // Goes through the method and not through menu_, which is still null here:
    // make_menu_and_popups runs after this. The insert popup on the next line is reached the same
    // way for the same reason.
    hooks.playlistmenu = [this](int code) { playlistmenu(code); };
    hooks.show_insert_popup = [this](int mode) { show_insert_popup(mode); };
    hooks.pulsanticasuali = [&program](int code) { program.command_targets().pulsanticasuali(code); };
    // The click is posted to the button's face instead of being run in place, so the view's own
    // handler finishes first. A number without a button does nothing.
    hooks.command_click = [&program](int button) {
        if (CommandButton* b = program.command_bars().button(button)) post_click(b->face());
    };
    // The main window is looked up when the hook runs, because it may not exist yet when the hooks
    // are made.
    hooks.fill_connection_panel = [&program](const std::string& name, const std::string& address,
                                             const std::string& port, const std::string& password) {
        if (MainWindow* w = program.main_window()) w->fill_connection_panel(name, address, port, password);
    };
    hooks.click_connect = [&program] {
        if (MainWindow* w = program.main_window()) w->click_connect();
    };
    hooks.stop_song_list_timer = [&song_list] { song_list.stop_song_list_timer(); };
    hooks.restart_song_list_timer = [&song_list] { song_list.restart_song_list_timer(); };
    hooks.show_midstream_entry = [&prelisten](int entry) { prelisten.show_midstream_entry(entry); };
    hooks.imgmidstream_KeyPress = [&prelisten](int entry, int key) {
        prelisten.imgmidstream_KeyPress(entry, key);
    };
    hooks.cipher_key = program.options().password_key;
    views_ = std::make_unique<PlaylistViews>(*lists_, found<ElementMedia>(program), shown_messages(),
                                             *placeholders_, std::move(hooks));
}

// The menu comes first because the popups take a reference to it. The menu also gets this object
// as one of its ports, so some of its work comes back into the methods below.
void ProgramPlaylists::make_menu_and_popups(RemoteProgram& program) {
    menu_ = std::make_unique<PlaylistMenu>(
        *lists_, PlaylistMenuPorts{*choosers_, found<FolderDirectory>(program), *files_, *placeholders_,
                                   found<ElementMedia>(program), found<RandomWindows>(program), *pages_,
                                   found<SpeechWindows>(program), found<SongListRefresh>(program), *this,
                                   found<RecorderWindows>(program), found<VideoSiteImport>(program),
                                   found<PrelistenWindow>(program), found<AudioEditing>(program),
                                   found<StudioUploads>(program), found<AiRequests>(program)});
    popups_ =
        std::make_unique<InsertPopups>(*lists_, *menu_, *choosers_, found<RemoteSearchWindows>(program));
}

// Comes last because the editing model and the live groups both work on the lists and the files.
void ProgramPlaylists::make_editor(RemoteProgram& program) {
    RemoteState& state = program.state();
    editing_ = std::make_unique<PlaylistEditing>(
        PlaylistTables::of(state), state.archive, *lists_, *files_,
        PlaylistEditorPorts{*editor_questions_, *window_, shown_messages(), *progress_, *pages_,
                            *placeholders_, found<ElementMedia>(program), found<RequestTexts>(program),
                            found<SongRotation>(program), found<SongTableIndex>(program),
                            found<CsvExports>(program), found<SongCovers>(program),
                            found<StudioUploads>(program), found<StudioConnection>(program)});
    // The start times and the files are made before the editing model but also need it. The
    // constructors cannot express this circle, so it is closed here with two setters.
    times_->set_editor(editing_.get());
    files_->set_events(editing_.get());
    groups_ = std::make_unique<LiveGroups>(
        PlaylistTables::of(state), *lists_, *files_,
        LiveGroupPorts{*live_questions_, shown_messages(), found<ElementMedia>(program)});
}

// Makes the window on the first call and reuses it afterwards. The parent is the main window's
// form, or none when there is no main window.
void ProgramPlaylists::open_properties_window(const std::string& title, const playout_element& element) {
    if (!properties_) {
        MainWindow* w = program_->main_window();
        properties_ = std::make_unique<PropertiesWindow>(*lists_, w ? w->form() : nullptr);
    }
    properties_->open_properties_window(title, element);
    // Checked after the window was opened, when the colour sample is there to be registered. The
    // flag keeps later calls from registering the same control again; while the sample is null,
    // the next call tries once more.
    if (!colour_sample_styled_ && properties_->lbmostracolori()) {
        found<StyledControls>(*program_).add_styled_control(StyledControl::colour_sample,
                                                            properties_->lbmostracolori());
        colour_sample_styled_ = true;
    }
}

// A list whose view has not been built is skipped; the request is not remembered for a view made
// later.
void ProgramPlaylists::disable_list_view(int list) {
    if (ListView* view = program_->playlistview()(list)) view->setEnabled(false);
}

// The windows are made on first use, while the popups model behind them exists since wire.
void ProgramPlaylists::show_insert_popup(int mode) {
    if (!popup_windows_) {
        MainWindow* w = program_->main_window();
        popup_windows_ = std::make_unique<InsertPopupWindows>(*popups_, w ? w->form() : nullptr);
    }
    popup_windows_->show_insert_popup(mode);
}

void ProgramPlaylists::playlistmenu(int code) { menu_->playlistmenu(code); }

void ProgramPlaylists::show_context_menu_window(int list) {
    if (!context_menu_) {
        MainWindow* w = program_->main_window();
        context_menu_ = std::make_unique<ContextMenuWindow>(program_->texts(), w ? w->form() : nullptr);
    }
    context_menu_->show_context_menu_window(list);
}

// Makes the view and enters it in the program's table under its list number, which is how
// disable_list_view and other code find it. Returns null without views or without a parent, and a
// failed creation leaves the table untouched.
ListView* ProgramPlaylists::create_element_list(int list, QWidget* parent) {
    if (!views_ || !parent) return nullptr;
    ListView* view = views_->create_element_list(list, parent);
    if (view) program_->playlistview().add(list, view);
    return view;
}

void ProgramPlaylists::build_work_windows() {
    // The editor and the manual playlists are built when their pages are first needed (MainWindow).
    MainWindow* main = program_->main_window();
    if (!main) return;
    // Only the builder is registered here. The page is built later, when the main window first
    // needs it or when editor_window() asks for it.
    main->set_page_builder(2, [this] { build_editor_window(); });
    main->set_page_builder(5, [this] { build_live_list_window(); });
    // After the start-up a list displayed without its view needs its window now.
    lists_->set_view_needed([this](int list) {
        // Before the start-up is over a list without its view is left alone. Afterwards this leads
        // through the main window to the page's builder, which creates the views and then displays
        // the list itself.
        if (!program_->started()) return;
        if (MainWindow* w = program_->main_window()) w->build_page_of_list(list);
    });
}

// Building page 2 runs the builder registered in build_work_windows, and that sets editor_window_.
// The result is still null when there is no main window, so callers must check it.
PlaylistEditorWindow* ProgramPlaylists::editor_window() {
    if (!editor_window_)
        if (MainWindow* main = program_ ? program_->main_window() : nullptr) main->build_page(2);
    return editor_window_.get();
}

// Works like editor_window(), with page 5 and its builder.
LiveListWindow* ProgramPlaylists::live_list_window() {
    if (!live_window_)
        if (MainWindow* main = program_ ? program_->main_window() : nullptr) main->build_page(5);
    return live_window_.get();
}

// The steps depend on each other: hooks first, since the window takes them over when it is made,
// then the window's controls, then everything that reaches into those controls, and the display of
// the list last.
void ProgramPlaylists::build_editor_window() {
    MainWindow* main = program_->main_window();
    RemoteProgram& program = *program_;
    PlaylistEditorWindowHooks e;
    e.bars = &program.command_bars();
    // Goes through this class and not straight to the views, so that each new list view is also
    // entered in the program's table.
    e.create_element_list = [this](int list, QWidget* parent) { return create_element_list(list, parent); };
    e.open_date_picker = [this](int label, std::int32_t day, std::function<void(int, std::int32_t)> then) {
        open_date_picker(label, day, std::move(then));
    };
    e.open_file = [this](const std::string& path) { shell_open_(path); };
    // Posts the list number; the handler registered in attach receives it and opens the menu.
    e.post_files_menu = [](int list) { post_message(WM_APP_PLAYLIST_FILES_MENU, list); };
    e.open_picture_chooser = [this](std::intptr_t handle) {
        const LanguageTexts& t = program_->texts();
        CommonDialog d;
        // The file patterns follow the translated text after a bar: a text "Pictures" gives
        // "Pictures|*.jpg;*.jpeg;*.png".
        d.filter = cut_and_trim(t.text(732)) + "|*.jpg;*.jpeg;*.png";
        d.dialog_title = cut_and_trim(t.text(1056));
        d.flags = chooser_flag::explorer | chooser_flag::file_must_exist | chooser_flag::hide_read_only;
        // The handle travels with the request as its parameter, so the answer can be matched to
        // the control that asked.
        choosers_->select_and_open_file(d, handle);
    };
    editor_window_ = std::make_unique<PlaylistEditorWindow>(*editing_, *lists_,
                                                            main ? main->page(2) : nullptr, std::move(e));
    editor_window_->build_playlist_editor_window();
    // Comes after the build, which makes the controls. From here on the editor's questions stay in
    // front of this widget instead of the main window.
    editor_questions_->set_owner(editor_window_->editascaletta());
    // What the commands and the lists did meanwhile: the editor's values, the edit list's rows and
    // look, and the panels that go on its pages.
    editor_window_->show_values();
    // Panels that asked for the podcast page before it existed get it now, in the order they
    // asked.
    if (QWidget* page = podcast_page())
        for (const std::function<void(QWidget*)>& fill : podcast_page_fills_) fill(page);
    // Emptied so that no panel is filled twice; later requests find the page and run at once.
    podcast_page_fills_.clear();
    program.work_window_built();
    // During the start-up this is skipped, because the shown step displays list 1 itself. A page
    // built later has to draw its list here.
    if (program.started()) lists_->display_playlist(1);
}

void ProgramPlaylists::build_live_list_window() {
    MainWindow* main = program_->main_window();
    RemoteProgram& program = *program_;
    LiveListWindowHooks l;
    l.bars = &program.command_bars();
    l.create_element_list = [this](int list, QWidget* parent) { return create_element_list(list, parent); };
    live_window_ =
        std::make_unique<LiveListWindow>(program.texts(), main ? main->page(5) : nullptr, std::move(l));
    live_window_->build_manual_playlists_window();
    // The groups exist since wire but have no window until now.
    groups_->set_view(live_window_.get());
    live_questions_->set_owner(live_window_->frplaylistmanuali());
    program.work_window_built();
    // List 2 is drawn here only when the page is built after the start-up.
    if (program.started()) lists_->display_playlist(2);
}

// One picker serves all labels. Each call hands it the label, the day and a new callback, so the
// answer goes to the latest caller.
void ProgramPlaylists::open_date_picker(int label, std::int32_t day,
                                        std::function<void(int, std::int32_t)> then) {
    if (!date_picker_) {
        MainWindow* w = program_->main_window();
        date_picker_ = std::make_unique<DatePicker>(w ? w->form() : nullptr, program_->texts());
    }
    date_picker_->build_salvadata_window(label, day, std::move(then));
}

// The window and its ports are set up once; the build call runs each time and so also serves a
// window made earlier.
void ProgramPlaylists::build_event_window() {
    if (!event_window_) {
        RemoteProgram& program = *program_;
        EventWindowHooks h;
        h.bars = &program.command_bars();
        // Calls the member through this object, so the function in place at that moment is used.
        h.desktop_windows = [this] { return desktop_windows_(); };
        MainWindow* w = program.main_window();
        event_window_ = std::make_unique<EventWindow>(
            PlaylistTables::of(program.state()), w ? w->form() : nullptr,
            EventWindowPorts{found<ElementMedia>(program), *choosers_, found<FolderDirectory>(program),
                             found<StudioUploads>(program), shown_messages()},
            std::move(h));
    }
    event_window_->build_event_window();
}

// Acts in two steps and ignores the others. The page builders must be registered in the first,
// before anything asks for a page; the second runs one editor command and then displays list 1.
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

// ---- the ports this part provides, each handed to its model ------------------------------------------

void ProgramPlaylists::playlist_editor_command(int command) {
    guarded("playlist_editor_command", [&] {
        // These two commands work on the window itself, so the window is built when it is missing.
        // The other commands go to the editing model and never build it: command 59 at the
        // start-up runs even if no editor page exists yet.
        if (command == 140 || command == 141) {
            if (PlaylistEditorWindow* w = editor_window()) w->filter_command(command);
            return;
        }
        // The rows marked in the window are taken over first, because the model acts on its own
        // record of the selection. Without a window the model keeps the selection it has.
        if (editor_window_) editor_window_->take_selection();
        editing_->command(command);
    });
}

// Does nothing before the editor is built, as there are no tabs to react to.
void ProgramPlaylists::pltab_Change() {
    if (editor_window_) editor_window_->pltab_Change();
}

void ProgramPlaylists::pltab_Click() {
    if (editor_window_) editor_window_->pltab_Click();
}

bool ProgramPlaylists::playlist_generator_running() { return editing_->values().generator_running; }

// Lists that were never built need no clearing, so this does not build the editor.
void ProgramPlaylists::clear_file_lists() {
    if (editor_window_) editor_window_->clear_file_lists();
}

// An empty title can mean an unnamed group or a page that is not built yet; the caller cannot tell
// the two apart.
std::string ProgramPlaylists::live_list_title() {
    return live_window_ ? live_window_->group_name() : std::string();
}

// Also reached through the message WM_APP_LIVE_LIST_CLEARED.
void ProgramPlaylists::clear_live_list_title() {
    if (live_window_) live_window_->set_group_name("");
}

// The groups ask through their own question adapter, so this works before the live page exists,
// with the main window as the owner.
void ProgramPlaylists::ask_save_live_list(const std::string& title) {
    groups_->chiedisalvarelistadalvivo(title);
}

// Skipped without a window, since only the window keeps the list that is refreshed here.
void ProgramPlaylists::aggiorna_elenco_gruppi() {
    if (live_window_) live_window_->aggiorna_elenco_gruppi();
}

void ProgramPlaylists::group_deleted(const std::string& path, int answer) {
    groups_->group_deleted(path, answer);
}

// When the list has no view yet, the callback set in build_work_windows may build its page.
void ProgramPlaylists::display_playlist(int list) { lists_->display_playlist(list); }

void ProgramPlaylists::oggetto_inserisci(int list, int position, const playout_element& element) {
    lists_->oggetto_inserisci(list, position, element);
}

void ProgramPlaylists::oggetto_sostituisci(int list, int position, const playout_element& element) {
    lists_->oggetto_sostituisci(list, position, element);
}

// The vorna:: prefix is essential: without it the call would find this method again and recurse
// without end.
void ProgramPlaylists::eredita_proprieta(const element_properties& source, element_properties& target) {
    vorna::eredita_proprieta(source, target);
}

std::int32_t ProgramPlaylists::find_break(std::int32_t time_of_day) const {
    return breaks_->find_break(time_of_day);
}

float ProgramPlaylists::sequence_duration(std::int32_t index, std::int32_t day) {
    return breaks_->sequence_duration(index, day);
}

void ProgramPlaylists::oggetto_cancella(int list, int position, int flag) {
    lists_->oggetto_cancella(list, position, flag);
}

bool ProgramPlaylists::copy_cues_to_element(int list, int position, const std::string& file_name,
                                            const cue_points& cues) {
    return lists_->copy_cues_to_element(list, position, file_name, cues);
}

bool ProgramPlaylists::list_is_full() { return lists_->list_is_full(); }

void ProgramPlaylists::aggiungi_canzone(std::int32_t song) { lists_->aggiungi_canzone(song); }

void ProgramPlaylists::refresh_song_objects(std::int32_t index) { lists_->refresh_song_objects(index); }

// The element is passed on as a changeable reference, so the caller should expect the describer to
// be able to write to it.
ElementDescription ProgramPlaylists::descrivioggetto(playout_element& element) {
    return describer_->descrivioggetto(element);
}

void ProgramPlaylists::calcola_oraprevista(int list) { times_->calcola_oraprevista(list); }

std::int32_t ProgramPlaylists::list_seconds(int list) { return times_->list_seconds(list); }

std::int32_t ProgramPlaylists::minilist_length(const std::string& name, double date) {
    return files_->minilist_length(name, date);
}

void ProgramPlaylists::load_customers_and_sequences() { breaks_->load_customers_and_sequences(); }

void ProgramPlaylists::aggiornavirgola(const std::string& path) { breaks_->aggiornavirgola(path); }

void ProgramPlaylists::adopt_list_view(int list, ListView* view) { views_->adopt_list_view(list, view); }

bool ProgramPlaylists::step_list_row(int list, bool up) { return views_->step_list_row(list, up); }

// This reference and the two that follow are valid from wire until this object is destroyed;
// before wire the pointers are null.
Playlists& ProgramPlaylists::lists() { return *lists_; }

CommercialBreaks& ProgramPlaylists::breaks() { return *breaks_; }

PlaylistFiles& ProgramPlaylists::files() { return *files_; }

std::string ProgramPlaylists::playlist_title() const { return editing_->values().title; }

// The helper delivers the marked rows of list 1 from the last to the first. Reversing them gives
// list order: 7, 4, 2 becomes 2, 4, 7. Callers that delete by these places must therefore work
// from the back, or the later places shift.
std::vector<int> ProgramPlaylists::selected_edit_places() const {
    std::vector<int> places;
    for (const SelectedRow& r : selected_rows_last_first(*lists_, 1)) places.push_back(r.number);
    std::reverse(places.begin(), places.end());
    return places;
}

// The page constants count from 1 and the tab widget from 0, hence the subtraction: a page
// numbered 3 is the widget at index 2. The result is null before the editor is built, and also
// when the widget has no tab at that index.
QWidget* ProgramPlaylists::podcast_page() const {
    QTabWidget* pages = editor_window_ ? editor_window_->pltab() : nullptr;
    return pages ? pages->widget(editor_page::podcast - 1) : nullptr;
}

// Runs the function at once when the page exists, otherwise keeps it until build_editor_window
// makes the page. In both cases it runs once. An empty function is refused here, because calling
// it later would throw.
void ProgramPlaylists::when_podcast_page(std::function<void(QWidget* page)> fill) {
    if (!fill) return;
    if (QWidget* page = podcast_page()) {
        fill(page);
        return;
    }
    podcast_page_fills_.push_back(std::move(fill));
}

// The handler for the list timers is registered in attach, before wire makes the views, so early
// ticks are dropped.
void ProgramPlaylists::playlista_Timer(int list) {
    if (views_) views_->playlista_Timer(list);
}

// An empty folder is passed on as it is; any other is first converted by local_path. The result
// comes straight from the editing model, and an empty optional means that nothing was loaded.
std::optional<int> ProgramPlaylists::load_edit_list(const std::string& folder, const std::string& file_name) {
    const std::optional<int> placed =
        editing_->load_file(folder.empty() ? std::string() : local_path(folder), file_name);
    // The window shows the new values only after a successful load. If it is not built yet,
    // build_editor_window shows them when it is made.
    if (placed && editor_window_) editor_window_->show_values();
    return placed;
}

}  // namespace vorna
