// File-system steps of the studio link on std::filesystem.
#include "remote/studiolink/link_files.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>

#include "platform/records/record_file.h"

#include "platform/text/local_path.h"

namespace vorna {

namespace fs = std::filesystem;

// Turns stored paths into local folders, deletes files, splits value lines and text files into
// strings, and checks or rewrites names that become part of a path. The functions are independent:
// they share no state and need no order of calls. Only the small trimming helper is used by both
// the field splitter and the line reader. Trouble on the disk comes back as a return value, such
// as a bool, a count or an empty list.
std::string local_folder(std::string_view stored_folder) {
    std::string local = local_path(stored_folder);
    // An empty path stays empty; with a slash added it would name the root folder.
    if (!local.empty() && local.back() != '/') local.push_back('/');
    return local;
}

bool delete_file_quietly(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as a
    // file to delete.
    const auto status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return true;
    // fs::remove would also take an empty directory, so directories are refused first.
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
        // is_regular_file follows a link, so the second test adds links to folders and dangling
        // links. Removing one deletes the link and leaves its target.
        if (!entry.is_regular_file(e2) && !entry.is_symlink(e2)) continue;
        const std::string name = entry.path().filename().string();
        if (!test(name)) continue;
        // A file that cannot be removed is passed over and not counted.
        if (fs::remove(entry.path(), e2) && !e2) ++deleted;
    }
    return deleted;
}

bool has_extension(std::string_view name, std::string_view extension) {
    // Without this test the subtraction below would wrap around for a name shorter than the
    // extension.
    if (name.size() < extension.size()) return false;
    const std::string_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        // tolower is undefined for negative values, so bytes above 127 go through unsigned char.
        if (std::tolower(static_cast<unsigned char>(tail[i])) !=
            std::tolower(static_cast<unsigned char>(extension[i])))
            return false;
    }
    return true;
}

namespace {

std::string trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return std::string(t);
}

}  // namespace

// The line  "a, b" x, c  gives the fields  a, b  and  c. A comma at the end adds an empty last
// field, and an empty line gives one empty field.
std::vector<std::string> value_line_fields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t comma;
        if (i < line.size() && line[i] == '"') {
            const auto close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line; no comma is then found and the loop
            // ends.
            const std::size_t end = close == std::string_view::npos ? line.size() : close;
            fields.emplace_back(line.substr(i + 1, end - i - 1));
            // The search starts at the closing quote, so commas inside the quotes do not count and
            // text between quote and comma is dropped.
            comma = line.find(',', end);
        } else {
            comma = line.find(',', i);
            fields.push_back(trimmed(
                line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i)));
        }
        if (comma == std::string_view::npos) break;
        i = comma + 1;
    }
    return fields;
}

std::vector<std::string> text_file_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    if (!in) return lines;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < text.size()) {
        // CR and LF each end a line, so CR LF yields an extra empty line, which the blank test
        // below drops.
        auto end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Trimming serves only the test; a kept line keeps its leading and trailing blanks.
        if (!trimmed(line).empty()) lines.push_back(std::move(line));
    }
    return lines;
}

bool replace_file_text(const std::string& path, std::string_view text, FileAccess access) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return write_file_atomic(path, std::span<const std::uint8_t>(bytes, text.size()), nullptr, access);
}

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    // "C:song.mp3" has no slash, yet Windows reads it as a path on drive C. "1:a" passes, as a
    // drive is a letter.
    return !(name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])));
}

// Each character is replaced by exactly one, so the length stays: "AC/DC: Live" becomes "AC_DC_
// Live".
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
