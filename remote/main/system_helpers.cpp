// System helpers: colours as text, work for the user-interface thread, routines by name, system facts.
#include "remote/main/system_helpers.h"

#include <dlfcn.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace fs = std::filesystem;

// Answers small questions about the machine, the locale and shared libraries, and carries work
// over to the thread of the Qt application. The functions keep no state of their own between calls
// and ask the operating system or Qt afresh. What cannot be found comes back as an empty text,
// false, null or 0, while an ordinal out of range is thrown as an Error.
std::string colour_hex(std::uint32_t colour) {
    // Six digits and the closing zero take seven of the eight bytes. Red is the low byte, so
    // 0x00112233 gives "332211".
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    return buf;
}

void process_window_events() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void* GetProcAddr(std::string_view module_name, std::string_view export_name) {
    const std::string module(module_name);
    if (!export_name.empty() && export_name.front() == '#') {
        // strtol gives 0 where no digits follow, so "#" passes the range check as "#12" does,
        // while "#70000" throws before a library is looked for.
        const long ordinal = std::strtol(std::string(export_name.substr(1)).c_str(), nullptr, 10);
        if (ordinal > 0xFFFF || ordinal < 0) throw Error(256, "export_name parameter wrong", "GetProcAddr");
    }
    // RTLD_NOLOAD maps nothing and succeeds when the library is already in the process. No dlclose
    // follows, because the returned address is valid just as long as the library stays mapped.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        // A module that cannot be found is not loaded: dlopen only maps what exists.
        handle = ::dlopen(module.c_str(), RTLD_NOW);
    }
    if (!handle) return nullptr;
    // Tested after the load, so a valid ordinal still loads the module before it gives null.
    if (!export_name.empty() && export_name.front() == '#') return nullptr;
    return ::dlsym(handle, std::string(export_name).c_str());
}

bool Is64bit() {
    try {
        struct utsname u {};
        if (::uname(&u) != 0) return false;
        const std::string machine = u.machine;
        // Names such as x86_64 and aarch64 contain "64"; s390x is 64-bit without saying so.
        return machine.find("64") != std::string::npos || machine == "s390x";
    } catch (const std::exception& e) {
        write_debug_log(std::string("Error on Is64bit ") + e.what());
        return false;
    }
}

std::string DriveSerialNumber(const std::string& root_path) {
    try {
        struct statvfs s {};
        if (::statvfs(root_path.c_str(), &s) != 0) throw std::runtime_error("statvfs failed");
        // Keeps the low 32 bits of the id and reads them as signed: 0xFFFFFFFF becomes -1.
        const auto serial = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.f_fsid));
        // The mount that holds the path: the longest mount point that is a prefix of it.
        std::error_code ec;
        const std::string path = fs::weakly_canonical(root_path, ec).string();
        std::ifstream mounts("/proc/self/mounts");
        std::string line, best_point, device, type;
        while (std::getline(mounts, line)) {
            std::istringstream fields(line);
            std::string dev, point, fstype;
            fields >> dev >> point >> fstype;
            // The character after the prefix must be a slash: mount "/data" holds "/data/x" but
            // not "/data2/x". The root needs its own case, since its slash is already part of the
            // prefix.
            const bool prefix =
                path == point || point == "/" ||
                (path.rfind(point, 0) == 0 && path.size() > point.size() && path[point.size()] == '/');
            // With equal lengths the later line wins, as a later mount on the same point covers
            // the earlier one.
            if (prefix && point.size() >= best_point.size()) {
                best_point = point;
                device = dev;
                type = fstype;
            }
        }
        // The volume's label, when the system lists one for its device.
        std::string label;
        // Without this directory ec is set and the label stays empty. A failed comparison reports
        // to lec instead, so it does not end the loop.
        for (fs::directory_iterator it("/dev/disk/by-label", ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code lec;
            if (fs::equivalent(it->path(), device, lec)) label = it->path().filename().string();
        }
        return std::to_string(serial) + " - " + cut_and_trim(label) + " - " + cut_and_trim(type);
    } catch (const std::exception& e) {
        write_debug_log(std::string("Error on DriveSerialNumber ") + e.what());
        return {};
    }
}

std::int32_t processor_mhz() {
    std::ifstream freq("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq");
    long khz = 0;
    // The file counts in kHz: 2400000 gives 2400.
    if (freq >> khz && khz > 0) return static_cast<std::int32_t>(khz / 1000);
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("cpu MHz", 0) != 0) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        return static_cast<std::int32_t>(std::strtod(line.c_str() + colon + 1, nullptr));
    }
    return 0;
}

std::string country_code_of_locale(std::string_view locale) {
    const std::size_t under = locale.find('_');
    if (under == std::string_view::npos) return {};
    std::string_view rest = locale.substr(under + 1);
    // Cuts off encoding and modifier: "de_DE.UTF-8@euro" leaves "DE". With neither present, npos
    // keeps the whole rest.
    const std::size_t end = rest.find_first_of(".@");
    rest = rest.substr(0, end);
    if (rest.size() != 2) return {};
    std::string out(rest);
    for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

std::string user_country_code() {
    // The first variable that is set and not empty decides, even if it names no country: LC_ALL=C
    // gives "" whatever LANG holds.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return country_code_of_locale(v);
    }
    return {};
}

void run_on_ui_thread(const std::function<void()>& task, bool wait) {
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the caller's own thread would deadlock, so the task is called
    // directly.
    if (!app || QThread::currentThread() == app->thread()) {
        task();
        return;
    }
    // The lambda owns a copy of the task, so a caller that does not wait may return before it
    // runs.
    QMetaObject::invokeMethod(
        app, [task] { guarded("run_on_ui_thread", task); },
        wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

}  // namespace vorna
