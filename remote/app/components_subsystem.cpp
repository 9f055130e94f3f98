// Components, outside programs, diagnostics and the about window bound to the running program.
#include "remote/app/components_subsystem.h"

#include <future>
#include <memory>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/audio_counts.h"
#include "remote/main/main_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/settings/about_window.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/device_log.h"
#include "remote/settings/language.h"
#include "remote/settings/message_window_hiding.h"
#include "remote/settings/log_archive.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/shell_context.h"

namespace vorna {

// Ties the component checks, the update check, the support tools, the diagnostics and the about
// window to the running program. attach keeps the program and registers the menu commands, wire
// then finds the ports of other parts, and startup runs the checks, the debug report and the
// download tool's update at their own steps. The debug report and the about window share one
// Diagnostics object, made on first use. Long work goes to workers stored in the program's thread
// table, and these come back to the user-interface thread for each dialog or window. attach must
// come first, because the other members reach everything through the program pointer it sets.
ProgramComponents::ProgramComponents(ComponentSettings settings) : settings_(std::move(settings)) {}
ProgramComponents::~ProgramComponents() = default;

void ProgramComponents::attach(RemoteProgram& program) {
    program_ = &program;
    // Only empty fields are filled, so a version or search path given to the constructor wins over
    // the program's. This has to happen before context() copies the settings for a worker.
    if (settings_.program_version.empty()) settings_.program_version = program.identity().version;
    if (settings_.program_search_path.empty())
        settings_.program_search_path = program.outside_programs().search_path();
    // Offered already in attach because parts look up their ports in wire, which comes later.
    program.ports().provide<PackageUnzip>(*this);
    MenuCommands& menu = program.menu_commands();
    menu.on(103, [this] { build_about_window(); });
    menu.on(802, [this] { checkupdates(); });
    menu.on(806, [this] {
        vorna::send_logs(program_->state().program.thread_table, program_->texts(),
                         program_->identity().name);
    });
    // The id is captured by value, so each entry keeps its own number: choosing 807 calls
    // start_support_tool(807), and that number travels on to the worker as its argument.
    for (int id : {807, 808}) menu.on(id, [this, id] { start_support_tool(id); });
}

void ProgramComponents::wire(RemoteProgram& program) {
    device_log_ = program.ports().find<DeviceLog>();
    notices_ = program.ports().find<MessageWindowHiding>();
}

void ProgramComponents::require(PortNeeds& needs) const {
    // Declaring the device log as needed is what lets init_debug dereference the pointer from wire
    // without a check.
    needs.need<DeviceLog>("Components");
    needs.need<MessageWindowHiding>("Components");
}

void ProgramComponents::startup(StartupStep step) {
    switch (step) {
        case StartupStep::outside_programs:
            check_startup_components(settings_);
            break;
        case StartupStep::debug_info:
            init_debug();
            break;
        case StartupStep::shown:
            update_ytdlp(settings_);
            break;
        default:
            break;
    }
}

// Made on first use, once the language texts and list are loaded (step 33 or the about window).
Diagnostics& ProgramComponents::diagnostics() {
    // Later calls get the same object, so the program name, the version and the language entry
    // stay as they were at the first call. The lambdas below, in contrast, read the program's
    // state each time they run.
    if (!diagnostics_) {
        RemoteProgram& program = *program_;
        DiagnosticInputs inputs;
        inputs.program_name = program.identity().name;
        inputs.program_version = program.identity().version;
        inputs.language_name = system_language_name();
        const LanguageList& languages = program.state().config.language_list;
        inputs.language_entry = languages.name(languages.current);
        // Report lines 7 and 8 and the status's audio and video counts come from the audio engine;
        // a program without it reports the cards' stored device texts and no handles.
        inputs.card_device_text = [&program](int card) {
            const card_record& c = program.state().audio.vornacard[static_cast<std::size_t>(card)];
            // The port is looked up at each call rather than stored, so the answer follows
            // whatever is registered at that moment. The channel text is appended in both cases,
            // whether the device name comes from the list or from the card's own field.
            DeviceListProvider* devices = program.ports().find<DeviceListProvider>();
            const std::string device =
                devices ? descrivideviceaudio(*devices, program.texts(), c.card_device_code)
                        : read_field(c.card_device_name);
            return device + card_channels_text(c);
        };
        inputs.audio_handle_count = [&program] {
            AudioCounts* audio = program.ports().find<AudioCounts>();
            return audio ? audio->audio_handle_count() : 0;
        };
        inputs.prelisten_video_on_device = [&program] {
            AudioCounts* audio = program.ports().find<AudioCounts>();
            return audio && audio->prelisten_video_on_device();
        };
        inputs.request_end = [&program](const std::string& code) { program.set_close_request(code); };
        inputs.on_ui_thread = [] { return vorna::on_ui_thread(); };
        // probe_ is declared before diagnostics_ in the class, so it is destroyed after it and
        // outlives the object built on it.
        diagnostics_ = std::make_unique<Diagnostics>(probe_, std::move(inputs));
    }
    return *diagnostics_;
}

ComponentContext ProgramComponents::context() const {
    ComponentContext c;
    c.texts = &program_->texts();
    // The settings are copied, so a worker holding this context does not read the member while it
    // runs. The texts and the program are plain pointers and must outlive that worker.
    c.settings = settings_;
    RemoteProgram* program = program_;
    // The routines run on a worker: it waits for the answer of the dialog that the user-interface
    // thread shows. A dialog that goes without an answer (the program ends) answers 0.
    c.ask_with_buttons = [program](const std::string& text, const std::string& buttons) {
        // Waiting here on the user-interface thread would block the very thread that has to show
        // the dialog, and the answer could never arrive. The call therefore logs the mistake and
        // returns 2 at once.
        if (vorna::on_ui_thread()) {
            write_debug_log("Error on ask_with_buttons - a waiting question on the user-interface thread");
            return 2;
        }
        // A promise can be moved but not copied, while the callbacks are stored as copyable
        // functions. The shared pointer lets the queued step and the dialog's callback hold the
        // same promise.
        auto answer = std::make_shared<std::promise<int>>();
        std::future<int> answered = answer->get_future();
        run_on_ui_thread(
            [program, text, buttons, answer] {
                // The owner is looked up when the step runs on the user-interface thread, not when
                // the worker asks, so a main window that has gone by then gives a null owner
                // instead of a stale pointer.
                QWidget* owner = program->main_window() ? program->main_window()->form() : nullptr;
                ask_with_buttons(*program, text, buttons, owner, [answer](int a) { answer->set_value(a); });
            },
            false);
        // Gives up the worker's own share of the promise. If the callbacks are then destroyed
        // unanswered, the promise goes with them and get() throws future_error, which becomes 0
        // below. With this share still held, the worker would wait for good.
        answer.reset();
        try {
            return answered.get();
        } catch (const std::future_error&) {
            return 0;
        }
    };
    return c;
}

void ProgramComponents::build_about_window() {
    if (!program_ || !program_->main_window()) return;
    // The window is built once and kept; later calls go straight to its build_about_window, which
    // runs on the first call too.
    if (!about_) {
        AboutSettings about;
        about.program_version = program_->identity().version;
        // The window's callback keeps this raw pointer. It stays valid because diagnostics_ is
        // declared before about_ and so is destroyed after it. The report text is produced when
        // the window asks for it, not here.
        Diagnostics* diagnostics = &this->diagnostics();
        about_ =
            std::make_unique<AboutWindow>(program_->main_window()->form(), program_->texts(), about,
                                          [diagnostics] { return diagnostics->diagnostic_report_text(); });
    }
    about_->build_about_window();
}

void ProgramComponents::init_debug() {
    if (!program_) return;
    RemoteState& state = program_->state();
    InitDebugTables tables;
    tables.settings = &*state.config.settings;
    tables.studio = &*state.config.studio_settings;
    tables.folder_texts = state.config.folder_texts.all();
    tables.folder_last_use = state.config.folder_last_use.all();
    tables.fonts = state.config.font_table.all();
    DeviceLog& devices = *device_log_;
    // The device lists are handed over as calls, so init_debug decides when each one is written to
    // the log.
    tables.log_output_devices = [&devices] { devices.log_output_devices(); };
    tables.log_input_devices = [&devices] { devices.log_input_devices(); };
    write_debug_log(diagnostics().init_debug(program_->texts(), tables));
}

// The update check waits for the web service, the operator's answer and the download: it runs on a
// worker of the thread table.
void ProgramComponents::checkupdates() {
    if (!program_) return;
    ThreadTable& table = program_->state().program.thread_table;
    // The slot is taken before the worker starts, and the started worker is then stored under that
    // same slot. Both steps run on the calling thread.
    const int slot = table.take_thread_slot();
    table.store(
        slot, start_worker(
                  "checkupdates", [context = context()](std::int32_t) { vorna::checkupdates(context); }, 0));
}

void ProgramComponents::start_support_tool(int id) {
    if (!program_) return;
    RemoteProgram* program = program_;
    ThreadTable& table = program->state().program.thread_table;
    const int slot = table.take_thread_slot();
    // Copies the pointer itself instead of capturing this. The worker calls this function from its
    // own thread, so the hiding is passed on to the user-interface thread.
    auto hide_message_window = [notices = notices_] {
        run_on_ui_thread(
            [notices] {
                if (notices) notices->hide_window();
            },
            false);
    };
    table.store(slot, start_worker(
                          "avviaassistenza",
                          [program, hide_message_window](std::int32_t menu_id) {
                              program->outside_programs().avviaassistenza(
                                  program->texts(), menu_id, SupportToolSettings{}, hide_message_window);
                          },
                          id));
}

bool ProgramComponents::unzip_package(const std::string& zip_path, const std::string& folder) {
    if (!program_) return false;
    // The prefix selects the free function; without it the name would resolve to this member. Its
    // result goes back to the caller unchanged, and before attach the answer is false.
    return vorna::unzip_package(program_->texts(), zip_path, folder, "", false);
}

}  // namespace vorna
