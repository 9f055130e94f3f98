// The pre-listen window in the running program: the pre-listen object on the program's slices with
// the audio engine's pre-listen output, the waveform renderer, the window (which provides the
// PrelistenWindow port), its timers, the messages it handles (waveform ready and error, cover ready,
// midstream click), the saving of its edits into the song, its random-file entry, its list element,
// its media file's trailer and the studio, and the files it takes from the studio (its media, midstream tags,
// video, cover).
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract). The
// renderer's threads use the audio kit: they are stopped at the end's audio step, before the audio
// engine stops, and when the part is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "remote/app/prelisten_page_services.h"
#include "remote/main/subsystems.h"
#include "remote/records/element_record.h"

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
    void startup(StartupStep step) override;
    void end(EndStep step) override;

    // nullptr before wire.
    PreascoltoWindow* window() const { return window_.get(); }
    PrelistenObject* object() const { return object_.get(); }
    waveform::WaveformRenderer* renderer() const { return renderer_.get(); }
    PrelistenSaving* saving() const { return saving_.get(); }
    PrelistenPageActions* page_actions() const { return actions_.get(); }

private:
    void stop_renderer();

    RemoteProgram* program_ = nullptr;
    // The frame's windows, its list views, the desktop and the date picker, as ports.
    std::unique_ptr<ProgramFrameWindows> frame_;
    std::unique_ptr<FrameListViews> list_views_;
    DesktopOpener desktop_;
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
