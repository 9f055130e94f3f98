// The start of either program's process.
#include "remote/frame/program_main_window.h"

#include <QApplication>

namespace vorna {

int program_main(int argc, char** argv, const ProgramProfile& profile,
                 const std::function<int(const ProgramStart& start)>& run) {
    const ProgramStart start = check_program_start(argc, argv, profile.identity, profile.usage);
    if (start.exit_code) return *start.exit_code;
    if (profile.shares_opengl_contexts) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("VORNARADIO");
    QApplication::setApplicationName(QString::fromStdString(profile.identity.name));
    return run(start);
}

}  // namespace vorna
