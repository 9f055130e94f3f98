// load_studio_settings: the studio's configuration block VornaStudiocfg.tmp, which the configuration
// package brings, into the in-memory studio_settings_block.
//
// The file is the 4-byte version 8.81 followed by the 50,076-byte block. Only that version is
// accepted: any other (or a missing file) leaves the block zero, tells the operator the accepted and
// the found version, and asks the program to end (the main program ends; the spot program goes on
// without the studio's settings). A block shorter than the bytes the program reads loads what it holds
// (the rest stays zero) and a longer one its first bytes; a size other than 50,076 is logged. The
// folder fields are then set to this installation's download folders, in their stored form (the spot
// program keeps no song announcements and sets only the static-video and cover folders).
//
// Threading contract: user-interface thread (the message hub after a package was unpacked).
#pragma once

#include <functional>
#include <string>

#include "remote/records/settings_records.h"

namespace vorna {

inline constexpr float kStudioSettingsVersion = 8.81f;

struct StudioSettingsHooks {
    std::function<std::string(int n)> text;  // UI text N
    // The modal message box with the exclamation icon.
    std::function<void(const std::string& title, const std::string& text)> message_box;
    // The end request of the main window (its tag): "1" ends the program at the next loop turn.
    std::function<void(const std::string& code)> end_program;
    // The list looks that follow the block: the song-list style and columns, every list view.
    std::function<void()> apply_list_looks;
    // How much of the block the program reads (the spot program: its first 50,012 bytes).
    std::size_t block_bytes = sizeof(studio_settings_block);
    bool song_announcement_folder = true;
};

// Reads <App>/Download/VornaStudiocfg.tmp (or the given path). True when the version was accepted.
bool load_studio_settings(studio_settings_block& block, const StudioSettingsHooks& hooks,
                          const std::string& path = {});

}  // namespace vorna
