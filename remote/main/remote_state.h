// The one state object of the main program: every fixed table it keeps for its whole run, created at
// full size when the object is made, and init_defaults, which gives them their start values.
//
// Threading contract: the state belongs to the user-interface thread. A worker gets only what its
// start hands it (a slot number, a copied record) and reports back through post_message; the one
// exception, a connection slot flagged 0x80, is owned by its transfer thread while the flag is set.
#pragma once

#include <functional>
#include <string>

#include "remote/audio/audio_tables.h"
#include "platform/core/thread_table.h"
#include "remote/media/media_tables.h"
#include "remote/playlists/break_tables.h"
#include "remote/playlists/list_tables.h"
#include "remote/prelisten/prelisten_tables.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"
#include "remote/studiolink/link_tables.h"

namespace vorna {

// What the start-up reads of the system once.
struct SystemInformation {
    unsigned processor_count = 0;
};

// The main program's own slice: the thread table, the system information and the values the
// start-up derives (the static-video folder <App>/Download/VideoStatic/, the user agent of the
// program's web requests). User-interface thread; the thread table states its own rule.
struct ProgramTables {
    ThreadTable thread_table;
    SystemInformation system_information;
    std::string static_video_folder;
    std::string user_agent;
};

// Start values that belong to other parts of the program, filled by them when they exist.
struct StartupHooks {
    // Writes name, bitrate and channels of encoder preset `number` (0..67) into the row (empty: the
    // audio engine's presets).
    std::function<void(encoder_preset& row, int number)> fill_encoder_preset;
    // Reads further system information into state.program.system_information.
    std::function<void(struct RemoteState& state)> read_system_information;
};

// The state of VornaStudioRemote: the slices of its subsystems, each created at full size with the
// state and owned by the subsystem whose header states its thread rule. A subsystem's classes take
// the slices they use, never the whole state.
struct RemoteState {
    RemoteState() = default;
    RemoteState(const RemoteState&) = delete;
    RemoteState& operator=(const RemoteState&) = delete;

    SettingsState config;
    LinkTables link;
    SongTables archive;
    ElementListTables lists;
    BreakTables breaks;
    RandomTables random;
    MediaTables media;
    AudioTables audio;
    PrelistenTables prelisten;
    ProgramTables program;
};

// Sets every start value of the tables, in order: folder list, element templates, edit list and
// clipboard, liner sets, customer and break work records, random categories, playlist headers,
// settings record, cards, shortcuts, pre-listen step, system information, encoder presets,
// transition styles, level-meter buffer, list-column widths, connection slots. Every other byte of
// the tables is zero. Runs after the language texts are loaded and before the settings files are read.
void init_defaults(RemoteState& state, const StartupHooks& hooks = {});

}  // namespace vorna
