// The audio engine bound to the running program.
#include "remote/app/audio_subsystem.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "remote/audio/meters_window.h"
#include "remote/main/main_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/prelisten/waveform_view.h"
#include "remote/process/program_settings.h"
#include "remote/settings/card_labels.h"
#include "remote/settings/configuration_window.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/styled_controls.h"
#include "remote/settings/text_variables.h"
#include "remote/studiolink/studio_remote_audio.h"

namespace vorna {

ProgramAudio::ProgramAudio(AudioEngineOptions options) : options_(std::move(options)) {}

ProgramAudio::~ProgramAudio() {
    recorder_window_.reset();
    if (engine_) engine_->core().set_recorder_panel(nullptr);
    recorder_.reset();
    card_window_.reset();
    // The timers call the core: they go first.
    aggiornameter_.reset();
    bass_aumenta_x4_.reset();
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
    engine_.reset();
}

AudioServices ProgramAudio::services() {
    RemoteProgram& program = *program_;
    AudioServices s;
    // The timer exists from the start-up's timer step on; the change runs on the user-interface
    // thread, whichever thread asks for it.
    s.set_speedup_timer = [this](bool on) {
        QMetaObject::invokeMethod(
            bass_aumenta_x4_ ? static_cast<QObject*>(bass_aumenta_x4_.get()) : qApp,
            [this, on] {
                if (bass_aumenta_x4_) bass_aumenta_x4_->set_enabled(on);
            },
            Qt::QueuedConnection);
    };
    // An element opened in the pre-listen window (the configuration window's pre-listen buttons);
    // the audio engine alone (without that window) opens nothing.
    s.apri_preascolto = [&program](const playout_element& element, int mode) {
        if (PrelistenWindow* w = program.ports().find<PrelistenWindow>()) w->apri_preascolto(element, mode);
    };
    s.fade_out_text = [&program](float seconds) { return fade_out_text(seconds, program.texts()); };
    // The configuration's device combos open it; the audio engine alone (without them) has none.
    s.open_card_properties = [this, &program](int card) {
        if (!card_window_) {
            DeviceCombos* combos = program.ports().find<DeviceCombos>();
            if (!combos) return;
            MainWindow* main = program.main_window();
            card_window_ = std::make_unique<CardPropertiesWindow>(engine_->core(), *combos, program.texts(),
                                                                  main ? main->form() : nullptr);
        }
        card_window_->cmdconfigcard_Click(card);
    };
    s.hide_card_properties_window = [this] {
        if (card_window_) card_window_->hide_card_properties_window();
    };
    s.set_card_label = [&program](int card, const std::string& caption) {
        if (CardLabels* labels = program.ports().find<CardLabels>()) labels->set_card_label(card, caption);
    };
    return s;
}

void ProgramAudio::attach(RemoteProgram& program) {
    program_ = &program;
    // The test input the installation settings name comes after the sound system's devices.
    options_.test_input =
        read_program_settings(program.app_folder() + std::string(kProgramSettingsFileName)).audio_test_input;
    options_.program_key = program.options().password_key;
    if (program.options().container_constant)
        options_.container_constant = *program.options().container_constant;
    engine_ =
        std::make_unique<RemoteAudioEngine>(AudioEngineTables::of(program.state()), options_, services());
    // The sound system starts while the windows are built: the start-up's device lines (step 33) and
    // the cards find the list made.
    engine_->kit().list_devices_ahead();
    RemoteAudio& core = engine_->core();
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
    recorder_ = std::make_unique<ManualRecorder>(core, engine_->encoder_host(), program.state().config,
                                                 recorder_services());
    core.set_recorder_panel(recorder_.get());
    program.command_targets().set(CommandOwner::recorder,
                                  [this](int number, int) { recorder_->recorder_command(number); });

    MessageTable& messages = program.messages();
    messages.on(WM_APP_BASS_SYNC, [&core](std::intptr_t channel, std::intptr_t code, const std::string&) {
        core.syncproc(static_cast<audio::Handle>(channel), static_cast<std::uint32_t>(code));
    });
    messages.on(WM_APP_FADE_CHANNEL,
                [&core, &program](std::intptr_t, std::intptr_t channel, const std::string&) {
                    core.myfadeinout(static_cast<audio::Handle>(channel), -1.0f, -1.0f,
                                     program.state().config.studio_settings->default_fade_seconds);
                });
    messages.on(WM_APP_WASAPI_NOTIFY,
                [&core](std::intptr_t notification, std::intptr_t device, const std::string&) {
                    core.WASAPINOTIFYPROC(notification, device);
                });
}

void ProgramAudio::wire(RemoteProgram& program) {
    streams_->set_studio_link(program.ports().find<StudioRemoteAudio>());
}

void ProgramAudio::crea_form_registratoremanuale(playout_element& work) {
    RemoteProgram& program = *program_;
    if (!recorder_window_) {
        RecorderWindowContext c;
        MainWindow* main = program.main_window();
        c.owner = main ? main->form() : nullptr;
        c.texts = &program.texts();
        c.studio = &*program.state().config.studio_settings;
        c.presets = program.state().audio.encoder_preset_table.all();
        c.combos = program.ports().find<DeviceCombos>();
        c.add_command_button = [&program](CommandButton* b) { program.command_bars().add_button(b); };
        recorder_window_ = std::make_unique<RecorderWindow>(*recorder_, std::move(c));
    }
    const ElementListTables& lists = program.state().lists;
    recorder_window_->crea_form_registratoremanuale(work, lists.current_list, lists.insert_position);
}

RecorderServices ProgramAudio::recorder_services() {
    RemoteProgram& program = *program_;
    RecorderServices r;
    r.ask = [&program](const std::string&, const std::string& text, std::function<void(int)> answer) {
        const LanguageTexts& t = program.texts();
        QWidget* owner = program.main_window() ? program.main_window()->form() : nullptr;
        ask_with_buttons(program, text, t.text(544) + "|" + t.text(547) + "|" + t.text(64), owner,
                         [answer = std::move(answer)](int a) {
                             answer(a == 11 ? 6 : a == 12 ? 7 : 2);
                         });
    };
    r.take_chosen_file = [this]() -> std::optional<std::string> {
        return recorder_window_ ? recorder_window_->take_chosen_file() : std::nullopt;
    };
    r.open_file_chooser = [this, &program](const std::string& filter, const std::string& folder) {
        FileChoosers* choosers = program.choosers();
        QWidget* face = recorder_window_ ? recorder_window_->file_button_face() : nullptr;
        if (!choosers || !face) return;
        choosers->mycdlg.filter = filter;
        choosers->mycdlg.init_dir = folder;
        choosers->mycdlg.file_name.clear();
        choosers->mycdlg.flags = 0x80004;
        choosers->SelectAndSaveFile(window_handle(face));
    };
    r.press_button = [this](int number) {
        if (recorder_window_) recorder_window_->press_button(number);
    };
    r.post_click = [this](int number) {
        if (recorder_window_) recorder_window_->post_click(number);
    };
    r.prelisten_source = [this] {
        RemoteAudio& core = engine_->core();
        return core.leggistringadamemoria(core.prelisten_stream_channel());
    };
    // The windows of the other parts, when the program has them (the audio engine alone has none).
    r.reset_prelisten_window = [&program] {
        if (PrelistenWindow* w = program.ports().find<PrelistenWindow>()) w->reset_prelisten_window();
    };
    r.apri_preascolto = [this](const playout_element& e) { engine_->core().apri_preascolto(e, -1); };
    r.edit_in_audio_editor = [&program](const playout_element& e) {
        if (AudioEditing* editor = program.ports().find<AudioEditing>()) editor->edit_in_audio_editor(e);
    };
    r.oggetto_inserisci = [&program](int list, int position, const playout_element& e) {
        if (ElementListEdits* lists = program.ports().find<ElementListEdits>())
            lists->oggetto_inserisci(list, position, e);
    };
    r.oggetto_sostituisci = [&program](int list, int position, const playout_element& e) {
        if (ElementListEdits* lists = program.ports().find<ElementListEdits>())
            lists->oggetto_sostituisci(list, position, e);
    };
    r.insert_replaces = [&program] { return program.state().lists.replace_mode != 0; };
    r.studio_list = [&program] { return program.state().lists.edit_list.all(); };
    r.display_studio_list = [&program] {
        if (ElementListDisplay* d = program.ports().find<ElementListDisplay>()) d->display_playlist(1);
    };
    r.aggiorna_percorsi = [&program](const std::string& folder) {
        if (FolderDirectory* f = program.ports().find<FolderDirectory>()) f->aggiorna_percorsi(folder);
    };
    r.expand_placeholders = [&program](const std::string& text) {
        std::string t = text;
        TextVariableContext context;
        context.weather = program.state().config.weather_table.all();
        context.folders = program.state().config.folder_texts.all();
        return expand_placeholders(t, -1, app_clock().now(), context);
    };
    r.close_window = [this] {
        if (recorder_window_ && recorder_window_->form()) recorder_window_->form()->hide();
    };
    return r;
}

void ProgramAudio::startup(StartupStep step) {
    RemoteProgram& program = *program_;
    RemoteAudio& core = engine_->core();
    switch (step) {
        case StartupStep::timers:
            aggiornameter_ = std::make_unique<NamedTimer>("aggiornameter", 75);
            aggiornameter_->set_handler([&core] { core.aggiornameter_Timer(); });
            bass_aumenta_x4_ = std::make_unique<NamedTimer>("Bass_AumentaX4", 5000);
            bass_aumenta_x4_->set_handler([&core] { core.Bass_AumentaX4_Timer(); });
            aggiornameter_->set_enabled(true);
            break;
        case StartupStep::audio: {
            engine_->start(program.state().program.user_agent);
            if (MainWindow* main = program.main_window(); main && main->maintool()) {
                MetersPanel* panel = make_band_meters_panel(main->maintool());
                main->add_to_tool_band(panel);
                core.set_meter_display(panel);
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
    if (aggiornameter_) aggiornameter_->set_enabled(false);
    // A take still running is finished, so that its file is complete; the network streams' workers
    // give up before the kit goes.
    if (recorder_) recorder_->close();
    for (const auto& end_step : end_steps_) guarded("vornaremotefine", end_step);
    streams_->cancel();
    engine_->stop();
}

}  // namespace vorna
