// The program's data folder.
#include "platform/core/app_folder.h"

#include <cstdlib>
#include <mutex>

namespace vorna {

namespace {
std::mutex folder_mutex;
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

std::string resolve_app_folder(int argc, const char* const* argv, std::string_view program) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--app-dir") return with_slash(argv[i + 1]);
    }
    if (const char* env = std::getenv("VORNA_APP_DIR"); env && *env) return with_slash(env);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return with_slash(std::string(xdg) + "/" + std::string(program));
    const char* home = std::getenv("HOME");
    return with_slash(std::string(home && *home ? home : "/tmp") + "/.local/share/" + std::string(program));
}

void set_app_folder(std::string folder) {
    std::lock_guard lock(folder_mutex);
    folder_value() = with_slash(std::move(folder));
}

std::string app_folder() {
    std::lock_guard lock(folder_mutex);
    return folder_value();
}

void set_program_name(std::string name) {
    std::lock_guard lock(folder_mutex);
    name_value() = std::move(name);
}

std::string program_name() {
    std::lock_guard lock(folder_mutex);
    return name_value();
}

std::string app_path(std::string_view relative) {
    std::string out = app_folder();
    std::size_t i = 0;
    while (i < relative.size() && (relative[i] == '\\' || relative[i] == '/')) ++i;
    for (; i < relative.size(); ++i) out.push_back(relative[i] == '\\' ? '/' : relative[i]);
    return out;
}

}  // namespace vorna
