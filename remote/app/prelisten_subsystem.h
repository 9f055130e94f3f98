// The pre-listen window in the running program: the pre-listen object on the program's slices with
// the audio engine's pre-listen output, the waveform renderer, the window (which provides the
// PrelistenWindow port), its timers, the messages it handles (waveform ready and error, cover ready,
// midstream click) and the files it takes from the studio (its media, midstream tags, video, cover).
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract). The
// renderer's threads use the audio kit: they are stopped at the end's audio step, before the audio
// engine stops, and when the part is destroyed.
#pragma once

#include <memory>

#include "remote/main/subsystems.h"

namespace vorna {

class PrelistenObject;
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

    // nullptr before attach.
    PreascoltoWindow* window() const { return window_.get(); }
    PrelistenObject* object() const { return object_.get(); }
    waveform::WaveformRenderer* renderer() const { return renderer_.get(); }

private:
    void stop_renderer();

    RemoteProgram* program_ = nullptr;
    std::unique_ptr<PrelistenObject> object_;
    std::unique_ptr<waveform::WaveformRenderer> renderer_;
    std::unique_ptr<PrelistenWaveform> waveform_;
    std::unique_ptr<PreascoltoWindow> window_;
};

}  // namespace vorna
