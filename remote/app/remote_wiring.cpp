// The subsystems VornaStudioRemote runs on.
#include "remote/app/remote_wiring.h"

#include "remote/app/components_subsystem.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/audio/encoder_presets_subsystem.h"

namespace vorna {

Subsystems wired_subsystems() {
    Subsystems s;
    install_encoder_presets(s);
    install_song_archive(s);
    install_playlists(s);
    install_components(s);
    return s;
}

}  // namespace vorna
