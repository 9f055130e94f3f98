// The subsystems VornaStudioRemote runs on.
#include "remote/app/remote_wiring.h"

#include "remote/app/components_subsystem.h"
#include "remote/app/configuration_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/app/studio_link_subsystem.h"
#include "remote/audio/audio_install_window.h"

namespace vorna {

Subsystems wired_subsystems(const std::function<RemoteProgram*()>& program) {
    Subsystems s;
    install_audio_subsystem(s, program);
    install_studio_link(s, program);
    install_song_archive(s);
    install_playlists(s);
    install_components(s);
    install_configuration(s);
    return s;
}

std::unique_ptr<RemoteProgram> make_remote_program(ProgramOptions options) {
    auto running = std::make_shared<RemoteProgram*>(nullptr);
    auto program =
        std::make_unique<RemoteProgram>(std::move(options), wired_subsystems([running] { return *running; }));
    *running = program.get();
    return program;
}

}  // namespace vorna
