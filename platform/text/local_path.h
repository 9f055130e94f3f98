// Mapping between the paths stored in records, commands and settings and the paths of this machine.
//
// Paths inside records and commands stay byte for byte as the studio and the programs wrote them
// (often "C:\Music\a.mp3"); they become local paths only where a file is opened, listed or created,
// through local_path(), and a local path goes into a record through stored_path(). The rule:
//
//   stored (cut at its first zero, trimmed)        local
//   "\Download\Songs\a.mp3"  (one leading "\")  -> <App>/Download/Songs/a.mp3   (the program folder)
//   "<program folder prefix>Download\a.mp3"     -> <App>/Download/a.mp3         (see below)
//   "X:\Music\a.mp3", "x:/Music/a.mp3", "X:a"   -> <drive folder of X>Music/a.mp3
//   "\\server\share\a.mp3"                      -> <network folder>server/share/a.mp3
//   "/home/radio/a.mp3"                         -> unchanged (already local)
//   "Songs\a.mp3" (relative)                    -> Songs/a.mp3
// Every "\" becomes "/". "." parts are dropped and ".." parts go up one folder, but never above the
// root of the mapping (the program folder, the drive folder, the share): like Windows, which stops
// "C:\..\x" at "C:\x", a stored path cannot climb out of the folder it names.
//
// The drive table and the other folders are process-wide settings, set at start-up: by default drive
// X maps to "/mnt/x/", the network folder is "/mnt/unc/" and no program-folder prefix is set. The
// program-folder prefixes are stored prefixes ("C:\Program Files\VornaStudioRemote\") that name the
// program folder of an older installation, so that settings copied from one keep pointing into <App>.
//
// stored_path() is the reverse: a path under <App> becomes "\" + its relative part with "\", a path
// under a drive folder "X:\..." (the longest matching folder wins), any other path stays as it is.
// local_path(stored_path(p)) == p for every normalised absolute local path p.
//
// Threading: all functions may be called on any thread; the settings are guarded by one mutex.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorna {

// The local folder of drive letter (A-Z, any case); an empty folder restores the default "/mnt/x/".
// Folders are kept with a trailing "/".
void set_drive_folder(char letter, std::string folder);
std::string drive_folder(char letter);
// The local folder under which "\\server\share\..." paths are found.
void set_network_folder(std::string folder);
std::string network_folder();
// Stored prefixes (compared ignoring ASCII letter case, "\" and "/" alike) that mean <App>.
void set_program_folder_prefixes(std::vector<std::string> prefixes);
// Restores every default (tests use it).
void reset_path_mapping();

// The local path of a stored path (see the table above). Does not touch the file system.
std::string local_path(std::string_view stored);
// The stored form of a local path (see above).
std::string stored_path(std::string_view local);
// local_path(), and when that path does not exist, each missing part looked up in its folder ignoring
// ASCII letter case (Windows paths do not keep case); the exact mapping when no such entry exists.
std::string existing_local_path(std::string_view stored);

}  // namespace vorna
