// The configuration package: staged, checked, then renamed over the local mirror.
#include "remote/settings/config_package.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "platform/core/file_set_commit.h"
#include "platform/core/leftovers.h"
#include "platform/core/log.h"

namespace vorna {

namespace {

namespace fs = std::filesystem;

// The folders under Download/ whose files (only the ".txt" ones, where said) belong to the mirror,
// and its single files.
struct MirrorFolder {
    // Relative to Download/ and ending in a slash; directly_in compares it as a plain prefix and
    // relies on that slash.
    std::string_view folder;
    bool text_files_only = false;
};
// Subfolders need rows of their own, because a row covers only the files right inside its folder.
// Dropping "Playlist/Archives/" would take those files out of the mirror.
constexpr MirrorFolder kMirrorFolders[] = {
    {"Playlist/"}, {"Playlist/Archives/"}, {"Playlist/Generator/"}, {"Sequences/"}, {"MidStreamTag/", true}};
// Compared with the whole relative path and with exact case, so a file of the same name in a
// subfolder does not match.
constexpr std::string_view kMirrorFiles[] = {"VornaSongs.dat", "VornaRandom.dat", "VornaCacheUrl.dat",
                                             "Holidays.cfg"};

// The case of the extension does not matter: "Tag.TXT" passes. Names shorter than four characters
// are refused first, since the subtraction would wrap around.
bool ends_with_txt(std::string_view name) {
    if (name.size() < 4) return false;
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".txt";
}

// A plain file name right inside the folder: "Playlist/" + "a.vornap", not "Playlist/Archives/x".
bool directly_in(std::string_view relative, std::string_view folder) {
    // The strict size test refuses the bare folder name "Playlist/", which has no file part.
    return relative.size() > folder.size() && relative.substr(0, folder.size()) == folder &&
           relative.find('/', folder.size()) == std::string_view::npos;
}

}  // namespace

// Decides both what mirror_files lists and what install_configuration_package may delete, so a new
// row in the tables widens the deletions too.
bool is_mirror_file(std::string_view relative) {
    for (const MirrorFolder& f : kMirrorFolders)
        if (directly_in(relative, f.folder) && (!f.text_files_only || ends_with_txt(relative))) return true;
    return std::find(std::begin(kMirrorFiles), std::end(kMirrorFiles), relative) != std::end(kMirrorFiles);
}

std::vector<std::string> mirror_files(const std::string& app) {
    const std::string download = app + "Download/";
    std::vector<std::string> found;
    std::error_code ec;
    for (const MirrorFolder& f : kMirrorFolders) {
        const std::string folder(f.folder);
        // A folder that is missing or cannot be read sets ec and ends only its own scan; the names
        // found so far are kept.
        for (fs::directory_iterator it(download + folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string relative = folder + it->path().filename().string();
            std::error_code type_error;
            // type_error is separate from ec, so one entry that cannot be examined does not stop
            // the loop.
            if (!it->is_directory(type_error) && is_mirror_file(relative)) found.push_back(relative);
        }
        ec.clear();
    }
    for (std::string_view file : kMirrorFiles) {
        if (fs::exists(download + std::string(file), ec)) found.emplace_back(file);
    }
    return found;
}

// A constructor failure is kept in problem_ instead of being thrown, so the caller must look at
// problem() before using the folder.
PackageStaging::PackageStaging(const std::string& app) {
    std::error_code ec;
    fs::create_directories(app + "Temp", ec);
    std::string folder = app + "Temp/" + std::string(kPackageFolderPrefix) + "XXXXXX";
    // mkdtemp replaces the six X in place with a unique ending and creates the folder, so two runs
    // never share one.
    if (!::mkdtemp(folder.data())) {
        problem_ = "no staging folder: " + std::string(std::strerror(errno));
        return;
    }
    // Set only once the folder exists; while it is empty, the destructor deletes nothing.
    folder_ = folder;
    // The files lie in a folder of their own, beside the commit record.
    files_ = folder_ + "/files/";
    if (!fs::create_directories(files_, ec) || ec) problem_ = "no staging folder: " + ec.message();
}

PackageStaging::~PackageStaging() {
    std::error_code ignored;
    // Every refused package is cleaned up here. With keep_ set, the folder stays because its
    // commit record still refers to the staged files.
    if (!folder_.empty() && !keep_) fs::remove_all(folder_, ignored);
}

// Names come out relative to the staging folder with forward slashes, such as "Playlist/a.vornap",
// the form is_mirror_file expects. Both lists are appended to, not emptied.
bool PackageStaging::list(std::vector<std::string>& files, std::vector<std::string>& folders,
                          std::string& error) const {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(files_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string relative = it->path().lexically_relative(files_).generic_string();
        std::error_code type_error;
        if (it->is_directory(type_error))
            folders.push_back(relative);
        else if (it->is_regular_file(type_error))
            files.push_back(relative);
    }
    if (ec) error = "the staged files could not be listed: " + ec.message();
    return !ec;
}

// target must end in a slash, as the names are joined to it directly. Removals are full paths,
// unlike the staged names.
bool PackageStaging::commit(const std::string& target, const std::vector<std::string>& removals,
                            std::string& error) {
    std::vector<std::string> files, folders;
    if (!list(files, folders, error)) return false;
    FileSetPlan plan;
    plan.removals = removals;
    for (const std::string& relative : files) plan.moves.push_back({files_ + relative, target + relative});
    if (commit_file_set(folder_, plan, error)) {
        std::error_code ec;
        // Brings over folders that are empty in the package, which no file move would create. It
        // runs after the commit, so a refused package leaves no new folders, and a failure here is
        // ignored.
        for (const std::string& relative : folders) fs::create_directories(target + relative, ec);
        return true;
    }
    // A record left behind shows that the change had begun, so the destructor must not throw away
    // what is needed to complete it.
    keep_ = has_commit_record(folder_);
    return false;
}

// Nothing under Download/ is touched before the commit, so a package that fails to unpack or to
// pass the check costs only its staging folder.
bool install_configuration_package(const std::string& zip, const std::string& app,
                                   const PackageSteps& steps) {
    const std::string download = app + "Download/";
    const auto refused = [&](const std::string& why) {
        write_debug_log("The configuration package " + zip + " was not installed (" + why +
                        "): the studio's data stay as they were");
        return false;
    };

    // 1. Unpack beside the mirror.
    PackageStaging staging(app);
    if (!staging.problem().empty()) return refused(staging.problem());
    const std::string& staged = staging.files();
    // A missing unzip step refuses the package, whereas a missing check step is simply skipped.
    if (!steps.unzip || !steps.unzip(zip, staged)) return refused("it could not be unpacked");

    // 2. Check.
    if (steps.check) {
        if (const std::string problem = steps.check(staged); !problem.empty()) return refused(problem);
    }
    std::vector<std::string> files, folders;
    std::string error;
    if (!staging.list(files, folders, error)) return refused(error);
    const std::set<std::string> brought(files.begin(), files.end());

    // 3. What the package does not bring again goes, every staged file takes its place: one step.
    std::vector<std::string> removals;
    // A list taken at login is preferred to the present state, so files added since then are not
    // removed for being absent from the package.
    for (const std::string& relative : steps.mirror_at_login ? *steps.mirror_at_login : mirror_files(app)) {
        // If the mirror holds a.vornap and b.vornap in Playlist/ and the package brings only
        // a.vornap, b.vornap is removed and a.vornap replaced. The second test keeps a name
        // outside the mirror from ever being deleted.
        if (!brought.count(relative) && is_mirror_file(relative)) removals.push_back(download + relative);
    }
    if (!staging.commit(download, removals, error)) {
        // refused() logs that the data stayed as they were, which is not certain once a commit was
        // cut off, so that case gets its own log line.
        if (!staging.cut_off()) return refused(error);
        write_debug_log("Error on install_configuration_package " + error);
        return false;
    }
    write_debug_log("Configuration package " + zip + " installed: " + std::to_string(files.size()) +
                    " files");
    return true;
}

}  // namespace vorna
