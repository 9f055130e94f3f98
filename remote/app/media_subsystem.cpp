// The online lookups bound to the running program.
#include "remote/app/media_subsystem.h"

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"

#include "platform/core/port_registry.h"
#include "platform/core/thread_table.h"
#include "platform/forms/named_timer.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/prelisten_player.h"
#include "remote/main/command_bars.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/media/ai_assistant.h"
#include "remote/media/ai_window.h"
#include "remote/media/browser_host_library.h"
#include "remote/media/catalogue_client.h"
#include "remote/media/catalogue_lookup.h"
#include "remote/media/online_lookups.h"
#include "remote/media/speech_job.h"
#include "remote/media/speech_window.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/window_messages.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/message_window.h"
#include "remote/songs/song_record_edits.h"
#include "remote/studiolink/studio_file_offers.h"

namespace vorna {

// The playlist editor's working element and insert position, and the program's file choosers with the
// choosers' folders 32 (the text file) and 33 (the speech window's output file), as the speech window
// uses them.
class ProgramMedia::SpeechEditorSide final : public SpeechTarget, public SpeechFileChoice {
public:
    // Both references must outlive this object; ProgramMedia keeps it beside the speech window
    // that uses it.
    explicit SpeechEditorSide(RemoteProgram& program) : program_(program), state_(program.state()) {}

    // Hands out a copy, so changes the caller makes to it do not reach the editor's template until
    // put_element writes an element into a list.
    playout_element working_element() const override { return state_.lists.element_template[3]; }
    bool replacing() const override { return state_.lists.replace_mode != 0; }
    int target_position() const override { return state_.lists.insert_position; }
    // Looks the list edits up at each call and does nothing when none are provided. The caller
    // decides between replacing and inserting through the argument; replace_mode is not read again
    // here. The list and the position are read now, so they are those of the moment of the call,
    // not of the moment the speech window opened.
    void put_element(const playout_element& e, bool replace) override {
        ElementListEdits* lists = program_.ports().find<ElementListEdits>();
        if (!lists) return;
        if (replace)
            lists->oggetto_sostituisci(state_.lists.current_list, state_.lists.insert_position, e);
        else
            lists->oggetto_inserisci(state_.lists.current_list, state_.lists.insert_position, e);
    }

    // The start of the filter text decides the kind of dialog: "Audio|*.wav" opens a save dialog,
    // "Text|*.txt" an open dialog. The comparison is case-sensitive, so a filter that begins with
    // "audio" gets the open dialog. Without chooser dialogs the callback is not called at all.
    void choose_file(const std::string& filter, const std::string& folder,
                     std::function<void(const std::string& path)> then) override {
        ChooserDialogs* dialogs = program_.chooser_dialogs();
        if (!dialogs) return;
        ChooserRequest r;
        r.kind = filter.starts_with("Audio") ? ChooserKind::save_file : ChooserKind::open_file;
        r.filters = split_dialog_filter(filter);
        r.start_folder = folder;
        dialogs->open(r, [then = std::move(then)](const ChooserAnswer& a) {
            // A cancelled dialog still answers, with an empty path, so the callback must take
            // empty as "nothing chosen". If several paths come back, the first one counts.
            then(a.chosen && !a.paths.empty() ? a.paths.front() : std::string());
        });
    }
    // The output flag picks the same entry here and in set_last_folder: true is 33, false is 32.
    // The two methods must keep using the same pair, or a folder would be stored under one entry
    // and read from the other.
    std::string last_folder(bool output) const override {
        return read_field(state_.config.settings->last_folder[output ? 33 : 32]);
    }
    void set_last_folder(bool output, const std::string& folder) override {
        write_field(state_.config.settings->last_folder[output ? 33 : 32], folder);
    }

private:
    RemoteProgram& program_;
    RemoteState& state_;
};

ProgramMedia::ProgramMedia() = default;

// The order matters. The token goes first, so tasks still waiting for the user-interface thread
// find it expired and are dropped. The timer then goes before the window and the window before the
// assistant, because both reach the assistant. Members not reset here go afterwards in reverse
// order of declaration, which takes the speech window before its editor side and the speech job,
// and the lookups before their client.
ProgramMedia::~ProgramMedia() {
    alive_.reset();
    if (program_ && ai_) program_->ports().withdraw<AiRequests>(*ai_);
    tmrai_.reset();
    ai_window_.reset();
    ai_.reset();
    if (program_) {
        PortRegistry& ports = program_->ports();
        if (lookups_) ports.withdraw<CatalogueLookup>(*lookups_);
        ports.withdraw<SpeechWindows>(*this);
        if (speech_) {
            ports.withdraw<SpeechGenerator>(*speech_);
            ports.withdraw<SpeechFiles>(*speech_);
        }
    }
}

// Builds the parts in the order they need each other: the client before the lookups that hold it,
// and the workers before the speech job and the lookups, which both dereference work_.
void ProgramMedia::attach(RemoteProgram& program) {
    program_ = &program;
    const OnlineServiceSettings& online = program.options().online_services;
    const std::string agent = user_agent(program.identity());

    CatalogueSettings catalogue;
    catalogue.accounts_address = online.catalogue_accounts_address;
    catalogue.api_address = online.catalogue_api_address;
    catalogue.client_id = online.catalogue_client_id;
    catalogue.client_secret = online.catalogue_client_secret;
    catalogue.user_agent = agent;
    catalogue.market = user_country_code();
    client_ = std::make_unique<CatalogueClient>(
        catalogue, program.texts(),
        [](const std::string& title, const std::string& text) { show_message(title, text, kMessageError); });

    RepertoireSettings repertoire;
    repertoire.address = online.repertoire_address;
    repertoire.cookie = online.repertoire_cookie;
    repertoire.user_agent = agent;

    // The workers get only a weak reference to alive_, so this object stays its single owner and
    // the reset in the destructor really expires it.
    work_ = std::make_unique<ThreadTableWork>(program.state().program.thread_table, alive_);
    attach_speech(program);
    PortRegistry& ports = program.ports();
    SongRecordEdits* songs = ports.find<SongRecordEdits>();
    StudioFileOffers* uploads = ports.find<StudioFileOffers>();
    PrelistenPlayer* player = ports.find<PrelistenPlayer>();
    // The lookups take all three ports by reference, so they are made only when each one was
    // found. Otherwise lookups_ stays null, and lookups() must not be called.
    if (songs && uploads && player) {
        lookups_ = std::make_unique<OnlineLookups>(
            program.state().archive, program.state().config, *client_, catalogue, repertoire,
            program.outside_programs(), LookupPorts{*work_, *songs, *uploads, messages_},
            LookupElements{player->play().prelisten, program.state().lists.player_list[0]});
        ports.provide<CatalogueLookup>(*lookups_);
    }  // else the start-up reports what is missing and ends
    browser_host_ = std::make_unique<BrowserHostLibrary>();
    // Must come before the next line, which dereferences the assistant made here.
    attach_ai(program);
    program.ports().provide<AiRequests>(*ai_);
}

// Passes this object to the assistant as its answer window, so the assistant's calls come back to
// show_window, navigate, window_visible and enable_timer.
void ProgramMedia::attach_ai(RemoteProgram& program) {
    const OnlineServiceSettings& online = program.options().online_services;
    AiServiceAddresses a;
    a.openai = online.ai_openai_address;
    a.google = online.ai_google_address;
    a.claude = online.ai_claude_address;
    a.deepseek = online.ai_deepseek_address;
    a.perplexity = online.ai_perplexity_address;
    a.xai = online.ai_xai_address;
    // An empty setting falls back to the components' base address with "/wait.html" added. The
    // slash is part of the added text, so the base is expected without one at its end.
    a.wait_page = online.ai_wait_page.empty()
                      ? program.options().components.service_base_address + "/wait.html"
                      : online.ai_wait_page;
    ai_wait_page_ = a.wait_page;
    RemoteState& state = program.state();
    ai_ = std::make_unique<AiAssistant>(*state.config.studio_settings, program.texts(), program.app_folder(),
                                        a, state.archive, *this);
}

bool ProgramMedia::window_visible() const { return ai_window_ && ai_window_->visible(); }

// An address given before show_window made the window is dropped, not kept for later.
void ProgramMedia::navigate(const std::string& address) {
    if (ai_window_) ai_window_->navigate(address);
}

// Has no effect before the timers step of the start-up has made the timer.
void ProgramMedia::enable_timer(bool on) {
    if (tmrai_) tmrai_->set_enabled(on);
}

// The window object is made once and kept; the build call runs on each request, also when the
// window already exists.
void ProgramMedia::show_window() {
    if (!ai_window_)
        ai_window_ = std::make_unique<AiWindow>(program_->texts(), *ai_,
                                                program_->options().online_services.ai_wait_page, *browser_host_,
                                                messages_);
    ai_window_->build_myai_window();
}

void ProgramMedia::require(PortNeeds& needs) const {
    constexpr std::string_view who = "Online lookups and speech";
    needs.need<SongRecordEdits>(who);
    needs.need<StudioFileOffers>(who);
    needs.need<PrelistenPlayer>(who);
    needs.need<PrelistenWindow>(who);
}

// Checks the needs again before looking the window up, so with a missing port prelisten_ stays
// null.
void ProgramMedia::wire(RemoteProgram& program) {
    PortRegistry& ports = program.ports();
    if (!requirements_met(ports)) return;
    prelisten_ = ports.find<PrelistenWindow>();
}

// The timer waits for its own start-up step, long after attach made the assistant its handler
// calls.
void ProgramMedia::startup(StartupStep step) {
    if (step != StartupStep::timers) return;
    tmrai_ = std::make_unique<NamedTimer>("tmrai", 1000);
    tmrai_->set_handler([this] {
        if (ai_) ai_->tmrai_Timer();
    });
}

// Acts in the threads step alone. The timer is switched off before the assistant is stopped, so no
// new tick starts work while it stops. Both checks let a program end whose start-up did not get
// this far.
void ProgramMedia::end(EndStep step) {
    if (step != EndStep::threads) return;
    // A question still on its way is given up: its thread ends with its task.
    if (tmrai_) tmrai_->set_enabled(false);
    if (ai_) ai_->stop();
}

// The slot is taken before the thread starts, and the value start_worker returns is stored under
// it. The wrapper drops the integer the thread function receives, since the work given here takes
// no argument.
bool ThreadTableWork::start_worker(const std::string& name, std::function<void()> work) {
    const int entry = table_.take_thread_slot();  // a full table still tracks the thread
    table_.store(entry, vorna::start_worker(
                            name, [work = std::move(work)](std::int32_t) { work(); }, 0));
    return true;
}

void ThreadTableWork::on_ui_thread(std::function<void()> task) {
    // A result that arrives after the subsystem went is dropped.
    run_on_ui_thread(
        [alive = alive_, task = std::move(task)] {
            // Checked when the task runs, not when it is queued. The subsystem is destroyed on
            // this same thread, so it cannot vanish between the check and the call.
            if (!alive.expired()) task();
        },
        false);
}

// The job receives plain pointers to speech_texts_ and speech_random_. Both are declared before
// speech_ in the class and so are destroyed after it; keep that order.
void ProgramMedia::attach_speech(RemoteProgram& program) {
    const OnlineServiceSettings& online = program.options().online_services;
    SpeechServiceAddresses a;
    a.elevenlabs = online.speech_elevenlabs_address;
    a.openai = online.speech_openai_address;
    a.inworld = online.speech_inworld_address;
    a.gemini = online.speech_gemini_address;
    a.google_cloud = online.speech_google_cloud_address;
    RemoteState& state = program.state();
    speech_texts_ = std::make_unique<SettingsPlaceholders>(state.config);
    SpeechPorts ports{messages_, *work_, state.config.texts, app_clock()};
    ports.placeholders = speech_texts_.get();
    ports.languages = &state.config.language_list;
    ports.programs = &program.outside_programs();
    ports.random = &speech_random_;
    ports.settings = &*state.config.settings;
    speech_ = std::make_unique<SpeechJob>(*state.config.studio_settings, program.app_folder(), a,
                                          online.repertoire_address, ports);
    program.ports().provide<SpeechGenerator>(*speech_);
    program.ports().provide<SpeechFiles>(*speech_);
    program.ports().provide<SpeechWindows>(*this);
    program.command_targets().set(CommandOwner::speech,
                                  [this](int number, int) { speech_window_buttons(number); });
}

// Makes the editor side and the window on the first call only and reuses them later. Without a
// main window the speech window gets no parent.
void ProgramMedia::build_formspeech_window() {
    RemoteProgram& program = *program_;
    if (!speech_window_) {
        MainWindow* main = program.main_window();
        RemoteState& state = program.state();
        speech_side_ = std::make_unique<SpeechEditorSide>(program);
        // The same object is passed twice, once as the target for elements and once as the file
        // choice.
        SpeechWindowPorts ports{*speech_side_, *speech_side_, messages_, *state.config.studio_settings,
                                &program.command_bars()};
        // Reads prelisten_ when the user plays something, not now, so it relies on wire having
        // found the window.
        ports.prelisten = [this](const playout_element& e) { prelisten_->apri_preascolto(e, 0); };
        speech_window_ = std::make_unique<SpeechWindow>(program.texts(), *speech_,
                                                        main ? main->form() : nullptr, std::move(ports));
    }
    speech_window_->build_formspeech_window();
}

// Button commands are ignored until the window exists; they do not open it.
void ProgramMedia::speech_window_buttons(int number) {
    if (speech_window_) speech_window_->speech_window_buttons(number);
}

}  // namespace vorna
