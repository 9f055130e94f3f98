// The audio engine in the running program: the engine on the program's slices, its ports (the
// element media and card engine of the core, the device list, the network streams' StreamOpening, and
// the RenderAudio of the podcast renderer),
// the messages of its syncs, the level meters in the main window's tool band, and its timers
// aggiornameter and Bass_AumentaX4, the card properties window (opened by the engine's
// cmdconfigcard_Click on the configuration's device combos), and the manual recorder with its window
// (the playlist menu's crea_form_registratoremanuale, the command-bar buttons 150..156).
//
// The installation settings (<App>/VornaStudioRemote.ini) may name a test input, an input device
// that the kit adds after the sound system's with a generated or a file's sound:
//   [Audio]
//   TestInput=silence 2 | tone 440 3 | silence 4   ; or "file /path/take.wav"; " once" plays it once
// The network streams ask the studio link's StudioRemoteAudio for the studio's remote audio.
//
// The engine's and the recorder's ports from the other parts (the pre-listen window, the studio link's
// side slots, the element lists, the audio editor, the questions, the folder list) are found in wire;
// a program without one of them leaves its step out. This part gives the engine the speed-up timer and
// the pre-listen window's fade-out wording, and the recorder where its takes go (the edit list).
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract); the one
// port the kit's threads call (the speed-up timer) hands its change to that thread with a queued
// call, and the fade-out wording reads only the language texts.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/forms/named_timer.h"
#include "remote/audio/card_properties_opening.h"
#include "remote/audio/card_properties_window.h"
#include "remote/audio/fade_out_texts.h"
#include "remote/audio/manual_recorder.h"
#include "remote/audio/network_streams.h"
#include "remote/audio/recorded_takes.h"
#include "remote/audio/recorder_window.h"
#include "remote/audio/remote_audio_engine.h"
#include "remote/audio/render_audio.h"
#include "remote/audio/render_speed_up.h"
#include "remote/audio/recorder_windows.h"
#include "remote/main/subsystems.h"

namespace vorna {

class AudioEditing;
class ListPropertiesText;
class ElementListDisplay;
class ElementListEdits;

class ProgramAudio final : public Subsystem,
                           public RecorderWindows,
                           public RenderAudio,
                           public CardPropertiesOpening,
                           public RenderSpeedUp,
                           public FadeOutTexts,
                           public RecordedTakes {
public:
    explicit ProgramAudio(AudioEngineOptions options);
    ~ProgramAudio() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void startup(StartupStep step) override;
    void end(EndStep step) override;

    // nullptr before attach.
    RemoteAudioEngine* engine() const { return engine_.get(); }
    NetworkStreams* network_streams() const { return streams_.get(); }
    // nullptr until a card's properties were first opened.
    CardPropertiesWindow* card_properties_window() const { return card_window_.get(); }
    // CardPropertiesOpening: the window is made on the configuration's device combos when first
    // opened; the audio engine alone (without them) opens nothing.
    void open_card_properties(int card) override;
    void hide_card_properties_window() override;
    // nullptr before wire.
    ManualRecorder* recorder() const { return recorder_.get(); }
    // nullptr until the recorder was first opened.
    RecorderWindow* recorder_window() const { return recorder_window_.get(); }
    // RecorderWindows: crea_form_registratoremanuale for the playlist menu's work element and insert
    // target.
    void crea_form_registratoremanuale(playout_element& work) override;
    NamedTimer* aggiornameter() const { return aggiornameter_.get(); }
    // A step of another part run at the end's audio step before the kit goes (a render finishing its
    // file), in the order added.
    void add_end_step(std::function<void()> step) override { end_steps_.push_back(std::move(step)); }
    // RenderAudio: the engine core a render plays through.
    RemoteAudio& render_core() override { return engine_->core(); }
    NamedTimer* Bass_AumentaX4() const { return bass_aumenta_x4_.get(); }
    // RenderSpeedUp: the timer exists from the start-up's timer step on; the change runs on the
    // user-interface thread, whichever thread asks for it.
    void set_speedup_timer(bool on) override;
    // FadeOutTexts: the pre-listen window's wording.
    std::string fade_out_text(float seconds) override;
    // RecordedTakes: a take's length into the edit list (shown again when an element took it), the
    // take into the list and place the recorder was opened for (replacing it in the lists' replace
    // mode), the take in the audio editor.
    void take_finished(const std::string& folder, const std::string& file_name, float seconds) override;
    void insert_take(int list, int position, const playout_element& element) override;
    void edit_take(const playout_element& element) override;

private:
    RemoteProgram* program_ = nullptr;
    ElementListEdits* edits_ = nullptr;
    ElementListDisplay* display_ = nullptr;
    AudioEditing* editor_ = nullptr;
    AudioEngineOptions options_;
    std::unique_ptr<RemoteAudioEngine> engine_;
    std::unique_ptr<ListPropertiesText> properties_;  // the voice intro's log line names the properties
    std::unique_ptr<NetworkStreams> streams_;
    std::unique_ptr<CardPropertiesWindow> card_window_;
    std::unique_ptr<ManualRecorder> recorder_;
    std::unique_ptr<RecorderWindow> recorder_window_;
    std::unique_ptr<NamedTimer> aggiornameter_;
    std::unique_ptr<NamedTimer> bass_aumenta_x4_;
    std::vector<std::function<void()>> end_steps_;
};

}  // namespace vorna
