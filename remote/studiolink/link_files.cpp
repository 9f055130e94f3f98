// File-system steps of the studio link on std::filesystem.
#include "remote/studiolink/link_files.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/ole_date.h"
#include "platform/text/local_path.h"

namespace vorna {

namespace fs = std::filesystem;

std::string local_folder(std::string_view stored_folder) {
    std::string local = local_path(stored_folder);
    if (!local.empty() && local.back() != '/') local.push_back('/');
    return local;
}

bool delete_file_quietly(const std::string& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return true;
    if (fs::is_directory(status)) return false;
    return fs::remove(path, ec) && !ec;
}

int delete_files_where(const std::string& folder, const std::function<bool(const std::string& name)>& test) {
    int deleted = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return 0;
    for (const auto& entry : it) {
        std::error_code e2;
        if (!entry.is_regular_file(e2) && !entry.is_symlink(e2)) continue;
        const std::string name = entry.path().filename().string();
        if (!test(name)) continue;
        if (fs::remove(entry.path(), e2) && !e2) ++deleted;
    }
    return deleted;
}

bool has_extension(std::string_view name, std::string_view extension) {
    if (name.size() < extension.size()) return false;
    const std::string_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) !=
            std::tolower(static_cast<unsigned char>(extension[i])))
            return false;
    }
    return true;
}

double file_write_date(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    std::tm local{};
    const std::time_t t = st.st_mtime;
    if (!::localtime_r(&t, &local)) return 0;
    return ole_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec);
}

std::int64_t free_disk_gigabytes(const std::string& path) {
    struct statvfs v {};
    if (::statvfs(path.c_str(), &v) != 0) return -1;
    const unsigned long long bytes = static_cast<unsigned long long>(v.f_bavail) * v.f_frsize;
    return static_cast<std::int64_t>(bytes / (1024ULL * 1024ULL * 1024ULL));
}

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return !(name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])));
}

std::string file_name_part(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        switch (c) {
            case '\\':
            case '/':
            case ':':
            case '*':
            case '?':
            case '"':
            case '<':
            case '>':
            case '|':
                c = '_';
                break;
            default:
                break;
        }
    }
    return out;
}

}  // namespace vorna
