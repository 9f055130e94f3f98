// The spot program's start-up, main loop and end.
#include "spot/main/spot_program_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/list_view.h"
#include "platform/forms/screen_fit.h"
#include "platform/forms/text_fit.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/qt_text.h"
#include "remote/process/program_settings.h"
#include "remote/records/connection_slot.h"
#include "remote/records/window_messages.h"
#include "remote/settings/display_fonts.h"
#include "remote/settings/language.h"
#include "remote/settings/log_archive.h"
#include "remote/settings/message_window.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/progress_windows_window.h"
#include "remote/settings/shell_context.h"
#include "remote/settings/window_placement.h"
#include "remote/songs/validity_rules.h"
#include "spot/elements/spot_element_wiring.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_element_windows_part_window.h"
#include "spot/main/spot_files.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_link_part_window.h"
#include "spot/main/spot_local_data.h"
#include "spot/main/spot_pickers_window.h"
#include "spot/main/spot_prelisten_part_window.h"
#include "spot/main/spot_question_window.h"
#include "spot/main/spot_reports_window.h"
#include "spot/main/spot_shell_part_window.h"
#include "spot/prelisten/spot_prelisten_window.h"
#include "spot/schedule/break_schedule.h"
#include "spot/schedule/spot_validity.h"
#include "spot/schedule/studio_data_loaders.h"
#include "spot/settings/spot_components.h"
#include "spot/settings/spot_placeholders.h"
#include "spot/studiolink/link_slot_watch.h"
#include "spot/studiolink/spot_studio_link.h"

namespace vorna {

namespace {

constexpr const char* kCrLf = "\r\n";

void not_applicable(std::string_view step) {
    write_debug_log(std::string(step) + " does not apply on this system");
}

}  // namespace

// The progress windows of the main program, on the spot program's window, texts and connection slots.
class SpotProgram::ProgressSide final : public ProgressHost {
public:
    explicit ProgressSide(SpotProgram& program) : p_(program) {}
    QWidget* main_form() const override { return p_.main_ ? p_.main_->form() : nullptr; }
    std::string program_title() const override { return p_.identity().title; }
    const LanguageTexts& texts() const override { return p_.state_->config.texts; }
    bool slot_open(int slot) const override { return at(slot).socket != -1; }
    bool slot_in_transfer(int slot) const override {
        return slot_state_flags(at(slot)) == slot_flag::in_transfer;
    }
    void ask_with_buttons(const std::string& text, const std::string& buttons, QWidget* owner,
                          std::function<void(int)> then) override {
        spot_ask_with_buttons(p_.state_->config.texts.text(44), text, buttons, owner, std::move(then));
    }
    void stop_transfers() override {
        SpotStudioLink* studio = p_.studio();
        if (!studio) return;
        for (int slot = 30; slot >= 1; --slot) studio->connection_slots().tcp_close(slot);
    }

private:
    const connection_slot& at(int slot) const {
        return p_.state_->link.connection_slots[static_cast<std::size_t>(slot)];
    }
    SpotProgram& p_;
};

SpotProgram::SpotProgram(SpotProgramOptions options, SpotSubsystems pages)
    : options_(std::move(options)),
      state_(std::make_unique<SpotState>()),
      frame_(spot_remote_profile()),
      pages_(std::move(pages)) {
    if (options_.app_folder.empty()) options_.app_folder = app_folder();
    if (!options_.app_folder.empty() && options_.app_folder.back() != '/') options_.app_folder += '/';
    process_ = std::make_unique<ProgramProcess>(identity(), options_.app_folder);
    if (!options_.seconds)
        options_.seconds = [] { return static_cast<double>(app_clock().monotonic_ms()) / 1000.0; };
    if (!options_.unusable_drive)
        options_.unusable_drive = [](const std::string& f) { return on_unusable_drive(f); };
    if (!options_.fatal_message) options_.fatal_message = fatal_message_box;
    if (!options_.font_message) options_.font_message = open_error_box;
}

SpotProgram::~SpotProgram() {
    release_parts();
    audio_.reset();
    process_->close_message_filters();
    loop_timer_.reset();
    aggiornameter_.reset();
    mpv_sincro_video_.reset();
    data_.reset();
    if (settings_) ports().withdraw<SettingsSaving>(*settings_);
    settings_.reset();
    if (message_window_) ports().withdraw<MessageWindowHiding>(*message_window_);
    message_window_.reset();
    main_.reset();
    hub_.reset();
    set_ui_texts(nullptr);
}

void SpotProgram::release_parts() {
    if (loop_) loop_->join(nullptr);
    link_part_ = nullptr;
    prelisten_part_ = nullptr;
    shell_part_ = nullptr;
    element_windows_part_ = nullptr;
    customers_ = nullptr;
    reports_ = nullptr;
    // The parts go in their order; while one goes, the others' objects it reaches are still there.
    frame_.release_parts();
}

SpotStudioLink* SpotProgram::studio() { return link_part_ ? link_part_->studio() : nullptr; }
SpotPrelisten* SpotProgram::prelisten() { return prelisten_part_ ? prelisten_part_->prelisten() : nullptr; }
SpotRecorder* SpotProgram::recorder() { return prelisten_part_ ? prelisten_part_->recorder() : nullptr; }
SpotSpeech* SpotProgram::speech() { return prelisten_part_ ? prelisten_part_->speech() : nullptr; }
SpeechJob* SpotProgram::speech_job() { return prelisten_part_ ? prelisten_part_->speech_job() : nullptr; }
SpotShell* SpotProgram::shell() { return shell_part_ ? shell_part_->shell() : nullptr; }

bool SpotProgram::connected() const { return link_part_ && link_part_->studio()->connected(); }

void SpotProgram::edit_in_audio_editor(const playout_element& element) {
    if (prelisten_part_) prelisten_part_->edit_in_audio_editor(element);
}

void SpotProgram::ask_with_buttons(const std::string& question, const std::string& buttons,
                                   std::function<void(int)> then) {
    spot_ask_with_buttons(state_->config.texts.text(44), question, buttons, main_ ? main_->form() : nullptr,
                          std::move(then));
}

int SpotProgram::run() {
    if (!start()) return frame_.missing_ports().empty() ? 0 : 3;
    frame_.main_loop();
    finish();
    return 0;
}

bool SpotProgram::start() {
    if (!prepare_data_folder()) return false;  // 1
    start_hub();                               // 2
    read_installation_settings();              // 3
    make_main_loop();                          // 4
    if (!load_language()) return false;        // 5
    make_audio();
    make_data_files();
    make_settings();     // 6
    make_main_window();  // 7, 8
    // 9. One running copy per data folder: a second start brings the first to the front.
    if (process_->activate_previous_instance()) return false;
    if (!process_->single_instance_check()) return false;
    read_settings();  // 10
    if (!assemble_parts()) return false;
    frame_.startup_step(StartupStep::studio_link);
    create_timers();  // 11
    prepare_cards();  // 12
    // 13.
    state_->program.user_agent = user_agent(identity());
    start_audio();         // 14-17
    show_main_window();    // 18-20
    check_installation();  // 21-23
    start_main_loop();     // 24
    return true;
}

// 1. A data folder on a network or optical drive ends the program at once, without a log line.
bool SpotProgram::prepare_data_folder() {
    const std::string& app = options_.app_folder;
    if (options_.unusable_drive(app)) {
        std::fprintf(stderr, "%s: %s is not on a local drive\n", identity().name.c_str(), app.c_str());
        return false;
    }
    process_->prepare_data_folder();
    return true;
}

void SpotProgram::start_hub() {
    note_ui_thread();
    set_ui_texts(&state_->config.texts);
    hub_ = std::make_unique<MessageHub>();
    hub_->install();
    // Texts elided where they do not fit, with their whole text as tooltip; windows kept on the screen.
    install_text_fit();
    install_screen_fit();
}

// 3. The font table's defaults and the STARTUP line; the installation's settings (code page,
// password key).
void SpotProgram::read_installation_settings() {
    spot_default_fonts(state_->config.font_table.all());
    process_->log_startup();
    const ProgramSettings installation =
        read_program_settings(options_.app_folder + std::string(kSpotProgramSettingsFileName));
    for (const std::string& note : installation.notes) write_debug_log(note);
    if (installation.password_key) options_.password_key = *installation.password_key;
    if (options_.audio_test_input.empty()) options_.audio_test_input = installation.audio_test_input;
    if (!installation.code_page.empty() && set_ansi_code_page(installation.code_page))
        write_debug_log("Code page " + installation.code_page);
}

// 4. The tables are made with the state; the loop's clock starts now.
void SpotProgram::make_main_loop() {
    loop_ = std::make_unique<SpotMainLoop>(
        SpotLoopHooks{[this] {
                          const SpotDataTables& s = state_->spot;
                          return s.customers_modified != 0 || s.sequences_modified != 0 ||
                                 s.banners_modified != 0;
                      },
                      [this] { save_and_send(); }, [this] { set_close_request("1"); }},
        options_.seconds);
}

bool SpotProgram::load_language() {
    SpotState& state = *state_;
    const LanguageLoadResult language = process_->load_texts(state.config.texts, state.config.language_list);
    if (!language.loaded) {
        options_.fatal_message(main_caption(identity()), language_failure_text(language));
        return false;
    }
    inizializza_globali(state);
    return true;
}

// 5. The data files with their repairs; the studio's data files follow the breaks, and the fields the
// descriptions settle are settled once the records are loaded, and then count as a change.
void SpotProgram::make_data_files() {
    SpotState& state = *state_;
    calendar_ = std::make_unique<SpotHolidayCalendar>(state);
    data_ = std::make_unique<SpotDataFiles>(SpotDataView::of(state), SpotDataPorts{.messages = messages_,
                                                                                  .calendar = calendar_.get(),
                                                                                  .media = &audio_->engine(),
                                                                                  .placeholders = placeholders_.get(),
                                                                                  .events = this});
    loaders_ = std::make_unique<StudioDataLoaders>(state.random, state.media, state.program.genre_names.all(),
                                                   state.config.texts, options_.app_folder, messages_);
    describer_ = std::make_unique<SpotElementDescriber>(spot_description_tables(state));
    audio_->engine().ports().properties = this;
    real_durations_ = std::make_unique<StudioRealDurations>(*state.config.studio_settings, state.config.texts);
    schedule_ = std::make_unique<BreakSchedule>(
        ScheduleView::of(state), SchedulePorts{describer_.get(), real_durations_.get(), data_.get(), &messages_});
}

std::string SpotProgram::descrivi_proprieta(const playout_element& element) {
    return describer_->describe_properties(element);
}

void SpotProgram::sequences_loaded() {
    SpotState& state = *state_;
    breaks_changed(state.breaks);
    loaders_->CanzoneCaricaGeneri();
    loaders_->load_url_table();
    loaders_->load_agenda_file();
    if (settle_record_items(std::span(state.breaks.sequence_table), state.config.texts))
        state.spot.sequences_modified = -1;
}

void SpotProgram::customers_loaded() {
    SpotState& state = *state_;
    if (settle_record_items(std::span(state.breaks.customer_table), state.config.texts))
        state.spot.customers_modified = -1;
}

void SpotProgram::banners_loaded() {
    SpotState& state = *state_;
    if (settle_record_items(std::span(state.spot.banner_table.all()), state.config.texts))
        state.spot.banners_modified = -1;
}

// 6. The genre counts are made with the state; the font table's file.
void SpotProgram::make_settings() {
    font_check_ = std::make_unique<InstalledFontCheck>(std::span<font_record>(), options_.font_message);
    sound_devices_ = std::make_unique<EngineSoundDevices>(audio_->engine().devices(), state_->config.texts);
    column_widths_ = std::make_unique<ListViewColumnWidths>(
        [this](int list) { return main_ ? main_->list(list) : static_cast<ListView*>(nullptr); });
    SpotSettingsPorts p;
    p.devices = sound_devices_.get();
    p.fonts = font_check_.get();
    p.grid_lines = &grid_lines_;
    p.columns = column_widths_.get();
    p.meters = &meter_colours_;
    settings_ = std::make_unique<SpotSettings>(*state_, p, messages_, options_.password_key,
                                               main_caption(identity()));
    settings_->files().load_fonts([](std::span<font_record> fonts) { spot_default_fonts(fonts); });
    ports().provide<SettingsSaving>(*settings_);
}

// 7, 8. The main window with the program's caption, the hub delivering to it; its controls and menu,
// the progress and message windows.
void SpotProgram::make_main_window() {
    main_ = std::make_unique<SpotMainWindow>(
        main_caption(identity()), [this](bool& cancel) { Win_1_Close(cancel); },
        [this] {
            if (loop_) loop_->activity();
        });
    // The connection panel shows the studio of the settings.
    settings_->files().set_connection_panel(main_.get());
    hub_->set_handler(main_->form(),
                      [this](std::uint32_t number, std::intptr_t w, std::intptr_t l,
                             const std::string& text) { Win_1_MessageProc(number, w, l, text); });
    // The session ends: nobody is there to answer the disconnect questions.
    process_->install_end_signals(main_->form(), [this] {
        write_debug_log("Session end requested");
        end_now("1");
    });
    install_fonts(options_.app_folder + "Fonts/");
    not_applicable("OLE start");
    build_main_window();
    make_progress_windows();
    message_window_ = build_message_window(
        main_->form(), state_->config.texts,
        [this](QWidget* window) {
            QWidget* reference = QApplication::activeWindow() ? QApplication::activeWindow() : main_->form();
            move_to_owner_monitor(window, reference);
        },
        kSpotMessageStyle);
    ports().provide<MessageWindowHiding>(*message_window_);
    register_handlers();
}

// 10. The folders, the data folder's check and the settings files.
void SpotProgram::read_settings() {
    const std::string& app = options_.app_folder;
    make_folders(app, profile());
    if (!process_->data_folder_writable()) {
        const LanguageTexts& texts = state_->config.texts;
        show_message(texts.text(19), texts.text(191) + kCrLf + app, kMessageError);
    }
    settings_->caricaconfigurazione();
}

// The audio engine the parts play on, made once the installation's settings are read and started in
// steps 14-17. The sound system lists its devices meanwhile on a thread of its own, while the data
// files, the settings and the main window are made, so that the start of the audio finds the list.
void SpotProgram::make_audio() {
    AudioEngineOptions o;
    o.kit = options_.audio_kit;
    o.test_input = options_.audio_test_input;
    o.program_key = options_.password_key;
    ElementVideoSettings video;
    if (QGuiApplication::platformName() == "offscreen")
        video.extra_options = {{"vo", "null"}, {"audio-fallback-to-null", "yes"}};
    placeholders_ = std::make_unique<SpotPlaceholderTexts>(state_->config);
    audio_ = std::make_unique<SpotAudio>(SpotAudioTables::of(*state_), o, AudioEnginePorts{}, std::move(video),
                                         placeholders_.get());
    audio_->set_request_file([this](const std::string& name, int kind) {
        if (SpotStudioLink* s = studio()) s->request_file(name, kind);
    });
    audio_->kit().list_devices_ahead();
}

bool SpotProgram::assemble_parts() {
    SpotSubsystems parts = std::move(pages_);
    prelisten_part_ = &parts.add(std::make_unique<SpotPrelistenPart>());
    shell_part_ = &parts.add(std::make_unique<SpotShellPart>());
    link_part_ = &parts.add(std::make_unique<SpotLinkPart>());
    reports_ = &parts.add(std::make_unique<SpotReports>());
    customers_ = &parts.add(std::make_unique<SpotCustomers>());
    element_windows_part_ = &parts.add(std::make_unique<SpotElementWindowsPart>());
    frame_.assemble(*this, std::move(parts));
    loop_->join(ports().find<LinkSlotWatch>());
    // A part that lacks a port it requires cannot run: the program's make-up is wrong.
    if (const std::string missing = frame_.missing_ports_text(); !missing.empty()) {
        options_.fatal_message(main_caption(identity()), missing);
        return false;
    }
    return true;
}

// 11. The timers of the start-up: the meters' and the video's here, the others' in their parts.
void SpotProgram::create_timers() {
    // The pre-listen and recorder meters, the recorded time, the silence rule.
    aggiornameter_ = std::make_unique<NamedTimer>("aggiornameter", 75);
    aggiornameter_->set_handler([this] { audio_->engine().aggiornameter_Timer(); });
    mpv_sincro_video_ = std::make_unique<NamedTimer>("MPVSincroVideo", 3000);
    mpv_sincro_video_->set_handler([this] {
        if (audio_->MPVSincroVideo_Timer())
            if (SpotPrelisten* p = prelisten()) p->window().refresh_title();
    });
    frame_.startup_step(StartupStep::timers);
}

// 12. The common dialog object comes with the windows that use it; the cards have no mixer yet.
void SpotProgram::prepare_cards() {
    for (card_record& card : state_->audio.vornacard.all()) {
        card.mixerhandle = 0;
        card.mixerhandlemono = 0;
        card.card_handle_3 = 0;
        card.card_handle_4 = 0;
    }
}

// 14-17. The audio library's versions, the no-sound device, the options and the cards; the meters and
// the video's re-alignment run for the whole life of the main window.
void SpotProgram::start_audio() {
    // The audio kit decodes, mixes and encodes itself: there is no library whose version the
    // original lists (Bass.dll, BassMix.dll, ...).
    not_applicable("The audio library's version lines");
    audio_->start(state_->program.user_agent);
    aggiornameter_->set_enabled(true);
    mpv_sincro_video_->set_enabled(true);
    frame_.startup_step(StartupStep::audio);
}

// 18-20. The main window in its place; the customer card; the messages other processes may send and
// the processor of the user-interface thread.
void SpotProgram::show_main_window() {
    restore_window_placement(main_->form(), kPlacementKey, identity().title, "Win_1");
    main_->form()->show();
    frame_.startup_step(StartupStep::shown);
    main_->set_status_text(1, main_caption(identity()));
    process_->open_message_filters([this] { bring_to_front(main_ ? main_->form() : nullptr); });
    pin_thread_to_processor();
    aggiornameter_->set_enabled(true);
}

// 21-23. The folders again, the list and display fonts, the components; no run time to install here,
// the outside programs come from the system and are never downloaded.
void SpotProgram::check_installation() {
    make_folders(options_.app_folder, profile());
    frame_.startup_step(StartupStep::list_look);
    // The versions are asked once the window is on the screen: libcurl loads for its version.
    QTimer::singleShot(0, qApp,
                       [] { guarded("check_components", [] { check_components(-1, qVersion()); }); });
    not_applicable("The x86 runtime redistributable");
    const OutsidePrograms programs;
    for (const char* program : {"ffmpeg", "deno"}) {
        if (programs.find(program).empty())
            write_debug_log(std::string(program) + " is not installed: install the system's package");
    }
}

// 24. The main loop's one-second tick; the demo connection.
void SpotProgram::start_main_loop() {
    not_applicable("explorerframe.dll");
    loop_timer_ = std::make_unique<QTimer>();
    loop_timer_->setTimerType(Qt::PreciseTimer);
    loop_timer_->setInterval(1000);
    QObject::connect(loop_timer_.get(), &QTimer::timeout,
                     [this] { guarded("main loop", [&] { loop_->turn(); }); });
    loop_timer_->start();
    started_ = true;
    frame_.startup_step(StartupStep::ready);
}

void SpotProgram::make_progress_windows() {
    progress_side_ = std::make_unique<ProgressSide>(*this);
    progress_ = std::make_unique<ProgressWindows>(*progress_side_);
    progress_->build_progress_window();
    progress_->build_download_progress_window();
    ports().provide<OperatorProgress>(*progress_);
    ports().provide<DownloadProgress>(*progress_);
    settings_->set_progress(progress_.get());
}

void SpotProgram::build_main_window() {
    SpotState& state = *state_;
    const LanguageTexts& texts = state.config.texts;
    const std::string& app = options_.app_folder;
    questions_ = std::make_unique<SpotQuestions>(texts, main_->form());
    menu_ = std::make_unique<SpotMenu>(app, texts, state.program.thread_table, frame_.menu_commands(),
                                       *questions_, messages_, [this] { return connected(); });
    main_->crea_menu(build_spot_menu_table(texts), [this](int id) { menu_->Win_1_MenuEvent(id); });
    main_->set_caption_prefix(identity().name + " " + identity().version);
    main_->crea_finestra_principale(texts);
    // The studio link closes its slots when it disconnects; the upload list is the studio's of the last
    // connection (none before the first one).
    main_->set_clear_local_data([this, &texts, app](std::int32_t mode) {
        SpotStudioLink* studio = this->studio();
        const LocalDataCleanup cleanup{studio ? studio->link().queue().list_file() : std::string(),
                                       texts.text(1178), texts.text(328)};
        clear_local_data(app, mode, cleanup, messages_);
    });
    ports().provide<SpotConnectionView>(*main_);
    pickers_ = std::make_unique<SpotPickers>(state.spot, state.breaks, state.media, texts, messages_, *schedule_,
                                             [this] { main_->maintab_Change(); });
    for (SpotCommandOwner owner : {SpotCommandOwner::random_file_confirm, SpotCommandOwner::event_confirm,
                                   SpotCommandOwner::url_confirm, SpotCommandOwner::video_site_confirm}) {
        main_->set_command_target(owner, [this](int index) {
            CommandButton* b = main_->command_button(index);
            confirm_picker(*pickers_, index, b ? b->window() : nullptr, main_->form());
        });
    }
}

void SpotProgram::register_handlers() {
    MessageTable& m = frame_.messages();
    m.on(WM_APP_QUIT_REQUEST, [this](std::intptr_t w, std::intptr_t, const std::string&) {
        write_debug_log("Close Vorna SPOT on message request=" + std::to_string(w));
        end_now(std::to_string(w));
    });
    for (std::uint32_t n :
         {WM_APP_PROGRESS_TEXT, WM_APP_PROGRESS_END, WM_APP_PROGRESS_LABEL, WM_APP_PROGRESS_VALUE})
        m.on(n, [this, n](std::intptr_t w, std::intptr_t l, const std::string& text) {
            progress_message(*progress_, n, w, l, text);
        });
    // The audio engine's messages.
    m.on(WM_APP_STREAM_META, [this](std::intptr_t w, std::intptr_t l, const std::string&) {
        if (audio_) audio_->read_stream_tags(static_cast<audio::Handle>(w), static_cast<std::int32_t>(l));
    });
    m.on(WM_APP_BASS_SYNC, [this](std::intptr_t w, std::intptr_t l, const std::string&) {
        if (audio_) audio_->engine().syncproc(static_cast<audio::Handle>(w), static_cast<std::uint32_t>(l));
    });
    m.on(WM_APP_OVERLAY_CUE, [this](std::intptr_t w, std::intptr_t l, const std::string&) {
        if (audio_) audio_->run_midstream_tag(static_cast<audio::Handle>(w), static_cast<int>(l));
    });
    m.on(WM_APP_WASAPI_NOTIFY, [this](std::intptr_t w, std::intptr_t l, const std::string&) {
        if (audio_) audio_->engine().WASAPINOTIFYPROC(w, l);
    });
    m.on(WM_APP_VIDEO_WAKEUP, [this](std::intptr_t w, std::intptr_t, const std::string&) {
        if (ElementVideo* video = audio_ ? audio_->video() : nullptr)
            video->mpvcodaeventi(static_cast<std::uint32_t>(w));
    });
    MenuCommands& c = frame_.menu_commands();
    // The clean-up closes every connection: while connected the disconnect questions come first (they
    // offer to send what changed), and the clean-up follows once the link is closed.
    c.on(102, [this] {
        SpotStudio* studio = ports().find<SpotStudio>();
        if (connected() && studio) {
            main_->run_after_disconnect([this] { main_->clear_local_data(-1); });
            studio->connect_or_disconnect();
            return;
        }
        main_->clear_local_data(-1);
    });
    c.on(104, [this] { exit_program(); });
    c.on(806,
         [this] { vorna::send_logs(state_->program.thread_table, state_->config.texts, identity().name); });
}

void SpotProgram::Win_1_Close(bool& cancel) {
    cancel = true;
    if (connected()) {
        studio()->connect_or_disconnect();
        return;
    }
    set_close_request("1");
}

void SpotProgram::exit_program() {
    if (!connected()) {
        set_close_request("1");
        return;
    }
    // The disconnect path asks its questions first; the program ends once the connection is closed.
    exiting_ = true;
    main_->run_after_disconnect([this] {
        if (exiting_) set_close_request("1");
    });
    studio()->connect_or_disconnect();
}

void SpotProgram::keep_running_after_disconnect() {
    exiting_ = false;
    if (main_) main_->run_after_disconnect(nullptr);
}

void SpotProgram::end_now(const std::string& code) {
    // Changed data are written before the program ends: nothing the operator did is lost.
    SpotDataTables& s = state_->spot;
    if (s.customers_modified) data_->save_customers_file();
    if (s.sequences_modified) data_->save_sequences_file();
    if (s.banners_modified) data_->save_banners_file();
    set_close_request(code);
}

void SpotProgram::save_and_send() {
    // Without the control connection the data stay as they are and the flags stay set.
    if (!connected()) return;
    studio()->save_zip_send();
}

void SpotProgram::Win_1_MessageProc(std::uint32_t number, std::intptr_t w, std::intptr_t l,
                                    const std::string& text) {
    if (frame_.messages().handle(number, w, l, text)) return;
    // A number no part handles is not one of the spot program's messages and is dropped (told once).
    if (!show_posted_message(number, text) && unhandled_messages_.insert(number).second)
        write_debug_log("Spot window-message hub: WM_APP+" + std::to_string(number - WM_APP) +
                        " is not a message of this program");
}

void SpotProgram::finish() {
    fine_programma();
    process_->log_exit();
    if (main_ && main_->form()) main_->form()->hide();
}

void SpotProgram::fine_programma() {
    ended_ = true;
    guarded("fine_programma", [&] {
        // 1.
        frame_.end_step(EndStep::sockets, "fine_programma");
        // 2.
        if (aggiornameter_) aggiornameter_->set_enabled(false);
        if (loop_timer_) loop_timer_->stop();
        // 3. The main window's placement and the parts' windows' (the pre-listen window's goes with its
        // end below; the spot program has no remote folders window).
        if (main_ && main_->form())
            save_window_placement(main_->form(), kPlacementKey, identity().title, "Win_1");
        frame_.end_step(EndStep::placements, "fine_programma");
        // 4.
        if (settings_) settings_->salvaconfigurazione();
        // 5-7. The recorder's take, the pre-listen's pending edits and streams and its placement, then
        // the audio devices and the audio kit; the sockets library has no counterpart.
        frame_.end_step(EndStep::audio, "fine_programma");
        if (audio_) audio_->stop();
        not_applicable("InetUninitialize");
        // 8.
        process_->close_message_filters();
        process_->release_instance();
        not_applicable("OleUninitialize");
        // 9.
        frame_.set_close_request("CLOSE");
    });
}

}  // namespace vorna
