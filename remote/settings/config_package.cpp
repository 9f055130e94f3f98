// The configuration package: staged, checked, then renamed over the local mirror.
#include "remote/settings/config_package.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "platform/core/leftovers.h"
#include "platform/core/log.h"
#include "platform/records/record_file.h"

namespace vorna {

namespace {

namespace fs = std::filesystem;

// The folders under Download/ whose files (only the ".txt" ones, where said) belong to the mirror,
// and its single files.
struct MirrorFolder {
    std::string_view folder;
    bool text_files_only = false;
};
constexpr MirrorFolder kMirrorFolders[] = {
    {"Playlist/"}, {"Playlist/Archives/"}, {"Playlist/Generator/"}, {"Sequences/"}, {"MidStreamTag/", true}};
constexpr std::string_view kMirrorFiles[] = {"VornaSongs.dat", "VornaRandom.dat", "VornaCacheUrl.dat",
                                             "Holidays.cfg"};

bool ends_with_txt(std::string_view name) {
    if (name.size() < 4) return false;
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".txt";
}

// A plain file name right inside the folder: "Playlist/" + "a.vornap", not "Playlist/Archives/x".
bool directly_in(std::string_view relative, std::string_view folder) {
    return relative.size() > folder.size() && relative.substr(0, folder.size()) == folder &&
           relative.find('/', folder.size()) == std::string_view::npos;
}

void flush_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Moves a staged file over its target: a rename, or (another file system) a copy that replaces the
// target atomically.
bool move_over(const fs::path& from, const std::string& to, std::string& error) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) {
        error = std::strerror(errno);
        return false;
    }
    ErrorInfo read_error;
    const auto bytes = read_file_bytes(from.string(), &read_error);
    ErrorInfo write_error;
    if (!bytes || !write_file_atomic(to, *bytes, &write_error)) {
        error = bytes ? write_error.description : read_error.description;
        return false;
    }
    return true;
}

}  // namespace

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
        for (fs::directory_iterator it(download + folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string relative = folder + it->path().filename().string();
            std::error_code type_error;
            if (!it->is_directory(type_error) && is_mirror_file(relative)) found.push_back(relative);
        }
        ec.clear();
    }
    for (std::string_view file : kMirrorFiles) {
        if (fs::exists(download + std::string(file), ec)) found.emplace_back(file);
    }
    return found;
}

bool install_configuration_package(const std::string& zip, const std::string& app,
                                   const PackageSteps& steps) {
    const std::string download = app + "Download/";
    const auto refused = [&](const std::string& why) {
        write_debug_log("The configuration package " + zip + " was not installed (" + why +
                        "): the studio's data stay as they were");
        return false;
    };

    // 1. Unpack beside the mirror.
    std::error_code ec;
    fs::create_directories(app + "Temp", ec);
    std::string staged = app + "Temp/" + std::string(kPackageFolderPrefix) + "XXXXXX";
    if (!::mkdtemp(staged.data())) return refused("no staging folder: " + std::string(std::strerror(errno)));
    struct Staging {
        std::string folder;
        ~Staging() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } staging{staged};
    staged += "/";
    if (!steps.unzip || !steps.unzip(zip, staged)) return refused("it could not be unpacked");

    // 2. Check.
    if (steps.check) {
        if (const std::string problem = steps.check(staged); !problem.empty()) return refused(problem);
    }
    std::vector<std::string> files, folders;
    for (fs::recursive_directory_iterator it(staged, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string relative = it->path().lexically_relative(staged).generic_string();
        std::error_code type_error;
        if (it->is_directory(type_error))
            folders.push_back(relative);
        else if (it->is_regular_file(type_error))
            files.push_back(relative);
    }
    if (ec) return refused("the staged files could not be listed: " + ec.message());
    const std::set<std::string> brought(files.begin(), files.end());

    // 3. What the package does not bring again goes; then every staged file takes its place.
    bool whole = true;
    for (const std::string& relative : steps.mirror_at_login ? *steps.mirror_at_login : mirror_files(app)) {
        if (brought.count(relative) || !is_mirror_file(relative)) continue;
        std::error_code remove_error;
        fs::remove(download + relative, remove_error);
        if (remove_error) {
            write_debug_log("Error on install_configuration_package " + download + relative + " - " +
                            remove_error.message());
        }
    }

    std::set<std::string> written;
    for (const std::string& relative : folders) fs::create_directories(download + relative, ec);
    for (const std::string& relative : files) {
        const std::string target = download + relative;
        const std::string folder = fs::path(target).parent_path().string();
        std::error_code folder_error;
        fs::create_directories(folder, folder_error);
        std::string error;
        if (!move_over(fs::path(staged + relative), target, error)) {
            write_debug_log("Error on install_configuration_package " + target + " - " + error);
            whole = false;
            continue;
        }
        written.insert(folder);
    }
    for (const std::string& folder : written) flush_folder(folder);
    write_debug_log("Configuration package " + zip + " installed: " + std::to_string(files.size()) +
                    " files");
    return whole;
}

}  // namespace vorna
