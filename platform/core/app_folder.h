// The program's data folder (<App>): where its settings, logs, downloads and languages live.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorna {

// Chooses <App> for a program: the folder of the command line's "--app-dir DIR" (as the command line
// reader found it, "" when none was given), else $VORNA_APP_DIR, else $XDG_DATA_HOME/<program>, else
// ~/.local/share/<program>. The result ends with "/".
std::string resolve_app_folder(std::string_view app_dir_argument, std::string_view program_name);

// Makes the folder ready to serve as <App>: creates it with its missing parents and checks that it is
// a folder this user may enter, read and write in (a file is made and removed there). Returns "" when
// it serves, else why not, in words for the operator ("... is not a folder: ...", "cannot write in
// ...: Permission denied"). Never throws.
std::string prepare_app_folder(const std::string& folder);

// The process-wide <App> and program name, set once at start-up (and by test fixtures).
// app_folder() ends with "/"; program_name() is the program file name without extension.
void set_app_folder(std::string folder);
std::string app_folder();
void set_program_name(std::string name);
std::string program_name();
// Counts the changes of the two above, so that what is made of them can be kept until they change.
std::uint64_t app_folder_changes();

// <App> joined with a relative path written with "\" or "/" separators: app_path("Debug\\") gives
// "<App>/Debug/". Leading separators of the relative part are ignored.
std::string app_path(std::string_view relative);

}  // namespace vorna
