// The subsystems VornaStudioRemote runs on: the table of Subsystems with every built subsystem put in
// by its install function, the others left at their "not built yet" defaults.
//
// A subsystem that is finished plugs in with one line in wired_subsystems() (remote_wiring.cpp):
//     install_<subsystem>(subsystems);
// Its object gets the program through Subsystem::attach and replaces the defaults it builds. The
// subsystems still being built plug in the same way:
//     studio link      subsystems.link = make_studio_link(...)      remote/studiolink/studiolink_window.h
//                      (or an install_studio_link whose object takes the program in attach)
//     audio engine     install_audio_subsystem(subsystems); the engine derives from EncoderPresetAudio
//                      (remote/audio/encoder_presets_subsystem.h) to keep the preset entry
//     configuration    install_configuration(subsystems): build_config_window, list look, folder list
//                      (find_in_folder_list serves the song archive), load_studio_settings
//     pop-ups          ProgramPlaylists::playlistmenu and the view hook show_insert_popup call the
//                      playlist menu and the insert pop-ups (remote/app/playlists_subsystem.cpp)
//
// Threading contract: user-interface thread (the program is made there).
#pragma once

#include "remote/main/subsystems.h"

namespace vorna {

Subsystems wired_subsystems();

}  // namespace vorna
