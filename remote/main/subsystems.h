// How the parts of the main program (audio engine, studio link, playlists, song archive, rotation,
// pre-listen, streams, components, configuration) plug into its frame (start-up, main window,
// message hub, end): each is a Subsystem of RemoteProgram on the frame both programs share
// (remote/frame/program_frame.h).
//
// The program attaches each part once, from its constructor, as soon as its state exists (no window
// does yet), and the part then takes part in the start-up and end steps where it has work. What a part
// offers the others goes through the program's PortRegistry, one named interface per capability,
// declared in the owner's folder beside its state slice (ElementMedia in remote/audio, StudioSender in
// remote/studiolink, ...); what it handles of the frame it registers with the frame's tables
// (messages, menu commands, list commands, received files, command-bar owners) and its timers are its
// own members.
//
// Adding a capability touches the port's header (or its owner's registration), the owner that
// implements it and the caller.
//
//     class ProgramSongs final : public Subsystem {
//         void attach(RemoteProgram& p) override { p.ports().provide<SongCommands>(*archive_); ... }
//         void wire(RemoteProgram& p) override { ... p.ports().find<StudioCommands>() ... }
//         void startup(StartupStep step) override { if (step == StartupStep::timers) ... }
//     };
//
// Threading contract: every member is called on the user-interface thread, by the program's
// constructor, its start-up and its end; none may be called from a worker.
#pragma once

#include "remote/frame/program_frame.h"

namespace vorna {

class RemoteProgram;

using Subsystem = SubsystemOf<RemoteProgram>;
using Subsystems = SubsystemList<RemoteProgram>;

}  // namespace vorna
