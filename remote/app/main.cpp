// VornaStudioRemote: starts the program on its data folder with its wired subsystems, or hands one
// message to the copy that runs on it (--post N WPARAM) and exits.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "remote/app/remote_wiring.h"
#include "remote/frame/program_main_window.h"

namespace {

// Qt's accessibility bridge asks the session bus for the accessibility bus while the first window is
// made. Where no session bus runs (no address given and none at the user's runtime folder, as under
// a bare X server) the bus library would start a bus of its own with dbus-launch, which costs the
// start-up about 20 ms and which no accessibility tool listens on. There the bridge is given an
// address that answers at once that no bus is there. Where a bus runs nothing changes.
void no_bus_launch_where_no_bus_runs() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat st {};
        if (::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
}

}  // namespace

int main(int argc, char** argv) {
    no_bus_launch_where_no_bus_runs();
    return vorna::program_main(argc, argv, vorna::studio_remote_profile(), vorna::run_studio_remote);
}
