// The shipped resources: finding them and copying them into <App>.
#include "remote/settings/resources.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/log.h"

namespace vorna {

namespace {

namespace fs = std::filesystem;

// Locates the folder of shipped resources and brings the application's copies of its Languages and
// Fonts files up to date. A folder qualifies only if it contains Languages/English.lng, and the
// first qualifying candidate wins. Copying compares modification times, which is why each copy
// takes over its source's time. File system errors are logged or turned into an empty result or a
// failure count.
std::string with_slash(std::string s) {
    // An empty string stays empty, so "nothing found" does not turn into the root folder.
    if (!s.empty() && s.back() != '/') s.push_back('/');
    return s;
}

bool holds_resources(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "Languages" / "English.lng", ec);
}

// Copies one file through a temporary name in the target folder.
bool copy_one(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    fs::path temp = target;
    temp += ".tmp";
    // The temporary file lies beside the target, so the rename stays within one folder and
    // replaces the target in one step. A copy that breaks off leaves the old target untouched.
    fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::last_write_time(temp, fs::last_write_time(source, ec), ec);
    if (!ec) fs::rename(temp, target, ec);
    if (ec) {
        // A separate error code keeps the original failure in ec for the log line.
        std::error_code ignored;
        fs::remove(temp, ignored);
        write_debug_log("Error copying " + source.string() + " to " + target.string() + " - " + ec.message());
        return false;
    }
    return true;
}

}  // namespace

std::string executable_folder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return with_slash(exe.parent_path().string());
}

std::string find_resources_folder(std::string_view program_folder) {
    std::vector<fs::path> candidates;
    // The environment variable comes first, but a folder without the language file is passed over
    // like any other candidate.
    if (const char* env = std::getenv("VORNA_RESOURCES_DIR"); env != nullptr && *env != 0)
        candidates.emplace_back(env);
    if (!program_folder.empty()) {
        const fs::path exe_dir(program_folder);
        candidates.push_back(exe_dir / "resources");
        // For a program in /opt/vorna/bin this is /opt/vorna/resources, once weakly_canonical has
        // resolved the "..".
        candidates.push_back(exe_dir / ".." / "resources");
        candidates.push_back(exe_dir / ".." / "share" / "vorna" / "resources");
    }
#ifdef VORNA_SOURCE_DIR
    candidates.push_back(fs::path(VORNA_SOURCE_DIR) / "resources");
#endif
    for (const fs::path& c : candidates) {
        if (holds_resources(c)) {
            std::error_code ec;
            const fs::path canonical = fs::weakly_canonical(c, ec);
            return with_slash((ec ? c : canonical).string());
        }
    }
    write_debug_log("No resources folder with Languages/English.lng was found");
    return {};
}

ResourceCopyResult copy_resources(std::string_view resources_folder, std::string_view app_folder) {
    ResourceCopyResult result;
    for (const char* sub : {"Languages", "Fonts"}) {
        const fs::path from = fs::path(resources_folder) / sub;
        const fs::path to = fs::path(app_folder) / sub;
        std::error_code ec;
        // A missing source subfolder is skipped and not counted as a failure.
        if (!fs::is_directory(from, ec)) continue;
        fs::create_directories(to, ec);
        if (ec) {
            write_debug_log("Error creating folder " + to.string() + " - " + ec.message());
            ++result.failed;
            continue;
        }
        // increment(ec) reports a read error through ec instead of throwing; the loop then ends
        // and the check after it counts one failure. Subfolders are not entered.
        for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fe;
            if (!it->is_regular_file(fe)) continue;
            const fs::path target = to / it->path().filename();
            // Equal times count as up to date, and a target newer than the shipped file, such as
            // one edited locally, is kept.
            if (fs::exists(target, fe) &&
                fs::last_write_time(target, fe) >= fs::last_write_time(it->path(), fe)) {
                ++result.kept;
                continue;
            }
            if (copy_one(it->path(), target)) {
                write_debug_log("Copied " + it->path().string() + " to " + target.string());
                ++result.copied;
            } else {
                ++result.failed;
            }
        }
        if (ec) {
            write_debug_log("Error reading folder " + from.string() + " - " + ec.message());
            ++result.failed;
        }
    }
    return result;
}

}  // namespace vorna
