// How the parts of the spot program (its studio link, pre-listen, shell, customers, reports, element
// windows, and the pages built apart: schedule, placement, pickers, news, banners) plug into the frame
// both programs share (remote/frame/program_frame.h): each is a SpotSubsystem.
//
// The spot program attaches its parts once its main window is built and its settings are read (its
// parts make their windows with their objects), and runs the start-up steps of its profile: studio_link,
// timers, audio, shown, list_look, ready. What a part offers goes through the program's ports; its
// window messages and menu commands it registers with the frame's tables; its timers are its members.
//
// Threading contract: user-interface thread only (the Subsystem contract).
#pragma once

#include "remote/frame/program_frame.h"

namespace vorna {

class SpotProgram;

using SpotSubsystem = SubsystemOf<SpotProgram>;
using SpotSubsystems = SubsystemList<SpotProgram>;

}  // namespace vorna
