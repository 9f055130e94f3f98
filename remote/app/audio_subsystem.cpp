// The audio engine bound to the running program.
#include "remote/app/audio_subsystem.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "platform/forms/controls.h"
#include "remote/app/configuration_subsystem.h"
#include "remote/audio/meters_window.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/settings/card_labels.h"
#include "remote/settings/styled_controls.h"
#include "remote/studiolink/studio_remote_audio.h"

namespace vorna {

ProgramAudio::ProgramAudio(AudioEngineOptions options) : options_(std::move(options)) {}

ProgramAudio::~ProgramAudio() {
    card_window_.reset();
    // The timers call the core: they go first.
    aggiornameter_.reset();
    bass_aumenta_x4_.reset();
    if (program_) {
        PortRegistry& ports = program_->ports();
        ports.withdraw<StreamOpening>(*streams_);
        ports.withdraw<ElementMedia>(engine_->core());
        ports.withdraw<CardEngine>(engine_->core());
        ports.withdraw<DeviceListProvider>(engine_->devices());
        ports.withdraw<StreamChannels>(engine_->core());
        ports.withdraw<AudioCounts>(engine_->core());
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
    s.open_card_properties = [this, &program](int card) {
        if (!card_window_) {
            ProgramConfiguration* configuration = program.ports().find<ProgramConfiguration>();
            if (!configuration) {
                program.ports().not_built("Configuration: the device combos");
                return;
            }
            MainWindow* main = program.main_window();
            card_window_ = std::make_unique<CardPropertiesWindow>(
                engine_->core(), configuration->combos(), program.texts(), main ? main->form() : nullptr);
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
    options_.program_key = program.options().password_key;
    if (program.options().container_constant)
        options_.container_constant = *program.options().container_constant;
    engine_ =
        std::make_unique<RemoteAudioEngine>(AudioEngineTables::of(program.state()), options_, services());
    RemoteAudio& core = engine_->core();
    PortRegistry& ports = program.ports();
    ports.provide<ProgramAudio>(*this);
    ports.provide<ElementMedia>(core);
    ports.provide<CardEngine>(core);
    ports.provide<DeviceListProvider>(engine_->devices());
    ports.provide<StreamChannels>(core);
    ports.provide<AudioCounts>(core);
    streams_ = std::make_unique<NetworkStreams>(core, program.state().media.url_table.all());
    ports.provide<StreamOpening>(*streams_);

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
    NetworkStreamServices& s = streams_->services();
    s.studio_link = [&program] { return program.ports().find<StudioRemoteAudio>(); };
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
            program.ports().not_built("Audio engine: start_dsp_host");
            break;
        default:
            break;
    }
}

void ProgramAudio::end(EndStep step) {
    if (step != EndStep::audio) return;
    if (aggiornameter_) aggiornameter_->set_enabled(false);
    engine_->stop();
}

}  // namespace vorna
