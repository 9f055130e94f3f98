// The start of either program's process.
#include "remote/frame/program_main_window.h"

#include <QApplication>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace vorna {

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

int program_main(int argc, char** argv, const ProgramProfile& profile,
                 const std::function<int(const ProgramStart& start)>& run) {
    const ProgramStart start = check_program_start(argc, argv, profile.identity, profile.usage);
    if (start.exit_code) return *start.exit_code;
    no_bus_launch_where_no_bus_runs();
    // (No shared OpenGL contexts at start: the web-view host library makes them for its first web view.)
    QApplication app(argc, argv);
    QApplication::setOrganizationName("VORNARADIO");
    QApplication::setApplicationName(QString::fromStdString(profile.identity.name));
    return run(start);
}

}  // namespace vorna
