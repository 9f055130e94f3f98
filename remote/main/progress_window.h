// The main program's side of the progress windows (remote/settings/progress_windows_window.h): its
// main window, title, texts, connection slots, questions and the transfers' stop.
//
// User-interface thread only.
#pragma once

#include <memory>

#include "remote/settings/progress_windows_window.h"

namespace vorna {

class RemoteProgram;

std::unique_ptr<ProgressHost> remote_progress_host(RemoteProgram& program);

}  // namespace vorna
