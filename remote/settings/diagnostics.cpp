// The system report, init_debug and the resource probes, with the Linux sources of the system's facts.
#include "remote/settings/diagnostics.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/vb_format.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Collects facts about the Linux machine and turns them into report text, status strings and, in
// two cases, a request to close the program. The SystemProbe methods read /proc, /etc and system
// calls, and answer with an empty string, zero or another fallback when a source fails.
// Diagnostics calls them through probe_, adds what inputs_ supplies and joins the lines with CR
// LF. init_debug starts from diagnostic_report_text, whose main variant runs dammihandles and
// dammimemoria, so building that report can itself raise the close request.
constexpr const char* kCrLf = "\r\n";

// A file that cannot be opened gives an empty string, because getline then leaves line untouched;
// callers use that emptiness to move on to their next source.
std::string read_first_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The value of the first "key : value" line of /proc/cpuinfo whose key is key.
std::string cpuinfo_value(std::string_view key) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The key is padded with blanks or tabs before the colon, so these are trimmed first;
        // otherwise "model name" would fail the exact comparison.
        std::string name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        if (name != key) continue;
        size_t start = colon + 1;
        while (start < line.size() && line[start] == ' ') ++start;
        return line.substr(start);
    }
    return {};
}

// A field of /proc/meminfo or /proc/self/status in kB; -1 when missing.
std::int64_t kilobytes_of(const std::string& file, std::string_view key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The colon must follow the key directly, so a longer field name that merely starts with
        // the key is passed over. The length test comes before the index into the line.
        if (line.compare(0, key.size(), key) != 0 || line.size() <= key.size() || line[key.size()] != ':')
            continue;
        // strtoll skips the padding after the colon and stops at the unit: "MemTotal:   16384 kB"
        // gives 16384.
        return std::strtoll(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return -1;
}

// "\040" and the other octal escapes of /proc/self/mountinfo.
std::string unescape_mount(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape needs three characters after the backslash. "My\040Disk" becomes "My Disk"; a
        // backslash without three octal digits behind it is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string octal = s.substr(i + 1, 3);
            if (octal.size() == 3 && octal.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(static_cast<char>(std::strtol(octal.c_str(), nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

struct Mount {
    std::string point, type, source;
};

std::vector<Mount> mounts() {
    std::vector<Mount> list;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string w;
        while (fields >> w) f.push_back(w);
        // The number of optional fields before the lone "-" varies, so type and source are located
        // from the dash and not by fixed index. In "25 1 8:2 / /home rw shared:1 - ext4 /dev/sda2
        // rw" the point is field 4, the dash is field 7, the type field 8 and the source field 9.
        size_t dash = 0;
        while (dash < f.size() && f[dash] != "-") ++dash;
        // Guards the accesses below: a line too short for a mount point, or without a dash and two
        // fields after it, is skipped.
        if (f.size() < 5 || dash + 2 >= f.size()) continue;
        list.push_back({unescape_mount(f[4]), f[dash + 1], unescape_mount(f[dash + 2])});
    }
    return list;
}

std::string num(std::int64_t v) { return std::to_string(v); }

}  // namespace

// ---- SystemProbe on Linux ----------------------------------------------------------------------------

std::string SystemProbe::os_name() const {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        // 12 is the length of "PRETTY_NAME=". The quotes are removed below only when the same
        // quote character stands at both ends.
        std::string v = line.substr(12);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }
    // Reached when the file is missing or has no PRETTY_NAME line; the kernel's own name then
    // stands in.
    utsname u{};
    return ::uname(&u) == 0 ? std::string(u.sysname) : std::string("Linux");
}

std::string SystemProbe::os_build() const {
    utsname u{};
    return ::uname(&u) == 0 ? std::string(u.release) : std::string();
}

bool SystemProbe::is_64bit() const { return sizeof(void*) == 8; }

std::string SystemProbe::locale_name() const {
    // The order matters: LC_ALL overrides the others, and LC_MESSAGES is more specific than LANG.
    // A variable set to an empty string counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return "C";
}

std::string SystemProbe::host_name() const {
    // The buffer is zeroed and gethostname is told one byte less than its size, so the last byte
    // stays zero and the text is terminated even if the name is cut.
    char host[HOST_NAME_MAX + 1] = {};
    return ::gethostname(host, sizeof host - 1) == 0 ? std::string(host) : std::string();
}

std::string SystemProbe::logon_name() const {
    const std::string host = host_name();
    std::string user;
    // The account database is asked first, by effective user id; the USER variable serves only
    // when it yields no name.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) user = pw->pw_name;
    if (user.empty())
        if (const char* u = std::getenv("USER")) user = u;
    // Half an answer counts as none: an empty result makes the report leave out its whole user
    // line.
    if (host.empty() || user.empty()) return {};
    return host + "\\" + user;
}

int SystemProbe::cpu_mhz() const {
    const std::string khz = read_first_line("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq");
    // cpufreq counts in kHz, so 2400000 becomes 2400. Without that file the "cpu MHz" text is
    // parsed and its fraction dropped: "2399.998" gives 2399, and an absent value gives 0.
    if (!khz.empty()) return static_cast<int>(std::strtol(khz.c_str(), nullptr, 10) / 1000);
    return static_cast<int>(std::strtod(cpuinfo_value("cpu MHz").c_str(), nullptr));
}

std::string SystemProbe::cpu_description() const {
    // Goes from the most descriptive source to the least: the model name, the Hardware line that
    // some ARM kernels provide, then the bare architecture from uname.
    std::string d = cpuinfo_value("model name");
    if (d.empty()) d = cpuinfo_value("Hardware");
    if (d.empty()) {
        utsname u{};
        if (::uname(&u) == 0) d = u.machine;
    }
    return d;
}

int SystemProbe::cpu_count() const {
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure; hardware_concurrency is then used and may itself be 0.
    return n > 0 ? static_cast<int>(n) : static_cast<int>(std::thread::hardware_concurrency());
}

std::int64_t SystemProbe::open_handles() const {
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return 0;
    std::int64_t n = 0;
    // Entries starting with a dot are the directory's "." and "..", not descriptors.
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') ++n;
    ::closedir(d);
    return n > 0 ? n - 1 : 0;  // the listing's own descriptor
}

MemoryFigures SystemProbe::memory() const {
    constexpr std::int64_t mb = 1024 * 1024;
    MemoryFigures m;
    rlimit limit{};
    // With an address-space limit the process runs out at that limit, whatever the machine has
    // free. A limit of 2 GiB and a VmSize of 524288 kB give a total of 2048 MB and 1536 MB
    // available.
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::int64_t total = static_cast<std::int64_t>(limit.rlim_cur);
        const std::int64_t used_kb = kilobytes_of("/proc/self/status", "VmSize");
        m.total_mb = total / mb;
        // An unreadable VmSize reports the whole limit as available, and the result is clamped so
        // it cannot go below zero.
        m.available_mb = used_kb < 0 ? m.total_mb : std::max<std::int64_t>(0, (total - used_kb * 1024) / mb);
        return m;
    }
    const std::int64_t total_kb = kilobytes_of("/proc/meminfo", "MemTotal");
    const std::int64_t swap_kb = kilobytes_of("/proc/meminfo", "SwapTotal");
    const std::int64_t available_kb = kilobytes_of("/proc/meminfo", "MemAvailable");
    const std::int64_t swap_free_kb = kilobytes_of("/proc/meminfo", "SwapFree");
    // kilobytes_of marks a missing field with -1; clamping to 0 keeps that marker out of the sum.
    // The fields are in kB, hence 1024 here and not mb.
    m.total_mb = (std::max<std::int64_t>(0, total_kb) + std::max<std::int64_t>(0, swap_kb)) / 1024;
    m.available_mb =
        (std::max<std::int64_t>(0, available_kb) + std::max<std::int64_t>(0, swap_free_kb)) / 1024;
    return m;
}

std::string SystemProbe::machine_id() const {
    std::string id = read_first_line("/etc/machine-id");
    if (id.empty()) id = read_first_line("/var/lib/dbus/machine-id");
    return id;
}

std::string SystemProbe::volume_root(const std::string& path) const {
    char resolved[PATH_MAX];
    // Symbolic links are resolved first, so the answer is the volume that really holds the path.
    // If realpath fails, the path is used as given.
    std::string p = ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    if (p.empty() || p.back() != '/') p.push_back('/');
    std::string best = "/";
    for (const auto& m : mounts()) {
        std::string point = m.point;
        // Both sides end with "/" so that the prefix test respects folder borders: "/home/"
        // matches "/home/app/" but not "/homework/". The longest match wins, which picks the
        // innermost mount.
        if (point.empty() || point.back() != '/') point.push_back('/');
        if (p.rfind(point, 0) == 0 && point.size() > best.size()) best = point;
    }
    return best;
}

std::int32_t SystemProbe::volume_serial(const std::string& root) const {
    struct statvfs st {};
    if (::statvfs(root.c_str(), &st) != 0) return 0;
    // Narrowing to unsigned 32 bits first keeps the low bits; the signed cast then shows a set top
    // bit as a negative number: 0x80000001 becomes -2147483647.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(st.f_fsid));
}

std::string SystemProbe::volume_text(const std::string& root) const {
    struct statvfs st {};
    if (::statvfs(root.c_str(), &st) != 0) return {};
    const std::int32_t serial = volume_serial(root);
    std::string type, source;
    std::string point = root;
    // volume_root ends its result with "/", while the mount table lists "/home" without it; only
    // the root itself keeps its slash.
    if (point.size() > 1 && point.back() == '/') point.pop_back();
    for (const auto& m : mounts())
        if (m.point == point) {
            type = m.type;  // the last mount on a point is the one in effect
            source = m.source;
        }
    return std::to_string(serial) + " - " + source + " - " + type;
}

// ---- Diagnostics ------------------------------------------------------------------------------------------

Diagnostics::Diagnostics(const SystemProbe& probe, DiagnosticInputs inputs)
    : probe_(probe), inputs_(std::move(inputs)) {}

// Without a callback every thread counts as the user-interface thread, so the guards in the two
// probes let the call through.
bool Diagnostics::on_ui_thread() const { return inputs_.on_ui_thread ? inputs_.on_ui_thread() : true; }

std::string Diagnostics::os_info() const {
    std::string text;
    try {
        text = probe_.os_name();
        // The text is built in steps, so if a probe call throws, the caller still gets the part
        // finished before it. The blank after the build number belongs to the format.
        text += " Build: " + probe_.os_build() + " ";
        if (!probe_.is_64bit()) text += " 32bits";
    } catch (...) {
        log_procedure_error("os_info");
    }
    return text;
}

std::string& Diagnostics::dammihandles(std::string& out) {
    // This check comes before any probe call, so a refused call leaves out exactly as the caller
    // passed it.
    if (!inputs_.handles_on_any_thread && !on_ui_thread()) return out;
    try {
        const std::int64_t handles = probe_.open_handles();
        const int audio = inputs_.audio_handle_count ? inputs_.audio_handle_count() : 0;
        const bool video = inputs_.prelisten_video_on_device && inputs_.prelisten_video_on_device();
        // A typical result is "H:120  A:4  V:0". Missing callbacks count as no audio handles and
        // no video.
        out = "H:" + num(handles) + "  A:" + num(audio) + "  V:" + (video ? "1" : "0");
        const int hour =
            inputs_.current_hour ? inputs_.current_hour() : civil_from_ole(app_clock().now()).hour;
        // Exactly 10000 handles does not trigger the request, and neither does a higher count
        // outside the hour from 5:00 to 5:59.
        if (handles > 10000 && hour == 5 && inputs_.request_end) inputs_.request_end("2");
    } catch (...) {
        log_procedure_error("dammihandles");
    }
    return out;
}

std::string& Diagnostics::dammimemoria(std::string& out) {
    if (!on_ui_thread()) return out;
    try {
        const MemoryFigures m = probe_.memory();
        // The figures are kept for last_available_mb and last_total_mb; a call refused above
        // leaves the previous ones in place.
        available_mb_ = m.available_mb;
        total_mb_ = m.total_mb;
        out = "Avm:" + num(m.available_mb) + "/Tvm:" + num(m.total_mb);
        // The bound is inclusive: 100 MB raises the request, 101 does not.
        if (m.available_mb <= 100 && inputs_.request_end) inputs_.request_end("2");
    } catch (...) {
        log_procedure_error("dammimemoria");
    }
    return out;
}

std::string Diagnostics::diagnostic_report_text() {
    std::string r;
    try {
        r += "Prog version: " + inputs_.program_name + " " + inputs_.program_version + kCrLf;
        r += "Operating system: " + os_info() + kCrLf;
        r += "Language: " + probe_.locale_name() + " (" + inputs_.language_name + ") " +
             inputs_.language_entry + kCrLf;
        if (const std::string logon = probe_.logon_name(); !logon.empty())
            r += "Computer\\User: " + logon + kCrLf;
        r += "App Path: " + cut_and_trim(app_folder()) + kCrLf;
        // Without a callback the device text is empty, but its line is still written, so the
        // number of lines stays the same.
        auto device = [&](int card) {
            return inputs_.card_device_text ? inputs_.card_device_text(card) : std::string();
        };
        // The clock is read once, so the short date and the long time in the spot report describe
        // the same moment.
        const double now = app_clock().now();
        const std::string root = probe_.volume_root(app_folder());
        if (inputs_.report == DiagnosticReport::spot) {
            r += "Output Device: " + device(11) + kCrLf;
            r += "Recorder Device: " + device(8) + kCrLf;
            r += "Runtime Version: " + inputs_.toolkit_version +
                 " - CommCtlVersion: " + num(inputs_.toolkit_version_number) + " " +
                 (inputs_.themed ? "True" : "False") + kCrLf;
            r += "PC Date & Time:" + vb_format_date(now, "Short Date") + " - " +
                 vb_format_date(now, "Long Time") + kCrLf;
            r += "Serial: " + probe_.host_name() + " - " + root + num(probe_.volume_serial(root)) + kCrLf;
            // The spot report ends before the status line, so it does not run the two resource
            // probes.
            return r;
        }
        r += "Pc Freq:" + std::string(" ") + num(probe_.cpu_mhz()) + " Mhz - " + probe_.cpu_description() +
             " - " + num(probe_.cpu_count()) + " Cpu(s)" + kCrLf;
        r += "Monitor Device: " + device(11) + kCrLf;
        r += "Recorder Device: " + device(8) + kCrLf;
        // Each probe returns a reference to the string it was given, so two separate strings keep
        // the texts apart within one expression.
        std::string handles, memory;
        r += "Status: " + dammihandles(handles) + " - " + dammimemoria(memory) + kCrLf;
        r += "PC Date & Time:" + vb_format_date(now, "General Date") + kCrLf;
        r += "Serial: " + probe_.machine_id() + " - " + root + probe_.volume_text(root) + kCrLf;
    } catch (...) {
        log_procedure_error("diagnostic_report_text");
    }
    return r;
}

std::string Diagnostics::init_debug(const LanguageTexts& texts, const InitDebugTables& tables) {
    std::string r;
    try {
        r = diagnostic_report_text() + kCrLf;
        // The device lists go to the main log through the callbacks and are not part of the
        // returned text.
        write_debug_log("List of outputs:");
        if (tables.log_output_devices) tables.log_output_devices();
        write_debug_log("List of inputs:");
        if (tables.log_input_devices) tables.log_input_devices();

        // The labelled settings draw on both records, so the block is left out unless both are
        // given.
        if (tables.studio && tables.settings) {
            const auto& s = *tables.settings;
            const auto& b = *tables.studio;
            r += texts.text(661) + " Tag=" + num(b.show_file_metadata) + kCrLf;
            r += texts.text(774) + "=" + num(s.list_loopback_inputs) + kCrLf;
            r += texts.text(149) + "=" + num(b.default_artist_distance) + kCrLf;
            r += texts.text(636) + "=" + num(b.default_title_distance) + kCrLf;
            r += texts.text(821) + "=" + num(b.hit_list_distance) + kCrLf;
            // The view is bounded by the field's size, so a text that fills the whole field needs
            // no terminator.
            r += texts.text(65) + "=" +
                 cut_and_trim(std::string_view(b.studio_text_7322, sizeof b.studio_text_7322)) + kCrLf;
            r += texts.text(631) + "=" +
                 cut_and_trim(std::string_view(s.audio_editor_path, sizeof s.audio_editor_path)) + kCrLf;
            r += texts.text(604) + "=" +
                 cut_and_trim(std::string_view(s.studio_address, sizeof s.studio_address)) + kCrLf;
        }
        r += std::string(kCrLf) + kCrLf;
        // Entry 0 is skipped and the span's size also limits the loop: a list of 300 entries
        // writes at most 1 to 299. Empty folders are left out, but the others keep their own index
        // as number.
        for (size_t i = 1; i <= 512 && i < tables.folder_texts.size(); ++i) {
            const std::string folder = cut_and_trim(tables.folder_texts[i]);
            if (folder.empty()) continue;
            // The dates come in a separate span that may be shorter than the folder list; a folder
            // without an entry there is formatted with date 0.
            const double last_use = i < tables.folder_last_use.size() ? tables.folder_last_use[i] : 0;
            r += "Path n. " + num(static_cast<std::int64_t>(i)) + "=" + folder + " - " +
                 vb_format_date(last_use, "Short Date") + kCrLf;
        }
        r += kCrLf;
        // Index 0 counts here, unlike in the folder list, so up to 21 fonts are written; unnamed
        // slots leave gaps in the numbering.
        for (size_t i = 0; i <= 20 && i < tables.fonts.size(); ++i) {
            const font_record& f = tables.fonts[i];
            const std::string name = cut_and_trim(std::string_view(f.name, sizeof f.name));
            if (name.empty()) continue;
            r += "Font n." + num(static_cast<std::int64_t>(i)) + " = " + name +
                 " - Size:" + vb_cstr_single(f.size) +
                 " - Style:" + cut_and_trim(std::string_view(f.style, sizeof f.style)) +
                 " - Italic:" + num(f.italic) + " - Bold:" + num(f.bold) + " - Charset:" + num(f.charset) +
                 " - FColor:" + num(f.colour) + kCrLf;
        }
    } catch (...) {
        log_procedure_error("init_debug");
    }
    return r;
}

}  // namespace vorna
