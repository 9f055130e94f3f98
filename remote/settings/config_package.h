// The studio's configuration package put in place of the local mirror of the studio's data.
//
// After every login the studio sends its data as one zip: the song archive (VornaSongs.dat), the
// random files, the URL cache, the holidays, the playlists and the sequences, and further files of
// the studio. They replace what the last package brought (the mirror). The replacement is made in
// steps that neither a kill at any moment nor a full disk can turn into a lost mirror:
//  1. the zip is unpacked into a staging folder of its own, "<App>/Temp/.package-XXXXXX" (on the file
//     system of Download/, so that step 3 only renames);
//  2. the staged files are checked: the unpack is whole (every entry read against its checksum) and
//     the caller's check accepts them (the song archive must be one the archive reads);
//  3. the mirror files of the login that the package does not bring again are removed (the
//     playlists, archives, generator lists and sequences folders, the ".txt" of MidStreamTag/ and the
//     four data files, as they stood at the login: a file the studio sent since then stays), then
//     every staged file is renamed over its place under Download/, and each folder written is
//     flushed with its entries;
//  4. the staging folder is removed.
// A failure in 1 or 2 leaves the mirror as it was (and logs why); a kill in 3 leaves every file either
// the old one or the new one, each whole; a staging folder that a kill left behind goes at the next
// start (platform/core/leftovers.h).
//
// Threading contract: plain functions over files of <App>; the caller (the message hub, on the
// user-interface thread) runs one install at a time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorna {

struct PackageSteps {
    // Unpacks the zip into the folder; false when it could not (it has logged and told why).
    std::function<bool(const std::string& zip, const std::string& folder)> unzip;
    // "" when the staged package (a folder laid out as Download/) may replace the mirror, else why not.
    std::function<std::string(const std::string& staged)> check;
    // The mirror files at the login (mirror_files then); without them, the mirror files at the install.
    std::optional<std::vector<std::string>> mirror_at_login;
};

// Whether a path relative to Download/ ("Playlist/a.vornap", "VornaSongs.dat") belongs to the mirror
// that a package replaces.
bool is_mirror_file(std::string_view relative);
// The mirror files under <App>/Download/ now, relative to it (app ends with "/").
std::vector<std::string> mirror_files(const std::string& app);

// Installs the package zip into <App>/Download/ (app ends with "/"). True when the mirror is the
// package's now; false when it stayed as it was, or (logged) when a step of 3 failed part-way.
bool install_configuration_package(const std::string& zip, const std::string& app, const PackageSteps& steps);

}  // namespace vorna
