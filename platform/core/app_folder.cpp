// The program's data folder.
#include "platform/core/app_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace vorna {

namespace {
// Picks a data folder, tests that it can be used, and keeps it together with the program name for
// the whole process. Resolving and preparing do not touch the kept values; a folder takes effect
// only through set_app_folder. One mutex guards both values, the getters return copies, and each
// setter call raises a counter that tells callers when something derived from them is out of date.
std::mutex folder_mutex;
std::atomic<std::uint64_t> folder_changes{0};
// A static inside the function is built on first use, so it does not depend on the order of static
// initialisation. Callers hold folder_mutex.
std::string& folder_value() {
    static std::string value;
    return value;
}
std::string& name_value() {
    static std::string value = "VornaStudioRemote";
    return value;
}
std::string with_slash(std::string s) {
    if (s.empty() || s.back() != '/') s.push_back('/');
    return s;
}
}  // namespace

std::string resolve_app_folder(std::string_view app_dir_argument, std::string_view program) {
    if (!app_dir_argument.empty()) return with_slash(std::string(app_dir_argument));
    // A variable that is set but empty counts as not set, here and for the two below.
    if (const char* env = std::getenv("VORNA_APP_DIR"); env && *env) return with_slash(env);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return with_slash(std::string(xdg) + "/" + std::string(program));
    const char* home = std::getenv("HOME");
    return with_slash(std::string(home && *home ? home : "/tmp") + "/.local/share/" + std::string(program));
}

std::string prepare_app_folder(const std::string& folder) {
    if (folder.empty()) return "no folder was given";
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::error_code ec;
    // The error code is not decisive: stat() below judges the result, and the code only supplies
    // the reason if the folder is absent.
    std::filesystem::create_directories(path, ec);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Saved at once, because building the message may change errno.
        const int e = errno;
        return "cannot create " + path + ": " + (ec ? ec.message() : std::string(std::strerror(e)));
    }
    if (!S_ISDIR(st.st_mode)) return path + " is not a folder";
    if (::access(path.c_str(), R_OK | W_OK | X_OK) != 0)
        return "cannot enter and write in " + path + ": " + std::strerror(errno);
    // access() answers for the permissions only; a file made there answers for the file system too.
    const std::string probe = path + "/.write-test";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot write in " + path + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

void set_app_folder(std::string folder) {
    std::lock_guard lock(folder_mutex);
    folder_value() = with_slash(std::move(folder));
    // Raised after the value and under the lock, even if the value is the same. A caller that
    // caches should read the counter before the value, so a change in between shows up at the next
    // check.
    folder_changes.fetch_add(1, std::memory_order_release);
}

std::uint64_t app_folder_changes() { return folder_changes.load(std::memory_order_acquire); }

std::string app_folder() {
    std::lock_guard lock(folder_mutex);
    return folder_value();
}

void set_program_name(std::string name) {
    std::lock_guard lock(folder_mutex);
    name_value() = std::move(name);
    folder_changes.fetch_add(1, std::memory_order_release);
}

std::string program_name() {
    std::lock_guard lock(folder_mutex);
    return name_value();
}

std::string app_path(std::string_view relative) {
    // The folder already ends with "/" once set, so "\Debug\a.log" becomes the folder followed by
    // "Debug/a.log".
    std::string out = app_folder();
    std::size_t i = 0;
    while (i < relative.size() && (relative[i] == '\\' || relative[i] == '/')) ++i;
    for (; i < relative.size(); ++i) out.push_back(relative[i] == '\\' ? '/' : relative[i]);
    return out;
}

}  // namespace vorna
