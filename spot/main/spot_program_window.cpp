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
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/qt_text.h"
#include "remote/process/program_settings.h"
#include "remote/records/window_messages.h"
#include "remote/settings/display_fonts.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/language.h"
#include "remote/settings/message_window.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/shell_context.h"
#include "remote/settings/window_placement.h"
#include "remote/songs/validity_rules.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_files.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_local_data.h"
#include "spot/main/spot_pickers_window.h"
#include "spot/main/spot_question_window.h"
#include "spot/main/spot_reports_window.h"
#include "spot/studiolink/spot_studio_link.h"

namespace vorna {

namespace {

constexpr const char* kCrLf = "\r\n";

void not_applicable(std::string_view step) {
    write_debug_log(std::string(step) + " does not apply on this system");
}

// The timers of step 11: name, interval in ms, enabled at once.
struct StartTimer {
    const char* name;
    int interval;
    bool enabled;
};
constexpr StartTimer kTimers[] = {
    {"aggiornameter", 75, false},           {"aggiornaonda", 500, false},
    {"tmcopertinapreascolto", 1000, false}, {"MPVSincroVideo", 3000, false},
    {"trasferisciplaylist", 1000, false},   {"trasferiscicliente", 1000, false},
    {"trasferiscinuovi", 1000, false},      {"trasferiscinotizie", 1000, false},
    {"lampeggiatermina", 500, false},       {"serverkeepalive", 55000, true},
};

// The part each timer's event procedure belongs to.
const char* timer_owner(std::string_view name) {
    if (name == "trasferisciplaylist" || name == "trasferiscicliente" || name == "trasferiscinotizie")
        return "Spot upload timers";
    if (name == "trasferiscinuovi" || name == "lampeggiatermina") return "Spot transfers";
    return "Spot audio engine and pre-listen";
}

}  // namespace

SpotProgram::SpotProgram(SpotProgramOptions options)
    : options_(std::move(options)), state_(std::make_unique<SpotState>()) {
    if (options_.app_folder.empty()) options_.app_folder = app_folder();
    if (!options_.app_folder.empty() && options_.app_folder.back() != '/') options_.app_folder += '/';
    process_ = std::make_unique<ProgramProcess>(options_.identity, options_.app_folder);
    if (!options_.seconds)
        options_.seconds = [] { return static_cast<double>(app_clock().monotonic_ms()) / 1000.0; };
    if (!options_.unusable_drive)
        options_.unusable_drive = [](const std::string& f) { return on_unusable_drive(f); };
    if (!options_.fatal_message) options_.fatal_message = fatal_message_box;
    if (!options_.font_message) options_.font_message = open_error_box;
}

SpotProgram::~SpotProgram() {
    audio_.reset();
    process_->close_message_filters();
    if (studio_) ports_.withdraw<SpotStudio>(*studio_);
    studio_.reset();
    reports_.reset();
    customers_.reset();
    loop_timer_.reset();
    timers_.clear();
    data_.reset();
    settings_.reset();
    message_window_.reset();
    main_.reset();
    hub_.reset();
    set_ui_texts(nullptr);
}

bool SpotProgram::connected() const { return studio_ && studio_->connected(); }

bool SpotProgram::transfers_busy() const { return studio_ && studio_->transfers_busy(); }

NamedTimer* SpotProgram::timer(std::string_view name) const {
    for (const auto& t : timers_)
        if (t->name() == name) return t.get();
    return nullptr;
}

void SpotProgram::set_close_request(const std::string& code) {
    close_request_ = code;
    if (!code.empty() && loop_running_) QCoreApplication::exit(0);
}

int SpotProgram::run() {
    if (!start()) return 0;
    if (close_request_.empty()) {
        const bool quit_on_last = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        loop_running_ = true;
        while (close_request_.empty()) QApplication::exec();
        loop_running_ = false;
        QGuiApplication::setQuitOnLastWindowClosed(quit_on_last);
    }
    finish();
    return 0;
}

bool SpotProgram::start() {
    SpotState& state = *state_;
    const std::string& app = options_.app_folder;
    const ProgramIdentity& id = options_.identity;

    // 1. A data folder on a network or optical drive ends the program at once, without a log line.
    if (options_.unusable_drive(app)) {
        std::fprintf(stderr, "%s: %s is not on a local drive\n", id.name.c_str(), app.c_str());
        return false;
    }
    process_->prepare_data_folder();

    // 2.
    note_ui_thread();
    set_ui_texts(&state.config.texts);
    hub_ = std::make_unique<MessageHub>();
    hub_->install();

    // 3. The font table's defaults and the STARTUP line; the installation's settings (code page,
    // password key).
    spot_default_fonts(state.config.font_table.all());
    process_->log_startup();
    const ProgramSettings installation =
        read_program_settings(app + std::string(kSpotProgramSettingsFileName));
    for (const std::string& note : installation.notes) write_debug_log(note);
    if (installation.password_key) options_.password_key = *installation.password_key;
    if (!installation.code_page.empty() && set_ansi_code_page(installation.code_page))
        write_debug_log("Code page " + installation.code_page);

    // 4. The tables are made with the state; the loop's clock starts now.
    loop_ = std::make_unique<SpotMainLoop>(
        SpotLoopHooks{[this] {
                          if (studio_) studio_->connection_slots().tcp_timeout();
                      },
                      [this] {
                          const SpotDataTables& s = state_->spot;
                          return s.customers_modified != 0 || s.sequences_modified != 0 ||
                                 s.banners_modified != 0;
                      },
                      [this] { save_and_send(); }, [this] { return transfers_busy(); },
                      [this] { set_close_request("1"); }},
        options_.seconds);

    // 5. The language, then the tables' start values.
    const LanguageLoadResult language = process_->load_texts(state.config.texts, state.config.language_list);
    if (!language.loaded) {
        options_.fatal_message(main_caption(id), language_failure_text(language));
        return false;
    }
    inizializza_globali(state);
    data_ = std::make_unique<SpotDataFiles>(SpotDataView::of(state));
    data_->services().show_message = [](std::string_view title, std::string_view text, int kind) {
        show_message(title, text, kind);
    };
    data_->services().report_wrong_file_version = [](std::string_view path, float version) {
        report_wrong_file_version(path, version);
    };
    data_->services().read_minilist_file = [&state](std::string& path, bool check) {
        return read_minilist_file(path, check, state.config.texts);
    };
    // The calendar of an item: expired after its last day, not started before its first, else the
    // shared validity test (weekdays, day and week parity, months, holidays).
    data_->services().check_calendario_spot = [&state](const validity_rule& rule, std::int32_t day) {
        if (day <= 0) day = today_day_number();
        std::int32_t first = rule.first_day, last = rule.last_day;
        yearless_range_to_this_year(first, last);
        const bool wraps = last > 0 && last < first;
        if (!wraps && last > 0 && day > last) return 3;
        if (!wraps && first > 0 && day < first) return 2;
        return check_calendario(rule, day, state.program.holiday_table.all());
    };
    data_->services().validity_rule_text = [&state](const validity_rule& rule) {
        return validity_rule_text(rule, state.config.texts);
    };

    // 6. The genre counts are made with the state; the font table's file.
    settings_ =
        std::make_unique<SpotSettings>(state, settings_services(), options_.password_key, main_caption(id));
    settings_->files().load_fonts([](std::span<font_record> fonts) { spot_default_fonts(fonts); });

    // 7. The main window with the program's caption.
    main_ = std::make_unique<SpotMainWindow>(
        main_caption(id), [this](bool& cancel) { Win_1_Close(cancel); },
        [this] {
            if (loop_) loop_->activity();
        });
    hub_->set_handler(main_->form(),
                      [this](std::uint32_t number, std::intptr_t w, std::intptr_t l,
                             const std::string& text) { Win_1_MessageProc(number, w, l, text); });
    process_->install_end_signals(main_->form(), [this] {
        write_debug_log("Session end requested");
        bool cancel = false;
        Win_1_Close(cancel);
    });

    // 8.
    install_fonts(app + "Fonts/");
    not_applicable("OLE start");
    build_main_window();
    not_built("Spot progress windows");
    message_window_ = build_message_window(
        main_->form(), state.config.texts,
        [this](QWidget* window) {
            QWidget* reference = QApplication::activeWindow() ? QApplication::activeWindow() : main_->form();
            move_to_owner_monitor(window, reference);
        },
        kSpotMessageStyle);

    // 9. One running copy per data folder: a second start brings the first to the front.
    if (process_->activate_previous_instance()) return false;
    if (!process_->single_instance_check()) return false;

    // 10.
    make_spot_folders(app);
    if (!process_->data_folder_writable()) {
        show_message(state.config.texts.text(19), state.config.texts.text(191) + kCrLf + app, kMessageError);
    }
    settings_->caricaconfigurazione();
    make_studio_link();

    // 11.
    create_timers();

    // 12. The common dialog object comes with the windows that use it; the cards have no mixer yet.
    for (card_record& card : state.audio.vornacard.all()) {
        card.mixerhandle = 0;
        card.mixerhandlemono = 0;
        card.card_handle_3 = 0;
        card.card_handle_4 = 0;
    }

    // 13.
    state.program.user_agent = user_agent(id);

    // 14-17. The audio library's versions, the no-sound device, the options and the cards.
    log_audio_versions();
    start_audio();

    // 18.
    restore_window_placement(main_->form(), kPlacementKey, id.title, "Win_1");
    main_->form()->show();

    // 19.
    if (customers_) customers_->build_card();
    main_->set_status_text(1, main_caption(id));

    // 20. The messages other processes may send; the processor of the user-interface thread.
    process_->open_message_filters([this] { bring_to_front(main_ ? main_->form() : nullptr); });
    pin_thread_to_processor();
    if (NamedTimer* meter = timer("aggiornameter")) meter->set_enabled(true);

    // 21.
    make_spot_folders(app);
    not_built("Spot fonts and colours: imposta_caratteri");
    not_built("Spot run-time component check");

    // 22, 23. No run time to install here; the outside programs come from the system and are never
    // downloaded.
    not_applicable("The x86 runtime redistributable");
    const OutsidePrograms programs;
    for (const char* program : {"ffmpeg", "deno"}) {
        if (programs.find(program).empty())
            write_debug_log(std::string(program) + " is not installed: install the system's package");
    }

    // 24.
    not_applicable("explorerframe.dll");
    loop_timer_ = std::make_unique<QTimer>();
    loop_timer_->setTimerType(Qt::PreciseTimer);
    loop_timer_->setInterval(1000);
    QObject::connect(loop_timer_.get(), &QTimer::timeout,
                     [this] { guarded("main loop", [&] { loop_->turn(); }); });
    loop_timer_->start();
    started_ = true;
    if (options_.demo_connect && studio_) {
        write_debug_log("Demo connection requested");
        studio_->demo_connect(options_.demo_port);
    }
    return true;
}

// The studio link on the program's slices, with the program's messages, texts, later work, folders
// and the main window's side of the connection (the SpotConnectionView port, when provided).
void SpotProgram::make_studio_link() {
    SpotState& state = *state_;
    SpotLinkServices s;
    s.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    s.text = [&state](int n) { return state.config.texts.text(n); };
    s.after = [](int ms, std::function<void()> then) {
        QTimer::singleShot(ms, qApp, [then = std::move(then)] { guarded("after", then); });
    };
    s.view = [this] { return ports_.find<SpotConnectionView>(); };
    s.popup_menu = [this](const std::vector<std::string>& entries, std::function<void(int)> then) {
        if (SpotConnectionView* v = ports_.find<SpotConnectionView>()) {
            v->popup_menu(entries, std::move(then));
        } else {
            not_built("Spot main window: the pop-up menus");
        }
    };
    s.ask = [this](const std::string& caption, const std::string& text, int flags,
                   std::function<void(int)> then) {
        if (SpotConnectionView* v = ports_.find<SpotConnectionView>()) {
            v->ask_question(caption, text, flags, std::move(then));
        } else if (then) {
            then(0);
        }
    };
    s.make_folders = [this] { make_spot_folders(options_.app_folder); };
    s.not_built = [this](std::string_view what) { not_built(what); };
    s.folder_list = [&state](int i) {
        return i >= 0 && i < 514 ? state.config.folder_texts[static_cast<std::size_t>(i)] : std::string();
    };
    s.caricaconfigstudio = [this] { settings_->caricaconfigstudio(); };
    s.program_file_name = options_.identity.name;
    s.program_version = options_.identity.version;
    s.password_key = options_.password_key;
    studio_ = std::make_unique<SpotStudioLink>(
        SpotLinkTables{state.link, state.config, state.breaks, state.spot, state.program.holiday_table.all()},
        *data_, std::move(s));
    ports_.provide<SpotStudio>(*studio_);
}

void SpotProgram::build_main_window() {
    SpotState& state = *state_;
    const LanguageTexts& texts = state.config.texts;
    const std::string& app = options_.app_folder;
    auto studio = [this]() -> SpotStudio* { return ports_.find<SpotStudio>(); };
    SpotMenuServices m;
    m.connected = [this] { return connected(); };
    m.show_message = [](std::string_view title, std::string_view text, int kind) {
        show_message(title, text, kind);
    };
    m.ask_with_buttons = [this, &texts](const std::string& q, const std::string& b,
                                        std::function<void(int)> then) {
        spot_ask_with_buttons(texts.text(44), q, b, main_ ? main_->form() : nullptr, std::move(then));
    };
    // The clean-up closes every connection: while connected the disconnect questions come first (they
    // offer to send what changed), and the clean-up follows once the link is closed.
    m.clear_local_data = [this, studio] {
        if (connected() && studio()) {
            main_->run_after_disconnect([this] { main_->clear_local_data(-1); });
            studio()->connect_or_disconnect();
            return;
        }
        main_->clear_local_data(-1);
    };
    m.close_main_window = [this] {
        bool cancel = false;
        Win_1_Close(cancel);
    };
    m.save_zip_send = [studio] {
        SpotStudio* s = studio();
        return s && s->save_zip_send();
    };
    m.open_template = [this](const std::string& path, const std::string& caption) {
        ports_.use<SpotReportWindows>("Spot template editor: build_rtf_editor_window",
                                      [&](SpotReportWindows& r) { r.open_template(path, caption); });
    };
    menu_ = std::make_unique<SpotMenu>(app, texts, state.program.thread_table, std::move(m));
    main_->crea_menu(build_spot_menu_table(texts), [this](int id) { menu_->Win_1_MenuEvent(id); });
    main_->set_caption_prefix(options_.identity.name + " " + options_.identity.version);
    main_->crea_finestra_principale(texts);
    main_->set_connect_toggle([this, studio] {
        if (SpotStudio* s = studio()) {
            s->connect_or_disconnect();
        } else {
            not_built("Spot studio connection: connect_or_disconnect");
        }
    });
    main_->set_clear_local_data([this, &texts, app, studio](std::int32_t mode) {
        LocalDataServices s;
        s.tcp_close = [](int) {};  // the studio link closes its slots when it disconnects
        s.show_message = [](std::string_view title, std::string_view text, int kind) {
            show_message(title, text, kind);
        };
        s.make_folders = [app] { make_spot_folders(app); };
        s.success_title = texts.text(1178);
        s.success_text = texts.text(328);
        clear_local_data(app, mode, s);
    });
    // The pre-listen key (keyboard_table entry 90) starts or stops the pre-listen window's player.
    main_->set_prelisten_key([&state] { return static_cast<int>(state.config.shortcut_table[90].key_code); },
                             [this] { not_built("Spot pre-listen window: play and stop"); });
    ports_.provide<SpotConnectionView>(*main_);
    SpotPlacementServices p;
    p.refresh_page = [this] { main_->maintab_Change(); };
    p.show_message = [](std::string_view title, std::string_view text, int kind) {
        show_message(title, text, kind);
    };
    pickers_ = std::make_unique<SpotPickers>(state.spot, state.breaks, state.media, texts, std::move(p));
    for (SpotCommandOwner owner : {SpotCommandOwner::random_file_confirm, SpotCommandOwner::event_confirm,
                                   SpotCommandOwner::url_confirm, SpotCommandOwner::video_site_confirm}) {
        main_->set_command_target(owner, [this](int index) {
            CommandButton* b = main_->command_button(index);
            confirm_picker(*pickers_, index, b ? b->window() : nullptr, main_->form());
        });
    }
    customers_ = std::make_unique<SpotCustomers>(*this);
    reports_ = std::make_unique<SpotReports>(*this);
}

void SpotProgram::create_timers() {
    for (const StartTimer& entry : kTimers) {
        auto t = std::make_unique<NamedTimer>(entry.name, entry.interval);
        const char* owner = timer_owner(entry.name);
        if (std::string_view(entry.name) == "serverkeepalive") {
            // The keep-alive goes out only while the control connection has a socket.
            t->set_handler([this] {
                if (studio_) studio_->connection_slots().serverkeepalive_Timer();
            });
        } else {
            t->set_handler([this, owner] { not_built(owner); });
        }
        t->set_enabled(entry.enabled);
        timers_.push_back(std::move(t));
    }
}

void SpotProgram::log_audio_versions() {
    // The audio kit decodes, mixes and encodes itself: there is no library whose version the
    // original lists (Bass.dll, BassMix.dll, ...).
    not_applicable("The audio library's version lines");
}

void SpotProgram::start_audio() {
    AudioEngineOptions o;
    o.kit = options_.audio_kit;
    o.program_key = options_.password_key;
    ElementVideoServices video;
    if (QGuiApplication::platformName() == "offscreen")
        video.extra_options = {{"vo", "null"}, {"audio-fallback-to-null", "yes"}};
    audio_ = std::make_unique<SpotAudio>(SpotAudioTables::of(*state_), o, AudioServices{}, std::move(video));
    audio_->start(state_->program.user_agent);
}

SpotSettingsServices SpotProgram::settings_services() {
    SpotSettingsServices s;
    s.files.font_installed = [](const std::string& name) { return font_installed(name); };
    s.files.report_missing_font = [this](const std::string& caption, const std::string& text) {
        options_.font_message(caption, text);
    };
    s.message_box = [](const std::string& title, const std::string& text) {
        show_message(title, text, kMessageError);
    };
    return s;
}

void SpotProgram::Win_1_Close(bool& cancel) {
    cancel = true;
    if (connected()) {
        studio_->connect_or_disconnect();
        return;
    }
    set_close_request("1");
}

void SpotProgram::save_and_send() {
    // Without the control connection the data stay as they are and the flags stay set.
    if (!connected()) return;
    studio_->save_zip_send();
}

void SpotProgram::Win_1_MessageProc(std::uint32_t number, std::intptr_t w, std::intptr_t l,
                                    const std::string& text) {
    if (studio_ && studio_->handle_message(number, w, l, text)) return;
    if (customers_ && customers_->handle_message(number, w)) return;
    switch (number) {
        case WM_APP_QUIT_REQUEST: {
            write_debug_log("Close Vorna SPOT on message request=" + std::to_string(w));
            // Changed data are written before the program ends: nothing the operator did is lost.
            SpotDataTables& s = state_->spot;
            if (s.customers_modified) data_->save_customers_file();
            if (s.sequences_modified) data_->save_sequences_file();
            if (s.banners_modified) data_->save_banners_file();
            set_close_request(std::to_string(w));
            return;
        }
        case WM_APP_STREAM_META:
            if (audio_) audio_->read_stream_tags(static_cast<audio::Handle>(w), static_cast<std::int32_t>(l));
            return;
        case WM_APP_STREAM_TITLE:
            if (audio_) audio_->show_stream_title(static_cast<audio::Handle>(w), text);
            return;
        case WM_APP_VIDEO_WAKEUP:
            if (ElementVideo* video = audio_ ? audio_->video() : nullptr)
                video->mpvcodaeventi(static_cast<std::uint32_t>(w));
            return;
        default:
            if (!show_posted_message(number, text))
                not_built("Spot window-message hub: WM_APP+" + std::to_string(number - WM_APP));
    }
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
        if (studio_) studio_->connection_slots().close_all();
        // 2.
        if (NamedTimer* meter = timer("aggiornameter")) meter->set_enabled(false);
        if (loop_timer_) loop_timer_->stop();
        // 3. The main window's placement (the pre-listen, remote search and remote folders windows are
        // not built yet).
        if (main_ && main_->form())
            save_window_placement(main_->form(), kPlacementKey, options_.identity.title, "Win_1");
        // 4.
        if (settings_) settings_->salvaconfigurazione();
        // 5-7. The audio devices and the audio kit (the pre-listen streams are not built yet); the
        // sockets library has no counterpart.
        if (audio_) audio_->stop();
        not_applicable("InetUninitialize");
        // 8.
        process_->close_message_filters();
        process_->release_instance();
        not_applicable("OleUninitialize");
        // 9.
        close_request_ = "CLOSE";
    });
}

}  // namespace vorna
