// The main program's start-up, main loop and end.
#include "remote/main/remote_program_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTabWidget>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/popups.h"
#include "platform/forms/screen_fit.h"
#include "platform/forms/text_fit.h"
#include "platform/forms/units.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/engine_sound_devices.h"
#include "remote/main/main_window.h"
#include "remote/main/menu_table.h"
#include "remote/main/message_proc_window.h"
#include "remote/main/progress_window.h"
#include "remote/main/question_window.h"
#include "remote/main/system_helpers.h"
#include "remote/playlists/break_lengths.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/list_view_adoption.h"
#include "remote/playlists/property_inheritance.h"
#include "remote/rotation/random_draw.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/display_fonts.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/language.h"
#include "remote/settings/message_window.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/resources.h"
#include "remote/settings/shell_context.h"
#include "remote/settings/window_placement.h"
#include "remote/studiolink/studio_connection.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrLf = "\r\n";

void not_applicable(std::string_view step) {
    write_debug_log(std::string(step) + " does not apply on this system");
}

}  // namespace

RemoteProgram::RemoteProgram(ProgramOptions options, Subsystems subsystems)
    : options_(std::move(options)),
      state_(std::make_unique<RemoteState>()),
      command_targets_(std::make_unique<CommandTargetTable>()),
      frame_(studio_remote_profile()),
      command_bars_(std::make_unique<CommandBars>(*state_, *command_targets_)),
      outside_programs_(std::make_unique<OutsidePrograms>(options_.program_search_path)) {
    if (options_.app_folder.empty()) options_.app_folder = app_folder();
    if (!options_.app_folder.empty() && options_.app_folder.back() != '/') options_.app_folder += '/';
    process_ = std::make_unique<ProgramProcess>(identity(), options_.app_folder);
    if (!options_.chooser_dialogs)
        options_.chooser_dialogs = [](QWidget* w) { return make_qt_chooser_dialogs(w); };
    if (!options_.fatal_message) options_.fatal_message = fatal_message_box;
    if (!options_.font_message) options_.font_message = open_error_box;
    frame_.assemble(*this, std::move(subsystems));
    connect_frame_ports();
}

void RemoteProgram::connect_frame_ports() {
    // A program of a few parts (a test's) may lack the element lists: its list views then only join
    // playlistview, and its insert buttons do nothing.
    list_view_adoption_ = ports().find<ListViewAdoption>();
    ElementListEdits* lists = ports().find<ElementListEdits>();
    PropertyInheritance* properties = ports().find<PropertyInheritance>();
    BreakLengths* breaks = ports().find<BreakLengths>();
    if (lists && properties && breaks)
        command_bars_->connect_inserts(
            ElementInsertPorts{*lists, *properties, *breaks, ports().find<RandomDraw>()},
            ports().find<RandomFileChooser>());
}

RemoteProgram::~RemoteProgram() {
    // A program taken down without its end procedure (a start that gave up, a test) still closes its
    // sockets and waits for its workers: a transfer thread uses the subsystems that go with it.
    if (!ended_) {
        guarded("~RemoteProgram", [&] {
            end_step(EndStep::sockets);
            end_step(EndStep::threads);
            state_->program.thread_table.wait_for_all(process_window_events);
        });
    }
    process_->close_message_filters();
    settings_files_.reset();
    choosers_.reset();
    progress_.reset();
    message_window_.reset();
    main_.reset();
    chooser_dialogs_.reset();
    hub_.reset();
    set_ui_texts(nullptr);
}

ControlArray<ListView>& RemoteProgram::playlistview() {
    if (started_ && main_) main_->build_pages();
    return playlistview_;
}

void RemoteProgram::adopt_list_view(int list, ListView* view) {
    if (!view) return;
    if (playlistview_(list) != view) playlistview_.add(list, view);
    if (list_view_adoption_) list_view_adoption_->adopt_list_view(list, view);
}

void RemoteProgram::remove_keyed_rows(int list, std::int32_t key) {
    if (ListView* v = playlistview_(list)) v->rows().remove_rows_tagged(std::to_string(key));
}

bool RemoteProgram::connected() const {
    const StudioConnection* link = frame_.ports().find<StudioConnection>();
    return link && link->connected();
}

void RemoteProgram::startup_step(StartupStep step) { frame_.startup_step(step); }

void RemoteProgram::work_window_built() {
    if (!lists_look_applied_) return;
    startup_step(StartupStep::list_look);
    startup_step(StartupStep::song_columns);
}

void RemoteProgram::end_step(EndStep step) { frame_.end_step(step, "vornaremotefine"); }

int RemoteProgram::run() {
    if (!start()) return frame_.missing_ports().empty() ? 0 : 3;
    // 45. The main loop.
    frame_.main_loop();
    finish();
    return 0;
}

void RemoteProgram::ask_yes_no(const std::string& text, const std::string& title,
                               std::function<void(bool yes)> then) {
    if (options_.ask_yes_no) {
        const bool yes = options_.ask_yes_no(text, title);
        if (then) then(yes);
        return;
    }
    QWidget* owner = main_ ? main_->form() : nullptr;
    auto* box = new QMessageBox(QMessageBox::Question, to_qstring(title), to_qstring(text),
                                QMessageBox::Yes | QMessageBox::No, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [then = std::move(then)](int button) {
        if (then) guarded("ask_yes_no", [&] { then(button == QMessageBox::Yes); });
    });
    box->show();
}

void RemoteProgram::popup_menu(const std::vector<std::string>& entries,
                               std::function<void(int chosen)> then) {
    if (options_.popup_menu) {
        const int chosen = options_.popup_menu(entries);
        if (then) then(chosen);
        return;
    }
    popup_menu_at_cursor(main_ ? main_->form() : nullptr, entries, std::move(then));
}

void RemoteProgram::load_texts() {
    const LanguageLoadResult r = process_->load_texts(state_->config.texts, state_->config.language_list);
    language_loaded_ = r.loaded;
    if (!r.loaded) options_.fatal_message(main_caption(identity()), language_failure_text(r));
}

bool RemoteProgram::start() {
    process_->prepare_data_folder();
    RemoteState& state = *state_;
    const std::string& app = options_.app_folder;
    const ProgramIdentity& id = identity();

    // 1. The user-interface thread, the hub, the static-video folder, the font table.
    note_ui_thread();
    set_ui_texts(&state.config.texts);
    hub_ = std::make_unique<MessageHub>();
    hub_->install();
    // Texts elided where they do not fit, with their whole text as tooltip; windows kept on the screen.
    install_text_fit();
    install_screen_fit();
    state.program.static_video_folder = app + "Download/VideoStatic/";
    default_fonts(state.config.font_table.all());

    // 2.
    process_->log_startup();
    for (const std::string& note : options_.settings_notes) write_debug_log(note);
    if (!options_.code_page.empty() && set_ansi_code_page(options_.code_page))
        write_debug_log("Code page " + options_.code_page);

    // 3. Language texts and names.
    load_texts();
    if (!language_loaded_) return false;
    // A part that lacks a port it requires cannot run: the program's make-up is wrong.
    if (const std::string missing = frame_.missing_ports_text(); !missing.empty()) {
        options_.fatal_message(main_caption(id), missing);
        return false;
    }

    // 4, 5.
    init_defaults(state);
    default_fonts(state.config.font_table.all());

    // 6.
    if (activate_previous_instance()) return false;

    // 7.
    settings_files_ = std::make_unique<SettingsFiles>(
        app,
        SettingsTables{&*state.config.settings, &*state.config.studio_settings, state.audio.vornacard.all(),
                       state.config.shortcut_table.all(), state.config.font_table.all(),
                       state.config.list_column_widths.all(), state.config.csv_column_choices.all()},
        settings_ports(), options_.password_key, main_caption(id));
    settings_files_->load_fonts();

    // 8. The main window with its caption and menu; the hub delivers to it from now on.
    main_ = std::make_unique<MainWindow>(*this);
    settings_files_->set_connection_panel(main_.get());
    main_->form()->setWindowTitle(to_qstring(main_caption(id)));
    frame_.watch_main_window(main_->form());
    main_->attach_menu(build_menu_table(state.config.texts));
    hub_->set_handler(main_->form(),
                      [this](std::uint32_t number, std::intptr_t w, std::intptr_t l,
                             const std::string& text) { Win_1_MessageProc(*this, number, w, l, text); });
    process_->install_end_signals(main_->form(), [this] {
        if (main_) main_->Win_1_QueryEndSession();
    });

    // 9. The common-dialog object mycdlg with the choosers on the main window.
    chooser_dialogs_ = options_.chooser_dialogs(main_->form());
    if (chooser_dialogs_) choosers_ = std::make_unique<FileChoosers>(*chooser_dialogs_);

    // 10.
    install_fonts(app + "Fonts/");

    // 11.
    build_windows();

    // 12.
    not_applicable("OLE start");

    // 13.
    if (!process_->data_folder_writable()) {
        const LanguageTexts& texts = state.config.texts;
        show_message(texts.text(19), texts.text(191) + kCrLf + app, kMessageError);
    }
    // The cards' devices are looked for in the device list when the audio starts (step 25): the sound
    // system lists them on its own thread meanwhile, while the work windows are built.
    settings_files_->load_settings(CardDeviceLookup::later);

    // 14. Then, as no other copy works in <App>, what interrupted writes of an earlier run left goes.
    if (!process_->single_instance_check()) return false;

    // 15. The work windows of the five pages: each part gives the main window the builder of its
    // page's window, which runs when the page is first needed or in the turns after the first paint.
    startup_step(StartupStep::work_windows);

    // 16.
    state.archive.create();

    // 17.
    pin_thread_to_processor();

    // 18, 19, 20.
    create_timers();
    state.program.user_agent = user_agent(id);
    make_folders(app, profile());

    // 21-24. The outside components: no runtime to install here; the programs come from the system.
    startup_step(StartupStep::outside_programs);

    // 25-32.
    start_audio();

    // 33, 34.
    startup_step(StartupStep::debug_info);
    progress_->hide_progress();

    // 35.
    settings_files_->load_session_state();
    startup_step(StartupStep::list_look);
    startup_step(StartupStep::song_columns);
    lists_look_applied_ = true;

    // 36, 37.
    restore_window_placement(main_->form(), kPlacementKey, id.name, "Win_1");
    main_->form()->show();
    main_->form()->raise();
    main_->form()->activateWindow();

    // 38.
    process_->open_message_filters([this] { bring_to_front(main_ ? main_->form() : nullptr); });

    // 39-42.
    startup_step(StartupStep::shown);

    // 43. The settle wait of the platform is not needed: nothing of the start-up waits for it, and
    // the main loop serves the window's events from its first turn. 44.
    not_applicable("The shell library for the taskbar");

    startup_step(StartupStep::ready);
    started_ = true;
    return true;
}

void RemoteProgram::build_windows() {
    iml_ = ImageList("IML", 32, profile().picture_names);
    iml48_ = make_iml48();
    iml24_ = make_iml24();
    main_->build_main_window();
    message_window_ = build_message_window(main_->form(), state_->config.texts, [this](QWidget* window) {
        QWidget* reference = QApplication::activeWindow() ? QApplication::activeWindow() : main_->form();
        move_to_owner_monitor(window, reference);
    });
    progress_host_ = remote_progress_host(*this);
    progress_ = std::make_unique<ProgressWindows>(*progress_host_);
    progress_->build_progress_window();
    progress_->build_download_progress_window();
}

SettingsPorts RemoteProgram::settings_ports() {
    // Without the audio engine there is no device: the pre-listen card keeps the master mix (code 0).
    if (DeviceListProvider* devices = ports().find<DeviceListProvider>())
        sound_devices_ = std::make_unique<EngineSoundDevices>(*devices, state_->config.texts);
    font_check_ = std::make_unique<InstalledFontCheck>(state_->config.font_table.all(), options_.font_message);
    column_widths_ = std::make_unique<ListViewColumnWidths>([this](int list) { return playlistview_(list); });
    SettingsPorts p;
    p.devices = sound_devices_.get();
    // Without the configuration (a test's program of a few parts) there is no folder list.
    p.folders = ports().find<FolderDirectory>();
    p.fonts = font_check_.get();
    p.columns = column_widths_.get();
    return p;
}

bool RemoteProgram::activate_previous_instance() {
    // A running copy answers on the data folder's local channel; the window-handle file of the
    // platform (VornaRemoteHwnd.dat) has no meaning here.
    std::error_code ec;
    if (fs::exists(options_.app_folder + "VornaRemoteHwnd.dat", ec)) not_applicable("VornaRemoteHwnd.dat");
    return process_->activate_previous_instance();
}

void RemoteProgram::create_timers() {
    tmaggiornadialog_ = std::make_unique<NamedTimer>("tmaggiornadialog", 250);
    tmaggiornadialog_->set_handler([this] { tmaggiornadialog_Timer(*this); });
    if (main_) main_->create_timers();
    startup_step(StartupStep::timers);
}

void RemoteProgram::start_audio() {
    // 13, the devices of the card table that moved to another index.
    settings_files_->find_moved_devices();
    // 26. The cards start without handles, each with a volume in (0, 1].
    for (std::size_t i = 0; i < state_->audio.vornacard.size(); ++i) {
        card_record& card = state_->audio.vornacard[i];
        card.mixerhandle = 0;
        card.mixerhandlemono = 0;
        card.card_handle_3 = 0;
        card.card_handle_4 = 0;
        if (!(card.card_volume() > 0.0f) || card.card_volume() > 1.0f) card.set_card_volume(1.0f);
    }
    // 28. Every format is decoded by the audio kit itself: there are no format add-ons to load.
    not_applicable("Loading format add-ons");
    guarded("start_audio", [&] { startup_step(StartupStep::audio); });
}

void RemoteProgram::finish() {
    const int code = std::atoi(close_request().c_str());
    vornaremotefine(code);
    process_->log_exit();
    close_log_files();
}

void RemoteProgram::vornaremotefine(int /*close_code*/) {
    ended_ = true;
    guarded("vornaremotefine", [&] {
        const LanguageTexts& texts = state_->config.texts;
        RemoteState& state = *state_;
        // 1, 2 (each part stops its own timers first), 3-6.
        if (progress_) progress_->mostra_progresso(texts.text(22), texts.text(317), false);
        end_step(EndStep::audio);
        // 7.
        std::this_thread::sleep_for(std::chrono::milliseconds(55));
        end_step(EndStep::sockets);
        // 8.
        write_debug_log("Close Other Threads");
        end_step(EndStep::threads);
        write_debug_log("Close Vorna Threads");
        state.program.thread_table.wait_for_all(process_window_events);
        // 9.
        end_step(EndStep::list_look);
        // 10.
        process_->close_message_filters();
        process_->release_instance();
        // 11.
        if (settings_files_) settings_files_->save_settings();
        // 12.
        const std::string& section = identity().name;
        if (main_) save_window_placement(main_->form(), kPlacementKey, section, "Win_1");
        end_step(EndStep::placements);
        // 13.
        if (settings_files_) settings_files_->save_session_state();
        // 14.
        write_debug_log("Close all forms");
        close_all_forms();
    });
}

void RemoteProgram::close_all_forms() {
    QWidget* main_form = main_ ? main_->form() : nullptr;
    QWidgetList windows = QApplication::topLevelWidgets();
    std::vector<QPointer<QWidget>> order;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it != main_form && (*it)->isVisible()) order.emplace_back(*it);
    if (main_form) order.emplace_back(main_form);
    for (const QPointer<QWidget>& w : order) {
        if (w) w->hide();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        process_window_events();
    }
}

}  // namespace vorna
