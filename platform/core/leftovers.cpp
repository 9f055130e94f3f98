// Temporary files of interrupted writes, found by their names and removed at start.
#include "platform/core/leftovers.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/file_set_commit.h"
#include "platform/core/log.h"

namespace vorna {

namespace {

namespace fs = std::filesystem;

// Six letters or digits, as mkstemp and mkdtemp make them.
bool random_part(std::string_view s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// name ends with mark + six random characters, and has a name before the mark.
bool ends_with_random(std::string_view name, std::string_view mark) {
    if (name.size() < mark.size() + 7) return false;
    const std::string_view tail = name.substr(name.size() - 6);
    return random_part(tail) && name.substr(name.size() - 6 - mark.size(), mark.size()) == mark;
}

}  // namespace

bool is_leftover_name(std::string_view name) {
    if (name.substr(0, kPackageFolderPrefix.size()) == kPackageFolderPrefix)
        return random_part(name.substr(kPackageFolderPrefix.size()));
    if (name.size() < 2 || name[0] != '.') return false;
    if (ends_with_random(name, kUnzipMark) || ends_with_random(name, kPartMark) ||
        ends_with_random(name, kAtomicWriteMark))
        return true;
    // ".<name>.tmp-<pid>-<n>"
    const auto mark = name.rfind(kAtomicWriteMark);
    if (mark == std::string_view::npos || mark < 2) return false;
    const std::string_view numbers = name.substr(mark + kAtomicWriteMark.size());
    const auto dash = numbers.find('-');
    return dash != std::string_view::npos && digits(numbers.substr(0, dash)) &&
           digits(numbers.substr(dash + 1));
}

std::string temporary_name_beside(const std::string& path, std::string_view mark) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + std::string(mark) + "XXXXXX";
}

int remove_leftovers(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    std::vector<fs::path> found;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (!is_leftover_name(it->path().filename().string())) continue;
        found.push_back(it->path());
        std::error_code type_error;
        if (it->is_directory(type_error) && !it->is_symlink(type_error)) it.disable_recursion_pending();
    }
    for (const fs::path& p : found) {
        // A set of files whose replacement was committed but cut off is finished first; one that
        // cannot be finished now stays for the next start.
        if (has_commit_record(p.string()) && !finish_committed_files(p.string())) continue;
        std::error_code remove_error;
        if (fs::remove_all(p, remove_error) > 0 && !remove_error) {
            write_debug_log("Removed the leftover of an interrupted write: " + p.string());
            ++removed;
        } else if (remove_error) {
            write_debug_log("Error on remove_leftovers " + p.string() + " - " + remove_error.message());
        }
    }
    return removed;
}

}  // namespace vorna
