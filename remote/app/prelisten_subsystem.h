// The pre-listen window in the running program. Its objects (the pre-listen object on the program's
// slices with the audio engine's pre-listen output, the saving of its edits, the waveform renderer, the
// overlays, the audio-editor launcher, the cue preview, the window and its page actions) are made in
// wire from the ports of the other parts, which it requires (the audio engine's and the streams' are
// optional: without them nothing opens or plays). It provides the frame's windows, the desktop and the
// date picker as ports (attach), and the PrelistenWindow, PropertyCopies and AudioEditing ports (wire);
// it hands the messages, files and commands of the studio that the window handles to its objects.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract). The
// renderer's threads use the audio kit: they are stopped at the end's audio step, before the audio
// engine stops, and when the part is destroyed.
#pragma once

#include <memory>

#include "remote/app/frame_ports.h"
#include "remote/app/prelisten_frame_ports.h"
#include "remote/main/subsystems.h"

namespace vorna {

class AudioEditorLauncher;
class CuePreview;
class PrelistenObject;
class PrelistenOverlays;
class PrelistenPageActions;
class PrelistenSaving;
class PrelistenWaveform;
class PreascoltoWindow;
class RemoteProgram;
namespace waveform {
class WaveformRenderer;
}

class ProgramPrelisten final : public Subsystem {
public:
    ProgramPrelisten();
    ~ProgramPrelisten() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void require(PortNeeds& needs) const override;
    void startup(StartupStep step) override;
    void end(EndStep step) override;

    // nullptr before wire.
    PreascoltoWindow* window() const { return window_.get(); }
    PrelistenObject* object() const { return object_.get(); }
    waveform::WaveformRenderer* renderer() const { return renderer_.get(); }
    PrelistenSaving* saving() const { return saving_.get(); }
    PrelistenPageActions* page_actions() const { return actions_.get(); }

private:
    void connect(RemoteProgram& program);
    void stop_renderer();

    RemoteProgram* program_ = nullptr;
    // The frame's windows, its list views, the desktop and the date picker, as ports.
    std::unique_ptr<FramePorts> frame_;
    std::unique_ptr<ProgramDatePicker> dates_;
    std::unique_ptr<PrelistenObject> object_;
    std::unique_ptr<PrelistenSaving> saving_;
    std::unique_ptr<waveform::WaveformRenderer> renderer_;
    std::unique_ptr<PrelistenWaveform> waveform_;
    std::unique_ptr<PrelistenOverlays> overlays_;
    std::unique_ptr<CuePreview> cue_preview_;
    std::unique_ptr<PreascoltoWindow> window_;
    std::unique_ptr<PrelistenPageActions> actions_;
    std::unique_ptr<AudioEditorLauncher> audio_editor_;
};

}  // namespace vorna
