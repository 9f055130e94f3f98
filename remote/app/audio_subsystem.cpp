// The audio engine bound to the running program.
#include "remote/app/audio_subsystem.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "platform/forms/controls.h"
#include "remote/audio/meters_window.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/settings/card_labels.h"
#include "remote/settings/styled_controls.h"

namespace vorna {

ProgramAudio::ProgramAudio(AudioEngineOptions options) : options_(std::move(options)) {}

ProgramAudio::~ProgramAudio() {
    // The timers call the core: they go first.
    aggiornameter_.reset();
    bass_aumenta_x4_.reset();
    if (program_) {
        PortRegistry& ports = program_->ports();
        ports.withdraw<ElementMedia>(engine_->core());
        ports.withdraw<CardEngine>(engine_->core());
        ports.withdraw<DeviceListProvider>(engine_->devices());
        ports.withdraw<StreamChannels>(engine_->core());
        ports.withdraw<AudioCounts>(engine_->core());
    }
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
    // The sound system starts while the windows are built: the start-up's device lines (step 33) and
    // the cards find the list made.
    engine_->kit().list_devices_ahead();
    RemoteAudio& core = engine_->core();
    PortRegistry& ports = program.ports();
    ports.provide<ProgramAudio>(*this);
    ports.provide<ElementMedia>(core);
    ports.provide<CardEngine>(core);
    ports.provide<DeviceListProvider>(engine_->devices());
    ports.provide<StreamChannels>(core);
    ports.provide<AudioCounts>(core);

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
