// The spot program's start-up, main loop and end.
#include "spot/main/spot_program_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/list_view.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "remote/prelisten/audio_editor_launch.h"
#include "remote/process/program_settings.h"
#include "remote/records/command_codes.h"
#include "remote/records/connection_slot.h"
#include "remote/records/window_messages.h"
#include "remote/settings/display_fonts.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/language.h"
#include "remote/settings/log_archive.h"
#include "remote/settings/message_window.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/progress_windows_window.h"
#include "remote/settings/send_button_window.h"
#include "remote/settings/shell_context.h"
#include "remote/settings/window_placement.h"
#include "remote/songs/covers.h"
#include "remote/songs/song_covers.h"
#include "remote/songs/validity_rules.h"
#include "remote/songs/video_site_window.h"
#include "remote/studiolink/studio_file_offers.h"
#include "spot/elements/spot_element_windows_window.h"
#include "spot/elements/spot_element_wiring.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_files.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_local_data.h"
#include "spot/main/spot_pickers_window.h"
#include "spot/main/spot_question_window.h"
#include "spot/main/spot_reports_window.h"
#include "spot/pickers/spot_folder_files.h"
#include "spot/prelisten/spot_prelisten_window.h"
#include "spot/prelisten/spot_recorder_window.h"
#include "spot/prelisten/spot_speech_window.h"
#include "spot/schedule/spot_validity.h"
#include "spot/schedule/studio_data_loaders.h"
#include "spot/schedule_ui/schedule_item_popups.h"
#include "spot/settings/spot_components.h"
#include "spot/settings/spot_shell_window.h"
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
// The pre-listen window's two timers, aggiornaonda and tmcopertinapreascolto, are its own (its resize
// starts them): SpotProgram::timer finds them there.
constexpr StartTimer kTimers[] = {
    {"aggiornameter", 75, false},         {"MPVSincroVideo", 3000, false},
    {"trasferisciplaylist", 1000, false}, {"trasferiscicliente", 1000, false},
    {"trasferiscinuovi", 1000, false},    {"trasferiscinotizie", 1000, false},
    {"lampeggiatermina", 500, true},      {"serverkeepalive", 55000, true},
};

// The transfer timer of a timer's name.
std::optional<SpotTransferTimer> transfer_timer(std::string_view name) {
    if (name == "trasferisciplaylist") return SpotTransferTimer::trasferisciplaylist;
    if (name == "trasferiscicliente") return SpotTransferTimer::trasferiscicliente;
    if (name == "trasferiscinotizie") return SpotTransferTimer::trasferiscinotizie;
    return std::nullopt;
}
constexpr const char* kTransferTimerNames[3] = {"trasferisciplaylist", "trasferiscicliente",
                                                "trasferiscinotizie"};

// The part each timer's event procedure belongs to.
const char* timer_owner(std::string_view name) {
    if (name == "trasferisciplaylist" || name == "trasferiscicliente" || name == "trasferiscinotizie")
        return "Spot upload timers";
    if (name == "trasferiscinuovi" || name == "lampeggiatermina") return "Spot transfers";
    return "Spot audio engine and pre-listen";
}

// The spot studio link's files as the audio editor hands it a changed file (its upload list); before
// the link exists nothing goes.
class SpotEditorUploads final : public StudioFileOffers {
public:
    explicit SpotEditorUploads(SpotProgram& program) : program_(program) {}
    void upload_list_add(const std::string& path, int kind) override {
        if (SpotStudioLink* link = program_.studio()) link->upload_list_add(path, kind);
    }
    void upload_list_remove(const std::string&) override {}
    void offer_file(const std::string& path, int kind) override {
        if (SpotStudioLink* link = program_.studio()) link->offer_file(path, kind);
    }
    void request_media_delete(const std::string& file_name, int kind, int flag) override {
        if (SpotStudioLink* link = program_.studio()) link->request_media_delete(file_name, kind, flag);
    }

private:
    SpotProgram& program_;
};

}  // namespace

// The studio link's side of the covers: the cover request and the upload list. The spot program keeps
// no song archive, so songs have no names to look under and no tag cover to send.
class SpotProgram::CoverLink final : public CoverStudio {
public:
    explicit CoverLink(SpotProgram& program) : p_(program) {}
    void request_cover(const playout_element& e) override {
        if (SpotStudio* s = p_.ports_.find<SpotStudio>()) s->RemoteOggetto(e, CMD_COVER_REQUEST);
    }
    void upload_list_add(const std::string& path, int kind) override {
        if (p_.studio_) p_.studio_->upload_list_add(path, kind);
    }

private:
    SpotProgram& p_;
};

// The shell's choosers, once the shell is made.
class SpotProgram::Choosers final : public ChooserRequests {
public:
    explicit Choosers(SpotProgram& program) : p_(program) {}
    void choose_folder(std::intptr_t control, const std::string& start, const std::string& title) override {
        if (FileChoosers* c = p_.shell_ ? p_.shell_->choosers() : nullptr)
            c->choose_folder(control, start, title);
    }
    void choose_files(std::intptr_t control, const std::string& filter, const std::string& start,
                      const std::string& file_name, const std::string& title, std::uint32_t flags) override {
        if (FileChoosers* c = p_.shell_ ? p_.shell_->choosers() : nullptr)
            c->choose_files(control, filter, start, file_name, title, flags);
    }

private:
    SpotProgram& p_;
};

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
    parts_.clear();
    if (speech_) ports_.withdraw<SpotSpeech>(*speech_);
    speech_.reset();
    speech_job_.reset();
    if (recorder_) ports_.withdraw<SpotRecorder>(*recorder_);
    recorder_.reset();
    if (prelisten_) ports_.withdraw<PrelistenWindow>(prelisten_->window());
    prelisten_.reset();
    if (shell_ && shell_->upload_timers()) ports_.withdraw<SpotTransferStart>(*shell_->upload_timers());
    if (video_windows_) ports_.withdraw<VideoSiteImport>(*video_windows_);
    video_windows_.reset();
    if (shell_) ports_.withdraw<RemoteSearchWindows>(*shell_);
    shell_.reset();
    audio_.reset();
    process_->close_message_filters();
    if (covers_) ports_.withdraw<SongCovers>(*covers_);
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
    if (prelisten_ && name == "aggiornaonda") return prelisten_->aggiornaonda();
    if (prelisten_ && name == "tmcopertinapreascolto") return prelisten_->tmcopertinapreascolto();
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
    if (options_.audio_test_input.empty()) options_.audio_test_input = installation.audio_test_input;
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
    // The calendar of an item: the validity states of the schedule.
    data_->services().check_calendario_spot = [&state](const validity_rule& rule, std::int32_t day) {
        return check_calendario_spot(
            rule, day, HolidayTable(state.program.holiday_table.data(), kHolidayEntries), today_day_number());
    };
    // The studio's data files follow the breaks; the fields the descriptions settle are settled once
    // the records are loaded, and then count as a change.
    loaders_ = std::make_unique<StudioDataLoaders>(state.random, state.media, state.program.genre_names.all(),
                                                   state.config.texts, app);
    describer_ = std::make_unique<SpotElementDescriber>(spot_description_tables(state));
    schedule_ = std::make_unique<BreakSchedule>(
        ScheduleView::of(state),
        spot_schedule_services(state, *describer_, [this](std::int32_t c, std::int32_t d) {
            data_->customer_spot_duration(c, d);
        }));
    data_->services().sequences_loaded = [this, &state, then = data_->services().sequences_loaded] {
        breaks_changed(state.breaks);
        loaders_->CanzoneCaricaGeneri();
        loaders_->load_url_table();
        loaders_->load_agenda_file();
        if (settle_record_items(std::span(state.breaks.sequence_table), state.config.texts))
            state.spot.sequences_modified = -1;
        if (then) then();
    };
    data_->services().customers_loaded = [&state, then = data_->services().customers_loaded] {
        if (settle_record_items(std::span(state.breaks.customer_table), state.config.texts))
            state.spot.customers_modified = -1;
        if (then) then();
    };
    data_->services().banners_loaded = [&state, then = data_->services().banners_loaded] {
        if (settle_record_items(std::span(state.spot.banner_table.all()), state.config.texts))
            state.spot.banners_modified = -1;
        if (then) then();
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
    // The session ends: nobody is there to answer the disconnect questions.
    process_->install_end_signals(main_->form(), [this] {
        write_debug_log("Session end requested");
        end_now("1");
    });

    // 8.
    install_fonts(app + "Fonts/");
    not_applicable("OLE start");
    build_main_window();
    make_element_windows();
    make_progress_windows();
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
    make_covers();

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
    make_prelisten();
    make_recorder();
    make_speech();

    for (const auto& make : options_.parts)
        if (make) parts_.push_back(make(*this));
    make_shell();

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
    if (shell_) {
        shell_->imposta_caratteri(1);
        shell_->imposta_caratteri(2);
    }
    // The versions are asked once the window is on the screen: libcurl loads for its version.
    QTimer::singleShot(0, qApp, [] { guarded("check_components", [] { check_components(-1, qVersion()); }); });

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
        type_demo_connection(main_->connection_boxes(), options_.demo_port);
        post_message(WM_APP_CONNECT_TOGGLE, 0, 0);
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
        // A yes to a disconnect question keeps the connection (the waiting files or the changes are
        // being sent), and an exit that waited for the disconnect keeps the program with it.
        auto answered = [this, then = std::move(then)](int answer) {
            if (answer == 6 && exiting_) {
                exiting_ = false;
                if (main_) main_->run_after_disconnect(nullptr);
            }
            if (then) then(answer);
        };
        if (SpotConnectionView* v = ports_.find<SpotConnectionView>()) {
            v->ask_question(caption, text, flags, std::move(answered));
        } else {
            answered(0);
        }
    };
    s.make_folders = [this] { make_spot_folders(options_.app_folder); };
    s.not_built = [this](std::string_view what) { not_built(what); };
    s.folder_list = [&state](int i) {
        return i >= 0 && i < 514 ? state.config.folder_texts[static_cast<std::size_t>(i)] : std::string();
    };
    s.caricaconfigstudio = [this] { settings_->caricaconfigstudio(); };
    s.place_transfer_window = [this] {
        if (progress_) progress_->place_download_progress_window();
    };
    s.hide_connecting_notice = [this] {
        if (message_window_) message_window_->hide_window();
    };
    s.load_random_files = [this] { loaders_->load_random_files(); };
    s.set_upload_timer = [this](bool on) {
        if (NamedTimer* t = timer("trasferiscinuovi")) t->set_enabled(on);
    };
    s.choose_upload_files = [this](std::function<void(std::vector<std::string>)> chosen) {
        auto* dialog =
            new QFileDialog(main_ ? main_->form() : nullptr, to_qstring(state_->config.texts.text(134)));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [chosen](const QStringList& names) {
            std::vector<std::string> files;
            for (const QString& f : names) files.push_back(from_qstring(f));
            guarded("cmdaggiungi_Click", [&] { chosen(std::move(files)); });
        });
        dialog->open();
    };
    s.program_file_name = options_.identity.name;
    s.program_version = options_.identity.version;
    s.password_key = options_.password_key;
    studio_ = std::make_unique<SpotStudioLink>(
        SpotLinkTables{state.link, state.config, state.breaks, state.spot, state.program.holiday_table.all()},
        *data_, std::move(s));
    ports_.provide<SpotStudio>(*studio_);
    // What the operator types into the connection panel goes into the settings.
    connect_connection_boxes(main_->connection_boxes(), studio_->link().panel());
    // The address book of the studios connected before.
    studio_->rubrica_aggiorna();
    // The tails the studio reports go to the tails window.
    for (std::uint8_t code : {CMD_TAIL_LIST, CMD_TAIL_LIST_MORE, CMD_TAIL_LIST_END})
        studio_->link().set_command(code, [this](const LinkCommand& c) {
            if (element_windows_) element_windows_->on_tail_reply(c.code, c.parameters);
        });
}

// The progress windows of the main program, on the spot program's window, texts and connection slots.
class SpotProgram::ProgressSide final : public ProgressHost {
public:
    explicit ProgressSide(SpotProgram& program) : p_(program) {}
    QWidget* main_form() const override { return p_.main_ ? p_.main_->form() : nullptr; }
    std::string program_title() const override { return p_.options_.identity.title; }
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
        if (!p_.studio_) return;
        for (int slot = 30; slot >= 1; --slot) p_.studio_->connection_slots().tcp_close(slot);
    }

private:
    const connection_slot& at(int slot) const {
        return p_.state_->link.connection_slots[static_cast<std::size_t>(slot)];
    }
    SpotProgram& p_;
};

void SpotProgram::make_covers() {
    cover_link_ = std::make_unique<CoverLink>(*this);
    covers_ = std::make_unique<CoverPictures>(
        *state_->config.studio_settings, PictureTools{{}, &state_->config.texts}, nullptr, cover_link_.get());
    ports_.provide<SongCovers>(*covers_);
    // A cover from the studio: the customer card and the break window shown look up their pictures again.
    if (studio_)
        studio_->services().cover_received = [this] {
            CustomerCardWindow* card = customers_ ? customers_->built_card_window() : nullptr;
            if (card && card->form() && card->form()->isVisible()) card->show_customer_picture();
            if (auto* windows = ports_.find<SpotElementWindows>()) windows->refresh_band_picture();
        };
}

void SpotProgram::make_progress_windows() {
    progress_side_ = std::make_unique<ProgressSide>(*this);
    progress_ = std::make_unique<ProgressWindows>(*progress_side_);
    progress_->build_progress_window();
    progress_->build_download_progress_window();
}

// The element properties and band copy windows behind the SpotElementWindows port, with the
// program's questions; the schedule tab's refreshes when it provides them.
void SpotProgram::make_element_windows() {
    SpotState& state = *state_;
    SpotElementWindowServices w;
    w.ask_yes_no = [this](const std::string& text, std::function<void(bool)> then) {
        if (SpotConnectionView* v = ports_.find<SpotConnectionView>()) {
            v->ask_question(state_->config.texts.text(44), text, 0x24,
                            [then](int answer) { then(answer == 6); });
        } else {
            then(false);
        }
    };
    w.warn = [](const std::string& text) { show_message("", text, kMessageError); };
    w.ask_with_buttons = [this](const std::string& text, const std::vector<std::string>& buttons,
                                std::function<void(int)> then) {
        std::string b;
        for (const std::string& caption : buttons) b += (b.empty() ? "" : "|") + caption;
        spot_ask_with_buttons(state_->config.texts.text(44), text, b, main_ ? main_->form() : nullptr,
                              std::move(then));
    };
    w.schedule_tab = [this] { return ports_.find<ScheduleTabRefresh>(); };
    w.send_to_studio = [this](std::string payload) {
        if (SpotStudio* s = ports_.find<SpotStudio>()) s->send_to_studio(std::move(payload));
    };
    w.offer_tail_file = [this](const std::string& path, const std::string& studio_path, std::int32_t customer,
                               std::int32_t slot) {
        if (SpotStudio* s = ports_.find<SpotStudio>()) s->offer_tail_file(path, studio_path, customer, slot);
    };
    w.upload = [this](const std::string& path, int kind) {
        if (studio_) studio_->upload_list_add(path, kind);
    };
    w.request_media_delete = [this](const std::string& name, int kind, std::int32_t value) {
        if (SpotStudio* s = ports_.find<SpotStudio>()) s->request_media_delete(name, kind, value);
    };
    w.prelisten = [this](const playout_element& e) {
        ports_.use<PrelistenWindow>("Spot pre-listen: apri_preascolto",
                                    [&](PrelistenWindow& p) { p.apri_preascolto(e, -1); });
    };
    w.app_folder = options_.app_folder;
    w.show_progress = [this](const std::string& title, const std::string& text) {
        if (progress_) progress_->mostra_progresso(title, text, true);
    };
    w.progress_closed = [this] { return progress_ && progress_->progress_cancelled != 0; };
    w.hide_progress = [this] {
        if (progress_) progress_->hide_progress();
    };
    w.choose_file = [this](const std::string& title, std::function<void(const std::string&)> then) {
        auto* dialog = new QFileDialog(main_ ? main_->form() : nullptr, to_qstring(title));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [then](const QString& file) {
            guarded("choose_file", [&] { then(from_qstring(file)); });
        });
        dialog->open();
    };
    element_windows_ =
        std::make_unique<SpotElementWindowSet>(state, *describer_, *schedule_, main_->form(), std::move(w));
    ports_.provide<SpotElementWindows>(*element_windows_);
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
    m.close_main_window = [this] { exit_program(); };
    m.save_zip_send = [studio] {
        SpotStudio* s = studio();
        return s && s->save_zip_send();
    };
    m.send_logs = [this, &state, &texts] {
        vorna::send_logs(state.program.thread_table, texts, options_.identity.name);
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
        // The list of the studio of the last connection (none before the first one).
        s.upload_list = [this] { return studio_ ? studio_->link().queue().list_file() : std::string(); };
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
                             [this] {
                                 if (prelisten_) prelisten_->window().play_shortcut();
                             });
    ports_.provide<SpotConnectionView>(*main_);
    // The add button puts files on the upload list; the send button offers the list to the studio.
    QObject::connect(main_->cmdaggiungi(), &QPushButton::clicked, main_->cmdaggiungi(), [this] {
        if (studio_) studio_->link().queue().cmdaggiungi_Click();
    });
    QObject::connect(main_->cmdtermina(), &QPushButton::clicked, main_->cmdtermina(), [this] {
        if (studio_) studio_->link().queue().cmdtermina_Click();
    });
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

void SpotProgram::make_shell() {
    SpotState& state = *state_;
    SpotShellContext c;
    c.state = &state;
    c.data = data_.get();
    c.settings = settings_.get();
    c.studio = studio_.get();
    c.audio = audio_.get();
    c.main_window = main_->form();
    c.identity = options_.identity;
    c.ask_with_buttons = [this](const std::string& q, const std::string& b, std::function<void(int)> then) {
        spot_ask_with_buttons(state_->config.texts.text(44), q, b, main_ ? main_->form() : nullptr,
                              std::move(then));
    };
    c.show_message = [](std::string_view title, std::string_view text, int kind) {
        show_message(title, text, kind);
    };
    c.add_command_button = [this](CommandButton* b) { main_->add_command_button(b); };
    c.refresh_sequence_contents = [this] { main_->maintab_Change(); };
    c.refresh_customer_card = [this] {
        if (CustomerCardWindow* card = customers_ ? customers_->built_card_window() : nullptr)
            card->tabcartellacliente_Change();
    };
    c.apply_grid_lines = [this](bool on) {
        for (int n = 0; n < kSpotPages; ++n)
            if (ListView* v = main_->list(n)) v->set_grid_lines(on);
    };
    c.service_base_address = options_.service_base_address;
    c.list = [this](int n) { return main_->list(n); };
    c.chooser_dialogs = options_.chooser_dialogs;
    c.configuration_choosers = options_.configuration_choosers;
    auto transfer = [this](SpotTransferTimer t) { return timer(kTransferTimerNames[static_cast<int>(t)]); };
    c.set_timer = [transfer](SpotTransferTimer t, bool on) {
        if (NamedTimer* n = transfer(t)) n->set_enabled(on);
    };
    c.timer_running = [transfer](SpotTransferTimer t) {
        NamedTimer* n = transfer(t);
        return n && n->enabled();
    };
    c.customer_card_list = [this] {
        CustomerCardWindow* card = customers_ ? customers_->built_card_window() : nullptr;
        return card ? card->listaoggetticliente() : static_cast<ListView*>(nullptr);
    };
    c.folder_chosen = [this](int tag, const std::string& folder) {
        if (auto* target = ports_.find<RemoteFolderChoice>()) {
            target->remote_folder_chosen(tag, folder);
        } else {
            write_debug_log("Spot remote folders: no window asked for " + folder);
        }
    };
    shell_ = std::make_unique<SpotShell>(std::move(c));
    ports_.provide<RemoteSearchWindows>(*shell_);
    if (SpotUploadTimers* u = shell_->upload_timers()) {
        ports_.provide<SpotTransferStart>(*u);
        studio_->services().news_transfer_running = [u] {
            return u->transfer_running(SpotTransferTimer::trasferiscinotizie);
        };
        studio_->services().start_news_transfer = [u](int tag) {
            u->start(SpotTransferTimer::trasferiscinotizie, std::to_string(tag));
        };
    }
    // A right click on a row of the news list (3) or the address book (25) asks for that list's pop-up
    // menu, which the studio link shows.
    for (int n : {3, 25}) {
        if (ListView* v = main_->list(n))
            QObject::connect(v, &ListView::mouse_down, v, [n](int button, int, int, int) {
                if (button == 2) post_message(WM_APP_LIST_COMMAND, n, 0);
            });
    }
    // A click on a row of the address book puts that studio into the connection panel and the
    // settings; a double click connects to it as well.
    if (ListView* book = main_->list(25)) {
        auto take_row = [this] {
            const std::optional<AddressBookRow> row = main_->selected_address_book_row();
            if (!row || !studio_) return false;
            studio_->address_book_row_clicked(*row);
            const std::string password = decipher_text(row->password, options_.password_key);
            show_connection_values(main_->connection_boxes(), row->name, row->address, row->port, &password);
            return true;
        };
        QObject::connect(book, &ListView::click, book,
                         [take_row] { guarded("playlistview_Click", [&] { take_row(); }); });
        QObject::connect(book, &ListView::double_click, book, [this, take_row] {
            guarded("playlistview_DblClick", [&] {
                if (take_row()) post_message(WM_APP_CONNECT_TOGGLE, 0, 0);
            });
        });
    }
    // The main program's video-site windows, unless a part gave the program its own.
    if (!ports_.find<VideoSiteImport>()) {
        choosers_ = std::make_unique<Choosers>(*this);
        downloads_ = std::make_unique<VideoDownloadTool>(state.program.thread_table, outside_programs_,
                                                         state.config.texts);
        video_windows_ = std::make_unique<VideoSiteWindows>(state.config, main_->form(), *main_, messages_,
                                                            choosers_.get(), downloads_.get());
        ports_.provide<VideoSiteImport>(*video_windows_);
    }
    SpotMenuServices& m = menu_->services();
    m.build_youtube_download_window = [this] {
        ports_.use<VideoSiteImport>("Spot video-site windows: build_youtube_download_window",
                                    [](VideoSiteImport& v) { v.build_youtube_download_window(); });
    };
    m.open_configuration = [this] { shell_->build_config_window(); };
    m.build_about_window = [this] { shell_->build_about_window(); };
    m.checkupdates = [this] { shell_->checkupdates(); };
    main_->set_command_target(SpotCommandOwner::remote_search,
                              [this](int index) { shell_->remote_search(index, true); });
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
        } else if (std::string_view(entry.name) == "aggiornameter") {
            // The pre-listen and recorder meters, the recorded time, the silence rule.
            t->set_handler([this] {
                if (audio_) audio_->engine().aggiornameter_Timer();
            });
        } else if (std::string_view(entry.name) == "MPVSincroVideo") {
            t->set_handler([this] {
                if (audio_ && audio_->MPVSincroVideo_Timer() && prelisten_)
                    prelisten_->window().refresh_title();
            });
        } else if (std::string_view(entry.name) == "trasferiscinuovi") {
            // The next file of the upload list is offered to the studio.
            t->set_handler([this] {
                if (studio_) studio_->link().queue().trasferiscinuovi_Timer();
            });
        } else if (std::string_view(entry.name) == "lampeggiatermina") {
            // While connected, the send button blinks as long as files wait in the upload list, and
            // can be pressed (the disconnect question's Yes presses it too).
            t->set_handler([this] {
                if (!connected() || !main_) return;
                QPushButton* send = main_->cmdtermina();
                blink_send_button(send, studio_->upload_list_exists(), state_->config.texts.text(144));
                if (send) send->setEnabled(true);
            });
        } else if (const std::optional<SpotTransferTimer> transfer = transfer_timer(entry.name)) {
            t->set_handler([this, owner, which = *transfer] {
                if (SpotUploadTimers* u = shell_ ? shell_->upload_timers() : nullptr) {
                    u->tick(which);
                } else {
                    not_built(owner);
                }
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
    o.test_input = options_.audio_test_input;
    o.program_key = options_.password_key;
    ElementVideoServices video;
    if (QGuiApplication::platformName() == "offscreen")
        video.extra_options = {{"vo", "null"}, {"audio-fallback-to-null", "yes"}};
    audio_ = std::make_unique<SpotAudio>(SpotAudioTables::of(*state_), o, AudioServices{}, std::move(video));
    audio_->set_request_file([this](const std::string& name, int kind) {
        if (SpotStudio* s = studio()) s->request_file(name, kind);
    });
    audio_->start(state_->program.user_agent);
    // The meters and the video's re-alignment run for the whole life of the main window.
    for (const char* name : {"aggiornameter", "MPVSincroVideo"})
        if (NamedTimer* t = timer(name)) t->set_enabled(true);
}

void SpotProgram::make_prelisten() {
    SpotPrelistenServices s;
    s.main_window = [this]() -> QWidget* { return main_ ? main_->form() : nullptr; };
    s.request_file = [this](const std::string& name, int kind) {
        if (SpotStudio* st = studio()) st->request_file(name, kind);
    };
    s.send_to_studio = [this](std::string payload) {
        if (SpotStudio* st = studio()) st->send_to_studio(std::move(payload));
    };
    s.offer_file = [this](const std::string& path, int kind) {
        if (SpotStudio* st = studio()) st->offer_file(path, kind);
    };
    s.request_media_delete = [this](const std::string& name, int kind) {
        if (SpotStudio* st = studio()) st->request_media_delete(name, kind, 0);
    };
    s.refresh_page = [this] {
        if (main_) main_->maintab_Change();
    };
    s.popup_menu = [this](const std::vector<std::string>& entries, std::function<void(int)> then) {
        if (main_) main_->popup_menu(entries, std::move(then));
    };
    s.filecasualedacartella = [this](const std::string& folder, int mode) {
        std::string result, pattern = folder;
        ports_.use<SpotFolderFiles>("Spot pickers: filecasualedacartella", [&](SpotFolderFiles& f) {
            f.filecasualedacartella(result, pattern, mode);
        });
        return result;
    };
    prelisten_ =
        std::make_unique<SpotPrelisten>(SpotPrelistenTables::of(*state_), audio_.get(), std::move(s));
    prelisten_->make_timers();
    if (studio_)
        studio_->services().prelisten_file = [this](int kind, const std::string& folder,
                                                    const std::string& name) {
            if (prelisten_) prelisten_->file_received(kind, folder, name);
        };
    ports_.provide<PrelistenWindow>(prelisten_->window());
}

void SpotProgram::make_recorder() {
    if (!audio_) return;
    SpotRecorderServices r;
    r.main_window = [this]() -> QWidget* { return main_ ? main_->form() : nullptr; };
    r.ask = [this](const std::string& title, const std::string& text, std::function<void(int)> answer) {
        const LanguageTexts& t = state_->config.texts;
        spot_ask_with_buttons(title, text, t.text(544) + "|" + t.text(547) + "|" + t.text(64),
                              main_ ? main_->form() : nullptr, [answer = std::move(answer)](int a) {
                                  answer(a == 11 ? 6 : a == 12 ? 7 : 2);
                              });
    };
    r.apri_preascolto = [this](const playout_element& e) {
        if (prelisten_) prelisten_->window().apri_preascolto(e, -1);
    };
    r.prelisten_source = [this] {
        RemoteAudio& core = audio_->engine();
        return core.leggistringadamemoria(core.prelisten_stream_channel());
    };
    r.reset_prelisten_window = [this] {
        if (prelisten_) prelisten_->window().reset_prelisten_window();
    };
    r.refresh_page = [this] {
        if (main_) main_->maintab_Change();
    };
    r.send_recording = [this](int item, const std::string& path) {
        ports_.use<SpotItemPopups>("Spot insert pop-up: the recording",
                                   [&](SpotItemPopups& p) { p.recorded_file(item, path); });
    };
    r.refresh_customer_card = [this] {
        if (CustomerCardWindow* card = customers_ ? customers_->built_card_window() : nullptr)
            card->tabcartellacliente_Change();
    };
    r.edit_in_audio_editor = [this](const playout_element& e) { edit_in_audio_editor(e); };
    recorder_ = std::make_unique<SpotRecorder>(state_->config, state_->breaks, *audio_, std::move(r));
    ports_.provide<SpotRecorder>(*recorder_);
    if (main_)
        main_->set_command_target(SpotCommandOwner::recorder,
                                  [this](int index) { recorder_->recorder().recorder_command(index); });
}

void SpotProgram::edit_in_audio_editor(const playout_element& element) {
    if (!audio_editor_) {
        editor_uploads_ = std::make_unique<SpotEditorUploads>(*this);
        AudioEditorPaths paths;
        paths.news_folder = local_path(options_.app_folder + "Download/News/");
        audio_editor_ = std::make_unique<AudioEditorLauncher>(state_->config, state_->program.thread_table,
                                                              *editor_uploads_, std::move(paths));
    }
    audio_editor_->edit_in_audio_editor(element);
}

void SpotProgram::make_speech() {
    SpotState& state = *state_;
    SpeechServices s;
    s.log = [](std::string_view t) { write_debug_log(t); };
    s.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    s.text = [&state](std::int32_t id) { return state.config.texts.text(id); };
    s.start_worker = [&state](const std::string& name, std::function<void()> work) {
        ThreadTable& table = state.program.thread_table;
        table.store(table.take_thread_slot(),
                    start_worker(
                        name, [work = std::move(work)](std::int32_t) { work(); }, 0));
        return true;
    };
    s.on_ui_thread = [](std::function<void()> task) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
    };
    s.now = [] { return app_clock().now(); };
    speech_job_ = std::make_unique<SpeechJob>(*state.config.studio_settings, options_.app_folder,
                                              SpeechServiceAddresses{}, "", std::move(s));
    const std::string voices = options_.app_folder + "Download/VornaSpeechVoices.cfg";
    speech_job_->load_voice_table(voices);
    if (studio_)
        studio_->services().load_voice_table = [this, voices] { speech_job_->load_voice_table(voices); };
    SpotSpeechServices w;
    w.main_window = [this]() -> QWidget* { return main_ ? main_->form() : nullptr; };
    w.apri_preascolto = [this](const playout_element& e) {
        if (prelisten_) prelisten_->window().apri_preascolto(e, -1);
    };
    w.refresh_page = [this] {
        if (main_) main_->maintab_Change();
    };
    w.today = [] { return static_cast<std::int32_t>(app_clock().now()); };
    speech_ = std::make_unique<SpotSpeech>(ScheduleView::of(state), *state.config.studio_settings,
                                           *speech_job_, std::move(w));
    ports_.provide<SpotSpeech>(*speech_);
    if (main_)
        main_->set_command_target(SpotCommandOwner::speech,
                                  [this](int index) { speech_->speech_window_buttons(index); });
}

SpotSettingsServices SpotProgram::settings_services() {
    SpotSettingsServices s;
    // The connection panel shows the studio of the settings.
    s.files.fill_connection_panel = [this](const std::string& name, const std::string& address,
                                           const std::string& port, const std::string& password) {
        if (main_) show_connection_values(main_->connection_boxes(), name, address, port, &password);
    };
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
    studio_->connect_or_disconnect();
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
    studio_->save_zip_send();
}

void SpotProgram::Win_1_MessageProc(std::uint32_t number, std::intptr_t w, std::intptr_t l,
                                    const std::string& text) {
    if (progress_ && progress_message(*progress_, number, w, l, text)) return;
    if (studio_ && studio_->handle_message(number, w, l, text)) return;
    if (prelisten_ && prelisten_->handle_message(number, w, l, text)) return;
    if (customers_ && customers_->handle_message(number, w)) return;
    switch (number) {
        case WM_APP_QUIT_REQUEST:
            write_debug_log("Close Vorna SPOT on message request=" + std::to_string(w));
            end_now(std::to_string(w));
            return;
        case WM_APP_STREAM_META:
            if (audio_) audio_->read_stream_tags(static_cast<audio::Handle>(w), static_cast<std::int32_t>(l));
            return;
        case WM_APP_STREAM_TITLE:
            if (audio_) audio_->show_stream_title(static_cast<audio::Handle>(w), text);
            if (prelisten_) prelisten_->show_stream_title(static_cast<audio::Handle>(w), text);
            return;
        case WM_APP_BASS_SYNC:
            if (audio_)
                audio_->engine().syncproc(static_cast<audio::Handle>(w), static_cast<std::uint32_t>(l));
            return;
        case WM_APP_OVERLAY_CUE:
            if (audio_) audio_->run_midstream_tag(static_cast<audio::Handle>(w), static_cast<int>(l));
            return;
        case WM_APP_WASAPI_NOTIFY:
            if (audio_) audio_->engine().WASAPINOTIFYPROC(w, l);
            return;
        case WM_APP_CONTROL_ACTION:
            if (shell_) shell_->control_action(w);
            return;
        case WM_APP_VIDEO_WAKEUP:
            if (ElementVideo* video = audio_ ? audio_->video() : nullptr)
                video->mpvcodaeventi(static_cast<std::uint32_t>(w));
            return;
        default:
            // Every part of the program is built: a number none of them handles is not one of the
            // spot program's messages and is dropped (told once).
            if (!show_posted_message(number, text) && unhandled_messages_.insert(number).second)
                write_debug_log("Spot window-message hub: WM_APP+" + std::to_string(number - WM_APP) +
                                " is not a message of this program");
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
        // 3. The main window's and the remote search window's placements (the pre-listen window's goes
        // with its end below; the spot program has no remote folders window).
        if (main_ && main_->form())
            save_window_placement(main_->form(), kPlacementKey, options_.identity.title, "Win_1");
        if (RemoteSearchWindow* w = shell_ ? shell_->remote_search_window() : nullptr;
            w && w->frmricercaremota())
            save_window_placement(w->frmricercaremota(), kPlacementKey, options_.identity.title,
                                  "RemoteSearch");
        // 4.
        if (settings_) settings_->salvaconfigurazione();
        // 5-7. The pre-listen's pending edits and streams, its placement, then the audio devices and
        // the audio kit; the sockets library has no counterpart.
        if (recorder_) recorder_->recorder().close();  // a take is finished before the audio goes
        if (prelisten_) prelisten_->end();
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
