// The start of either program's process, shared by both executables: the command line and the data
// folder are checked before Qt starts (a wrong argument or data folder is told on stderr, even where
// there is no display), a --post is handed to the running copy, and only then the application object
// is made with the program's names and the program run.
//
//     int main(int argc, char** argv) { return program_main(argc, argv, spot_remote_profile(), run_spot_remote); }
//
// Threading contract: the process's main thread, once.
#pragma once

#include <functional>

#include "remote/frame/program_profile.h"
#include "remote/process/program_process.h"

namespace vorna {

// run makes and runs the program on the checked start (its data folder, its demo options) under the
// application object; its result is the exit code.
int program_main(int argc, char** argv, const ProgramProfile& profile,
                 const std::function<int(const ProgramStart& start)>& run);

}  // namespace vorna
