// The subsystems VornaStudioRemote runs on, in the order their start-up and end steps run: the
// streams and video players, the pre-listen window, the audio engine, the studio link, the
// playlists, the song archive, the rotation, the podcast, the media, the configuration and the
// components. Each is a Subsystem in remote/app that provides its ports, registers its handlers and
// declares the ports it requires, with one line in wired_subsystems().
//
// Threading contract: user-interface thread (the program is made there).
#pragma once

#include <memory>

#include "remote/audio/remote_audio_engine.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/subsystems.h"
#include "remote/process/program_process.h"

namespace vorna {

// What tests and tools may change in the wiring.
struct WiringOptions {
    AudioEngineOptions audio;  // the audio kit's backend and clock
};

// The table with every finished subsystem; options gives the installation settings that subsystems
// take when they are made (the component settings).
Subsystems wired_subsystems(const ProgramOptions& options = {}, WiringOptions wiring = {});

// Reads <App>/VornaStudioRemote.ini (program_settings.h) into options; what the file does not set keeps
// the value options already has.
void apply_program_settings(ProgramOptions& options);

// VornaStudioRemote on its wired subsystems with the installation settings applied (not started yet).
std::unique_ptr<RemoteProgram> make_remote_program(ProgramOptions options, WiringOptions wiring = {});

// The process's run of VornaStudioRemote on its checked start (program_main): made, started, its main
// loop, its end. The exit code.
int run_studio_remote(const ProgramStart& start);

}  // namespace vorna
