// The studio's configuration package put in place of the local mirror of the studio's data.
//
// After every login the studio sends its data as one zip: the song archive (VornaSongs.dat), the
// random files, the URL cache, the holidays, the playlists and the sequences, and further files of
// the studio. They replace what the last package brought (the mirror), as one step: a kill or a power
// cut at any moment leaves either the whole old mirror or the whole new one, and a full disk the old:
//  1. the zip is unpacked into a staging folder of its own, "<App>/Temp/.package-XXXXXX/files/" (on
//     the file system of Download/, so that step 3 only renames);
//  2. the staged files are checked: the unpack is whole (every entry read against its checksum) and
//     the caller's check accepts them (the song archive must be one the archive reads);
//  3. one commit (platform/core/file_set_commit.h): the mirror files of the login that the package does
//     not bring again go (the playlists, archives, generator lists and sequences folders, the ".txt"
//     of MidStreamTag/ and the four data files, as they stood at the login: a file the studio sent
//     since then stays), and every staged file takes its place under Download/;
//  4. the staging folder is removed.
// A failure in 1 or 2, or before the commit record of 3 is on disk, leaves the mirror as it was (and
// logs why). An install cut off after it is finished at the next start, before anything is loaded
// (remove_leftovers, platform/core/leftovers.h), which also removes a staging folder without one.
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

// The staging folder of one package, "<App>/Temp/.package-XXXXXX/", made by the constructor and
// removed with everything in it when the object ends, unless a commit was cut off after its record
// was written (the next start finishes it then). The package is unpacked into files().
class PackageStaging {
public:
    explicit PackageStaging(const std::string& app);  // app ends with "/"
    ~PackageStaging();
    PackageStaging(const PackageStaging&) = delete;
    PackageStaging& operator=(const PackageStaging&) = delete;

    // "" when the folder was made, else why not.
    const std::string& problem() const { return problem_; }
    // Where the package's files go, ending with "/".
    const std::string& files() const { return files_; }
    // The staged files (relative to files(), "/"-separated) and folders; false when they cannot be
    // listed (why in error).
    bool list(std::vector<std::string>& files, std::vector<std::string>& folders, std::string& error) const;
    // One step (platform/core/file_set_commit.h): the removals go (absolute paths) and every staged file
    // replaces its namesake under target (ending with "/"). false with error when it did not happen
    // (nothing changed) or was cut off after its commit record (finished at the next start).
    bool commit(const std::string& target, const std::vector<std::string>& removals, std::string& error);
    // A commit that failed after its record: the new set holds, the next start finishes it.
    bool cut_off() const { return keep_; }

private:
    std::string folder_, files_, problem_;
    bool keep_ = false;
};

// Whether a path relative to Download/ ("Playlist/a.vornap", "VornaSongs.dat") belongs to the mirror
// that a package replaces.
bool is_mirror_file(std::string_view relative);
// The mirror files under <App>/Download/ now, relative to it (app ends with "/").
std::vector<std::string> mirror_files(const std::string& app);

// Installs the package zip into <App>/Download/ (app ends with "/"). True when the mirror is the
// package's now; false when it stayed as it was, or (logged) when a step of 3 failed part-way (the
// next start finishes it).
bool install_configuration_package(const std::string& zip, const std::string& app, const PackageSteps& steps);

}  // namespace vorna
