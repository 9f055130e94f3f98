// The audio engine bound to the running program: timers, windows and the meters of the main window.
#include "remote/audio/audio_install_window.h"

#include <QApplication>
#include <QLabel>
#include <QMetaObject>

#include "platform/forms/controls.h"
#include "platform/forms/named_timer.h"
#include "platform/text/qt_text.h"
#include "remote/audio/meters_window.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"

namespace vorna {

namespace {

// Binds the audio engine to the running program by wrapping the caller's options before the engine
// is made from them. The program is reached through a getter that is asked again at each use,
// because it may not exist yet when the engine is installed. Windows and labels are likewise
// looked up by control name at the moment of the call, so a request for a window that is not there
// does nothing. The caller's own services and start callback are kept aside and applied after the
// program's.
QWidget* find_in_windows(std::string_view name, int index = no_index) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (control_name(top) == name && (index == no_index || control_index(top) == index)) return top;
        if (QWidget* w = find_control<QWidget>(top, name, index)) return w;
    }
    return nullptr;
}

}  // namespace

RemoteAudioEngine& install_audio_subsystem(Subsystems& subsystems, std::function<RemoteProgram*()> program,
                                           AudioEngineOptions options) {
    // Both callbacks are taken out first, because the lambdas assigned below overwrite these same
    // option fields.
    auto caller_services = std::move(options.services);
    auto caller_started = std::move(options.started);
    options.services = [program, caller_services](RemoteState& state) {
        AudioServices s;
        // The timer exists from the start-up's timer step on; the change runs on the user-interface
        // thread, whichever thread asks for it.
        s.set_speedup_timer = [program](bool on) {
            // Queued to qApp, so the getter and the timer are touched only on its thread; a
            // program or timer that does not exist by then is skipped.
            QMetaObject::invokeMethod(
                qApp,
                [program, on] {
                    RemoteProgram* p = program ? program() : nullptr;
                    if (NamedTimer* t = p ? p->timer("Bass_AumentaX4") : nullptr) t->set_enabled(on);
                },
                Qt::QueuedConnection);
        };
        s.hide_card_properties_window = [] {
            if (QWidget* w = find_in_windows("frmproprietaschedaaudio")) w->hide();
        };
        s.set_card_label = [](int card, const std::string& caption) {
            if (auto* label = qobject_cast<QLabel*>(find_in_windows("lbconfigcard", card)))
                label->setText(to_qstring(caption));
        };
        if (caller_services) {
            AudioServices extra = caller_services(state);
            // The caller's services replace the program's where it gives one.
            const auto take = [](auto& mine, auto& theirs) {
                // An empty caller function leaves the program's own in place, so a caller can fill
                // in just the services it needs.
                if (theirs) mine = std::move(theirs);
            };
            take(s.show_message, extra.show_message);
            take(s.hide_card_properties_window, extra.hide_card_properties_window);
            take(s.set_card_label, extra.set_card_label);
            take(s.set_speedup_timer, extra.set_speedup_timer);
            take(s.transfers_busy, extra.transfers_busy);
            take(s.expand_placeholders, extra.expand_placeholders);
            take(s.handles_text, extra.handles_text);
            take(s.memory_text, extra.memory_text);
            take(s.fade_out_text, extra.fade_out_text);
            take(s.descrivi_proprieta, extra.descrivi_proprieta);
            take(s.ottienibpm, extra.ottienibpm);
            take(s.channel_is_video_file, extra.channel_is_video_file);
            take(s.play_video_with_audio, extra.play_video_with_audio);
            take(s.video_property, extra.video_property);
        }
        return s;
    };
    options.started = [program, caller_started](RemoteAudio& core) {
        RemoteProgram* p = program ? program() : nullptr;
        MainWindow* main = p ? p->main_window() : nullptr;
        QWidget* band = main ? find_control<QWidget>(main->form(), "maintool") : nullptr;
        if (MetersPanel* panel = embed_meters_panel(band)) {
            core.set_meter_display(panel);
            // The display is unset when the panel is destroyed, so the core is not left with a
            // pointer to a deleted widget.
            QObject::connect(panel, &QObject::destroyed, [&core] { core.set_meter_display(nullptr); });
        }
        // The caller's callback comes last, so it finds the meters already connected and can set
        // another display.
        if (caller_started) caller_started(core);
    };
    // Set only when the caller gave none. With a state getter, attach can make the core before the
    // start-up reaches the engine.
    if (!options.state_of) options.state_of = [](RemoteProgram& p) { return &p.state(); };
    if (!options.key_of) options.key_of = [](RemoteProgram& p) { return p.options().password_key; };
    auto engine = make_remote_audio_engine(std::move(options));
    // Taken before the pointer moves; the engine object itself stays where it is, so the reference
    // remains valid as long as subsystems.audio keeps this engine.
    RemoteAudioEngine& ref = *engine;
    subsystems.audio = std::move(engine);
    return ref;
}

}  // namespace vorna
