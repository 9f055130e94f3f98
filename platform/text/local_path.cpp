// Stored (studio-style) paths to local paths and back, with the drive table and folder settings.
#include "platform/text/local_path.h"

#include <array>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/core/app_folder.h"
#include "platform/text/text_helpers.h"

namespace vorna {
namespace {

// Translates stored paths to local ones and back through one process-wide table of folders guarded
// by a mutex. local_path picks a root from the start of the text and lets join_under normalise the
// rest beneath it, while stored_path tests a local path against the same folders and rebuilds the
// backslash form. existing_local_path starts from local_path's result and then searches folders
// for names that differ only in ASCII letter case. Each call takes the lock anew, so a changed
// setting affects the next lookup.
char upper_letter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_separator(char c) { return c == '\\' || c == '/'; }

// The closing "/" makes later prefix tests stop at a folder boundary: "/mnt/c/" does not match
// "/mnt/cd/a.mp3".
std::string with_trailing_slash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string default_drive_folder(char letter) {
    return std::string("/mnt/") + static_cast<char>(upper_letter(letter) + 0x20) + "/";
}

// The mapping settings of the process.
struct PathMapping {
    std::mutex mutex;
    std::array<std::string, 26> drives;
    std::string network = "/mnt/unc/";
    std::vector<std::string> prefixes;  // normalised: "\" separators, ending with "\"

    PathMapping() { reset(); }
    // Takes no lock itself: the constructor runs before the object is shared, and
    // reset_path_mapping already holds the mutex, which must not be locked twice by one thread.
    void reset() {
        for (int i = 0; i < 26; ++i) drives[i] = default_drive_folder(static_cast<char>('A' + i));
        network = "/mnt/unc/";
        prefixes.clear();
    }
};

PathMapping& mapping() {
    static PathMapping m;
    return m;
}

// "\" for both separators, lower-case ASCII: the form in which stored prefixes are compared.
std::string comparable(std::string_view path) {
    std::string s(path);
    // Bytes are replaced one for one, so a length measured on the result also cuts the original
    // text correctly; local_path relies on this.
    for (char& c : s) {
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
    return s;
}

// The parts of rest joined with "/" under root: empty and "." parts dropped, ".." going up one part
// but never above root. A trailing separator of rest is kept.
std::string join_under(const std::string& root, std::string_view rest) {
    // The parts are views into rest. Under "/mnt/c/", "Music\..\..\a.mp3" pushes Music, pops it,
    // ignores the second ".." and gives "/mnt/c/a.mp3".
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    // Runs one step past the last character so that a final part without a separator is closed
    // too.
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !is_separator(rest[i])) continue;
        const std::string_view part = rest.substr(begin, i - begin);
        begin = i + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    // The root is used as it stands, so it must bring its own trailing "/"; an empty root gives a
    // relative path.
    std::string out = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    // With no parts left nothing is added, so the root's own "/" is not doubled.
    if (!parts.empty() && !rest.empty() && is_separator(rest.back())) out += '/';
    return out;
}

// rel with "\" separators, for a stored form.
std::string backslashed(std::string_view rel) {
    std::string s(rel);
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

}  // namespace

void set_drive_folder(char letter, std::string folder) {
    if (!is_letter(letter)) return;
    PathMapping& m = mapping();
    std::lock_guard lock(m.mutex);
    // The letter test above keeps this index within 0 to 25.
    const int i = upper_letter(letter) - 'A';
    m.drives[i] = folder.empty() ? default_drive_folder(letter) : with_trailing_slash(std::move(folder));
}

std::string drive_folder(char letter) {
    if (!is_letter(letter)) return {};
    PathMapping& m = mapping();
    std::lock_guard lock(m.mutex);
    return m.drives[upper_letter(letter) - 'A'];
}

void set_network_folder(std::string folder) {
    PathMapping& m = mapping();
    std::lock_guard lock(m.mutex);
    m.network = folder.empty() ? std::string("/mnt/unc/") : with_trailing_slash(std::move(folder));
}

std::string network_folder() {
    PathMapping& m = mapping();
    std::lock_guard lock(m.mutex);
    return m.network;
}

void set_program_folder_prefixes(std::vector<std::string> prefixes) {
    PathMapping& m = mapping();
    std::lock_guard lock(m.mutex);
    m.prefixes.clear();
    for (const std::string& p : prefixes) {
        // "C:/Old" is kept as "c:\old\", whose closing "\" stops it from matching
        // "C:\Older\a.mp3". Blank entries are skipped because back() needs at least one character.
        std::string c = comparable(cut_and_trim(p));
        if (c.empty()) continue;
        if (c.back() != '\\') c += '\\';
        m.prefixes.push_back(std::move(c));
    }
}

void reset_path_mapping() {
    PathMapping& m = mapping();
    std::lock_guard lock(m.mutex);
    m.reset();
}

std::string local_path(std::string_view stored) {
    const std::string s = cut_and_trim(stored);
    if (s.empty()) return {};
    // A path with one leading "/" is returned without normalising its parts; "//server/share" goes
    // on and is treated as a network path.
    if (s[0] == '/' && !(s.size() > 1 && s[1] == '/')) return s;  // already a local path

    std::string app = app_folder();
    std::string network;
    std::string drive;
    {
        PathMapping& m = mapping();
        std::lock_guard lock(m.mutex);
        // Prefixes are tested before drive letters, since a prefix such as "c:\old\" would
        // otherwise be taken by drive C. The first match in list order wins, not the longest.
        const std::string c = comparable(s);
        for (const std::string& prefix : m.prefixes)
            if (c.compare(0, prefix.size(), prefix) == 0)
                return join_under(app, std::string_view(s).substr(prefix.size()));
        // Copies are taken so that the joining below runs without the lock.
        network = m.network;
        if (s.size() >= 2 && is_letter(s[0]) && s[1] == ':') drive = m.drives[upper_letter(s[0]) - 'A'];
    }
    // Must come before the single-separator test, which would send "\\server\share" to the program
    // folder.
    if (is_separator(s[0]) && s.size() > 1 && is_separator(s[1]))
        return join_under(network, std::string_view(s).substr(2));
    if (is_separator(s[0])) return join_under(app, std::string_view(s).substr(1));
    // Only "X:" is cut off; a separator after it yields an empty part that join_under drops, so
    // "X:\a" and "X:a" map alike.
    if (!drive.empty()) return join_under(drive, std::string_view(s).substr(2));
    return join_under(std::string(), s);
}

std::string stored_path(std::string_view local) {
    const std::string s = cut_and_trim(local);
    if (s.empty()) return {};
    const std::string app = app_folder();
    if (!app.empty() && (s.compare(0, app.size(), app) == 0 || s + "/" == app))
        return "\\" + backslashed(s.size() > app.size() ? std::string_view(s).substr(app.size())
                                                        : std::string_view());

    PathMapping& m = mapping();
    std::lock_guard lock(m.mutex);
    // The longest matching folder wins: with C at "/mnt/c/" and M at "/mnt/c/Music/",
    // "/mnt/c/Music/a.mp3" becomes "M:\a.mp3". For equal folders the earlier letter stays.
    int best = -1;
    for (int i = 0; i < 26; ++i) {
        const std::string& f = m.drives[i];
        if ((s.compare(0, f.size(), f) == 0 || s + "/" == f) &&
            (best < 0 || f.size() > m.drives[best].size()))
            best = i;
    }
    if (best >= 0) {
        // A match may be one character shorter than the folder, when the path lacks the closing
        // "/"; substr would throw there, so the relative part is empty.
        const std::string& f = m.drives[best];
        const std::string_view rel =
            s.size() > f.size() ? std::string_view(s).substr(f.size()) : std::string_view();
        return std::string(1, static_cast<char>('A' + best)) + ":\\" + backslashed(rel);
    }
    if (s.compare(0, m.network.size(), m.network) == 0)
        return "\\\\" + backslashed(std::string_view(s).substr(m.network.size()));
    return s;
}

std::string existing_local_path(std::string_view stored) {
    namespace fs = std::filesystem;
    const std::string mapped = local_path(stored);
    if (mapped.empty()) return mapped;
    std::error_code ec;
    if (fs::exists(mapped, ec)) return mapped;

    const bool absolute = mapped[0] == '/';
    // The search runs in at, while out collects the text to return, so a relative result does not
    // gain a leading "./".
    fs::path at = absolute ? fs::path("/") : fs::path(".");
    std::string out = absolute ? "/" : "";
    std::size_t begin = absolute ? 1 : 0;
    while (begin <= mapped.size()) {
        std::size_t end = mapped.find('/', begin);
        if (end == std::string::npos) end = mapped.size();
        const std::string part = mapped.substr(begin, end - begin);
        const bool last = end == mapped.size();
        if (!part.empty()) {
            std::string found;
            // An exact name is preferred, so a sibling differing only in case is not picked by
            // mistake.
            if (fs::exists(at / part, ec)) {
                found = part;
            } else {
                const std::string wanted = comparable(part);
                // The error_code forms keep an unreadable folder from throwing; the loop ends and
                // the plain mapping is returned. If several names match, the first one listed is
                // taken.
                for (fs::directory_iterator it(at, ec), stop; !ec && it != stop; it.increment(ec)) {
                    const std::string name = it->path().filename().string();
                    if (comparable(name) == wanted) {
                        found = name;
                        break;
                    }
                }
            }
            if (found.empty()) return mapped;  // nothing by that name: the plain mapping
            at /= found;
            out += found;
        }
        if (last) break;
        out += '/';
        begin = end + 1;
    }
    return out;
}

}  // namespace vorna
