// The start of either program's process.
#include "remote/frame/program_main_window.h"

#include <QApplication>

namespace vorna {

int program_main(int argc, char** argv, const ProgramProfile& profile,
                 const std::function<int(const ProgramStart& start)>& run) {
    const ProgramStart start = check_program_start(argc, argv, profile.identity, profile.usage);
    if (start.exit_code) return *start.exit_code;
    // (No shared OpenGL contexts at start: the web-view host library makes them for its first web view.)
    QApplication app(argc, argv);
    QApplication::setOrganizationName("VORNARADIO");
    QApplication::setApplicationName(QString::fromStdString(profile.identity.name));
    return run(start);
}

}  // namespace vorna
