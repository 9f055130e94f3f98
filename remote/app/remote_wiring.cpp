// The subsystems VornaStudioRemote runs on.
#include "remote/app/remote_wiring.h"

#include "remote/app/components_subsystem.h"
#include "remote/app/configuration_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/app/studio_link_subsystem.h"
#include "remote/audio/audio_install_window.h"
#include "remote/main/program_settings.h"

namespace vorna {

Subsystems wired_subsystems(const std::function<RemoteProgram*()>& program, const ProgramOptions& options) {
    Subsystems s;
    AudioEngineOptions audio;
    if (options.container_constant) audio.container_constant = *options.container_constant;
    install_audio_subsystem(s, program, std::move(audio));
    install_studio_link(s, program);
    install_song_archive(s);
    install_playlists(s);
    install_components(s, options.components);
    install_configuration(s);
    return s;
}

void apply_program_settings(ProgramOptions& options) {
    ProgramSettings file = read_program_settings(options.app_folder + std::string(kProgramSettingsFileName));
    if (!file.code_page.empty()) options.code_page = file.code_page;
    if (file.password_key) options.password_key = *file.password_key;
    if (file.container_constant) options.container_constant = file.container_constant;
    if (file.service_base_address) options.components.service_base_address = *file.service_base_address;
    for (auto& [name, sum] : file.package_sha256) options.components.package_sha256[name] = sum;
    for (std::string& note : file.notes) options.settings_notes.push_back(std::move(note));
}

std::unique_ptr<RemoteProgram> make_remote_program(ProgramOptions options) {
    apply_program_settings(options);
    auto running = std::make_shared<RemoteProgram*>(nullptr);
    Subsystems subsystems = wired_subsystems([running] { return *running; }, options);
    auto program = std::make_unique<RemoteProgram>(std::move(options), std::move(subsystems));
    *running = program.get();
    return program;
}

}  // namespace vorna
