// Installs the audio engine into the main program's subsystems, with the services that need the
// running program: the speed-up timer Bass_AumentaX4, the card properties window and the
// configuration window's card labels, and the level meters embedded in the main window's tool band.
//
//     vorna::RemoteProgram* running = nullptr;
//     vorna::Subsystems subsystems;
//     vorna::install_audio_subsystem(subsystems, [&running] { return running; });
//     vorna::RemoteProgram program(std::move(options), std::move(subsystems));
//     running = &program;
//
// Threading contract: the installed engine runs on the user-interface thread; the one service the
// kit's threads call (the speed-up timer) hands its change to that thread with a queued call.
#pragma once

#include <functional>

#include "remote/audio/audio_subsystem.h"

namespace vorna {

class RemoteProgram;

// Puts a RemoteAudioEngine into subsystems.audio and returns it. options.services and
// options.started, when given, run after the program's own (they may replace any service).
RemoteAudioEngine& install_audio_subsystem(Subsystems& subsystems, std::function<RemoteProgram*()> program,
                                           AudioEngineOptions options = {});

}  // namespace vorna
