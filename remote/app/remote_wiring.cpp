// The subsystems VornaStudioRemote runs on.
#include "remote/app/remote_wiring.h"

#include "remote/app/audio_subsystem.h"
#include "remote/app/components_subsystem.h"
#include "remote/app/configuration_subsystem.h"
#include "remote/app/media_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/podcast_subsystem.h"
#include "remote/app/prelisten_subsystem.h"
#include "remote/app/rotation_subsystem.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/app/streams_subsystem.h"
#include "remote/app/studio_link_subsystem.h"
#include "remote/process/program_settings.h"

namespace vorna {

Subsystems wired_subsystems(const ProgramOptions& options, WiringOptions wiring) {
    Subsystems s;
    // The video players and their pipes end before the audio kit their streams live in; their
    // streams port is made in wire, before the pre-listen window takes it.
    s.add(std::make_unique<ProgramStreams>());
    // The pre-listen window's waveform renderer reads the audio kit, so it ends (and is destroyed)
    // before the audio engine. Its objects are made in wire, before the later parts' wire finds them.
    s.add(std::make_unique<ProgramPrelisten>());
    s.add(std::make_unique<ProgramAudio>(std::move(wiring.audio)));
    s.add(std::make_unique<ProgramStudioLink>());
    s.add(std::make_unique<ProgramPlaylists>());
    s.add(std::make_unique<ProgramSongArchive>());
    s.add(std::make_unique<ProgramRotation>());
    s.add(std::make_unique<ProgramPodcast>());
    s.add(std::make_unique<ProgramMedia>());
    s.add(std::make_unique<ProgramConfiguration>());
    s.add(std::make_unique<ProgramComponents>(options.components));
    return s;
}

void apply_program_settings(ProgramOptions& options) {
    ProgramSettings file = read_program_settings(options.app_folder + std::string(kProgramSettingsFileName));
    if (!file.code_page.empty()) options.code_page = file.code_page;
    if (file.password_key) options.password_key = *file.password_key;
    if (file.container_constant) options.container_constant = file.container_constant;
    if (file.service_base_address) options.components.service_base_address = *file.service_base_address;
    options.online_services = file.online_services;
    for (auto& [name, sum] : file.package_sha256) options.components.package_sha256[name] = sum;
    for (std::string& note : file.notes) options.settings_notes.push_back(std::move(note));
}

std::unique_ptr<RemoteProgram> make_remote_program(ProgramOptions options, WiringOptions wiring) {
    apply_program_settings(options);
    Subsystems subsystems = wired_subsystems(options, std::move(wiring));
    return std::make_unique<RemoteProgram>(std::move(options), std::move(subsystems));
}

int run_studio_remote(const ProgramStart& start) {
    ProgramOptions options;
    options.app_folder = start.app_folder;
    options.demo_connect = start.line.demo_connect;
    options.demo_port = start.line.demo_port;
    return make_remote_program(std::move(options))->run();
}

}  // namespace vorna
