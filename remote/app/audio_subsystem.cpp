// The audio engine bound to the running program.
#include "remote/app/audio_subsystem.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "remote/audio/meters_window.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/properties_description.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/prelisten/waveform_view.h"
#include "remote/process/program_settings.h"
#include "remote/settings/card_labels.h"
#include "remote/settings/configuration_window.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/styled_controls.h"
#include "remote/studiolink/studio_remote_audio.h"

namespace vorna {

// Only keeps the options. attach() builds the engine and offers it to the other parts, wire()
// looks up theirs and makes the recorder, startup() starts the timers and the sound, end() stops
// them. Most methods rely on attach() having run, and the recorder window on wire() as well.
ProgramAudio::ProgramAudio(AudioEngineOptions options) : options_(std::move(options)) {}

// Takes things down users first: the recorder window refers to the recorder, and the recorder and
// the card window refer to the core, so all three go before the engine.
ProgramAudio::~ProgramAudio() {
    recorder_window_.reset();
    // The core keeps a plain pointer to the recorder, which is cleared before the recorder is
    // destroyed. The engine is missing when attach() never ran.
    if (engine_) engine_->core().set_recorder_panel(nullptr);
    recorder_.reset();
    card_window_.reset();
    // The timers call the core: they go first.
    aggiornameter_.reset();
    bass_aumenta_x4_.reset();
    // Withdraws exactly what attach() provided, so a port added there needs its line here. It must
    // come before the resets below, since the streams and the engine are needed to name what is
    // withdrawn.
    if (program_) {
        PortRegistry& ports = program_->ports();
        ports.withdraw<StreamOpening>(*streams_);
        ports.withdraw<RecorderWindows>(*this);
        ports.withdraw<RenderAudio>(*this);
        ports.withdraw<ElementMedia>(engine_->core());
        ports.withdraw<CardEngine>(engine_->core());
        ports.withdraw<DeviceListProvider>(engine_->devices());
        ports.withdraw<StreamChannels>(engine_->core());
        ports.withdraw<AudioCounts>(engine_->core());
        ports.withdraw<PrelistenPlayer>(engine_->core());
        ports.withdraw<StreamPlaying>(engine_->core());
    }
    // The network streams' workers use the engine.
    streams_.reset();
    // The core holds a plain pointer to properties_, so the engine goes first.
    engine_.reset();
    properties_.reset();
}

// The change is queued to the thread of the timer, because a Qt timer may be switched only in its
// own thread. It takes effect when that thread's event loop gets to it, even if the caller is on
// the same thread.
void ProgramAudio::set_speedup_timer(bool on) {
    // Before the timers step of startup() there is no timer, and the application object stands in
    // as the receiver. The cast gives both branches one type.
    QMetaObject::invokeMethod(
        bass_aumenta_x4_ ? static_cast<QObject*>(bass_aumenta_x4_.get()) : qApp,
        [this, on] {
            // Tested again on delivery, as the timer may have been made since the call was queued.
            if (bass_aumenta_x4_) bass_aumenta_x4_->set_enabled(on);
        },
        Qt::QueuedConnection);
}

// The vorna:: prefix picks the free function; without it the member of the same name would hide
// it.
std::string ProgramAudio::fade_out_text(float seconds) { return vorna::fade_out_text(seconds, program_->texts()); }

void ProgramAudio::open_card_properties(int card) {
    RemoteProgram& program = *program_;
    // The window is made on the first request and kept for later cards. Without DeviceCombos
    // nothing opens and nothing is stored, so the next request tries again.
    if (!card_window_) {
        DeviceCombos* combos = program.ports().find<DeviceCombos>();
        if (!combos) return;
        MainWindow* main = program.main_window();
        // Without a main window the card window gets a null parent.
        card_window_ = std::make_unique<CardPropertiesWindow>(engine_->core(), *combos, program.texts(),
                                                              main ? main->form() : nullptr);
    }
    card_window_->cmdconfigcard_Click(card);
}

void ProgramAudio::hide_card_properties_window() {
    if (card_window_) card_window_->hide_card_properties_window();
}

void ProgramAudio::attach(RemoteProgram& program) {
    program_ = &program;
    // The test input the installation settings name comes after the sound system's devices.
    options_.test_input =
        read_program_settings(program.app_folder() + std::string(kProgramSettingsFileName)).audio_test_input;
    // All options must be filled in before the engine is made from them below.
    options_.program_key = program.options().password_key;
    // When the program gives no constant, the one passed to the constructor stays.
    if (program.options().container_constant)
        options_.container_constant = *program.options().container_constant;
    // Through these two ports the engine calls back into this object, to set_speedup_timer and
    // fade_out_text.
    AudioEnginePorts engine_ports;
    engine_ports.speed_up = this;
    engine_ports.fade_out = this;
    engine_ =
        std::make_unique<RemoteAudioEngine>(AudioEngineTables::of(program.state()), options_, engine_ports);
    // The sound system starts while the windows are built: the start-up's device lines (step 33) and
    // the cards find the list made.
    engine_->kit().list_devices_ahead();
    // A reference into engine_: the message handlers below capture it, so the engine must not be
    // replaced once they are registered.
    RemoteAudio& core = engine_->core();
    core.set_card_properties(this);
    // The core gets only a pointer to this text object; ProgramAudio owns it.
    properties_ = std::make_unique<ListPropertiesText>(program.state().config, core);
    core.ports().properties = properties_.get();
    PortRegistry& ports = program.ports();
    ports.provide<ElementMedia>(core);
    ports.provide<CardEngine>(core);
    ports.provide<DeviceListProvider>(engine_->devices());
    ports.provide<StreamChannels>(core);
    ports.provide<AudioCounts>(core);
    ports.provide<PrelistenPlayer>(core);
    ports.provide<StreamPlaying>(core);
    streams_ = std::make_unique<NetworkStreams>(core, program.state().media.url_table.all());
    ports.provide<StreamOpening>(*streams_);
    ports.provide<RecorderWindows>(*this);
    ports.provide<RenderAudio>(*this);

    MessageTable& messages = program.messages();
    // A message carries two pointer-sized integers and a text; the casts turn the integers back
    // into the types syncproc takes. The text is not used.
    messages.on(WM_APP_BASS_SYNC, [&core](std::intptr_t channel, std::intptr_t code, const std::string&) {
        core.syncproc(static_cast<audio::Handle>(channel), static_cast<std::uint32_t>(code));
    });
    messages.on(WM_APP_FADE_CHANNEL,
                [&core, &program](std::intptr_t, std::intptr_t channel, const std::string&) {
                    // The fade time is looked up when the message arrives, not when the handler is
                    // registered, so a changed studio setting applies to the next fade. The studio
                    // settings must be loaded by then.
                    core.myfadeinout(static_cast<audio::Handle>(channel), -1.0f, -1.0f,
                                     program.state().config.studio_settings->default_fade_seconds);
                });
    messages.on(WM_APP_WASAPI_NOTIFY,
                [&core](std::intptr_t notification, std::intptr_t device, const std::string&) {
                    core.WASAPINOTIFYPROC(notification, device);
                });
}

// Runs after attach(), once the other parts have put their services in the registry. What is found
// here is kept as plain pointers that the program's other parts own.
void ProgramAudio::wire(RemoteProgram& program) {
    PortRegistry& ports = program.ports();
    RemoteAudio& core = engine_->core();
    streams_->set_studio_link(ports.find<StudioRemoteAudio>());
    core.set_card_labels(ports.find<CardLabels>());
    // The windows and the link of the other parts, when the program has them (the audio engine alone
    // has none): the pre-listen window is made in its part's wire, which runs before this one.
    PrelistenWindow* prelisten = ports.find<PrelistenWindow>();
    core.ports().prelisten = prelisten;
    core.ports().transfers = ports.find<StudioSideSlots>();
    // Each of these three may be null and is tested where it is used, so the recorder also works
    // without lists or an editor.
    edits_ = ports.find<ElementListEdits>();
    display_ = ports.find<ElementListDisplay>();
    editor_ = ports.find<AudioEditing>();
    RecorderPorts r;
    r.questions = ports.find<OperatorQuestions>();
    // The recorder reports back through this object: take_finished, insert_take and edit_take
    // below.
    r.takes = this;
    r.prelisten = prelisten;
    r.folders = ports.find<FolderDirectory>();
    r.placeholders = &core.placeholders();
    recorder_ = std::make_unique<ManualRecorder>(core, engine_->encoder_host(), program.state().config, r);
    // The destructor clears this pointer again before the recorder goes.
    core.set_recorder_panel(recorder_.get());
    program.command_targets().set(CommandOwner::recorder,
                                  [this](int number, int) { recorder_->recorder_command(number); });
}

void ProgramAudio::crea_form_registratoremanuale(playout_element& work) {
    RemoteProgram& program = *program_;
    // The window is made once, around the recorder from wire(); later calls reuse it and only pass
    // the new element.
    if (!recorder_window_) {
        RecorderWindowContext c;
        MainWindow* main = program.main_window();
        c.owner = main ? main->form() : nullptr;
        c.texts = &program.texts();
        // Takes the address of the settings inside their holder, so they must be present at this
        // point.
        c.studio = &*program.state().config.studio_settings;
        c.presets = program.state().audio.encoder_preset_table.all();
        c.combos = program.ports().find<DeviceCombos>();
        c.choosers = program.choosers();
        c.add_command_button = [&program](CommandButton* b) { program.command_bars().add_button(b); };
        recorder_window_ = std::make_unique<RecorderWindow>(*recorder_, std::move(c));
    }
    // The list and the insert position are read on each call, so the window gets those current at
    // that moment, not those from when it was made.
    const ElementListTables& lists = program.state().lists;
    recorder_window_->crea_form_registratoremanuale(work, lists.current_list, lists.insert_position);
}

void ProgramAudio::take_finished(const std::string&, const std::string& file_name, float seconds) {
    // The update comes first in the condition, so the length is stored even when there is no
    // display. The list is redrawn only if the update reports a change.
    if (update_recorded_length(program_->state().lists.edit_list.all(), file_name, seconds) && display_)
        display_->display_playlist(1);
}

void ProgramAudio::insert_take(int list, int position, const playout_element& element) {
    // Without the list part the take is not put into any list.
    if (!edits_) return;
    // The mode is read when the take is inserted, not when the recording began: 0 inserts at the
    // position, any other value replaces the element there.
    if (program_->state().lists.replace_mode != 0) {
        edits_->oggetto_sostituisci(list, position, element);
    } else {
        edits_->oggetto_inserisci(list, position, element);
    }
}

void ProgramAudio::edit_take(const playout_element& element) {
    if (editor_) editor_->edit_in_audio_editor(element);
}

// Called once for each step of the program's start; steps that do not concern the audio fall
// through to the default and do nothing.
void ProgramAudio::startup(StartupStep step) {
    RemoteProgram& program = *program_;
    RemoteAudio& core = engine_->core();
    switch (step) {
        case StartupStep::timers:
            // Both timers are made here, but only aggiornameter_ is switched on. The other waits
            // until the engine asks for it through set_speedup_timer.
            aggiornameter_ = std::make_unique<NamedTimer>("aggiornameter", 75);
            aggiornameter_->set_handler([&core] { core.aggiornameter_Timer(); });
            bass_aumenta_x4_ = std::make_unique<NamedTimer>("Bass_AumentaX4", 5000);
            bass_aumenta_x4_->set_handler([&core] { core.Bass_AumentaX4_Timer(); });
            aggiornameter_->set_enabled(true);
            break;
        case StartupStep::audio: {
            engine_->start(program.state().program.user_agent);
            // The meters need the main window and its tool band; without them the engine runs with
            // no meter display.
            if (MainWindow* main = program.main_window(); main && main->maintool()) {
                MetersPanel* panel = make_band_meters_panel(main->maintool());
                main->add_to_tool_band(panel);
                core.set_meter_display(panel);
                // The panel sits in the main window's tool band and can be destroyed while the
                // core still runs. Clearing the core's pointer then keeps it from drawing on a
                // panel that is gone.
                QObject::connect(panel, &QObject::destroyed, [&core] { core.set_meter_display(nullptr); });
                if (StyledControls* look = program.ports().find<StyledControls>())
                    for (int meter : {6, 7})
                        look->add_styled_control(StyledControl::meter, panel->vumeter()(meter), meter);
            }
            break;
        }
        case StartupStep::shown:
            // The podcast's LADSPA plug-ins are loaded by the renderer itself: no host to start.
            write_debug_log("The DSP plug-in host does not apply on this system");
            break;
        default:
            break;
    }
}

void ProgramAudio::end(EndStep step) {
    if (step != EndStep::audio) return;
    // The timer's handler calls the core, so it is switched off before the engine stops.
    if (aggiornameter_) aggiornameter_->set_enabled(false);
    // A take still running is finished, so that its file is complete; the network streams' workers
    // give up before the kit goes.
    if (recorder_) recorder_->close();
    // The stored steps run in their order while the streams and the engine are still up.
    for (const auto& end_step : end_steps_) guarded("vornaremotefine", end_step);
    streams_->cancel();
    // The engine is stopped but not destroyed: the ports still refer to its core until the
    // destructor withdraws them.
    engine_->stop();
}

}  // namespace vorna
