// File and folder helpers with the system's log lines and error texts.
#include "remote/settings/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/records/date_value.h"
#include "platform/records/record_file.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/shell_context.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// Carries out file and folder operations on POSIX calls and std::filesystem, and reports failures
// as result codes, error texts, log lines or message windows. A transfer first deletes the target,
// then renames or copies; a rename across file systems falls back to a copy and an unlink. The
// wildcard operations share matching_files, which completes its list before the caller touches a
// file. Value lines are built in a string buffer and taken apart again by ValueReader. The channel
// numbers in use are shared by the whole process and guarded by this mutex.
std::mutex channel_mutex;
std::set<int> channels_in_use;  // the open channel numbers of the process

constexpr const char* kCrLf = "\r\n";

std::string error_text(const ErrorInfo& info) { return error_report_text(info); }

// "folder/" + name, with a separator only where the folder lacks one.
std::string join(std::string_view folder, std::string_view name) {
    // An empty folder adds no separator, so the result stays a relative name instead of becoming a
    // path at the root.
    std::string out(folder);
    if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
    out += name;
    return out;
}

// The folder of a path as the file system takes it ("" means the current folder).
std::string folder_of(std::string_view path) {
    std::string f = path_folder(path);
    // matching_files needs this, since iterating over an empty path fails instead of listing the
    // current folder.
    return f.empty() ? std::string("./") : f;
}

// lstat looks at the link itself, so a link whose target is gone counts as present here, although
// file_exists says it is not there.
bool is_regular_or_link(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Case-insensitive wildcard match on bytes, ASCII folding (names of this system).
bool match_from(std::string_view name, std::string_view pattern) {
    // star holds the place of the last "*" met, mark the name position up to which that "*" has
    // matched. On a mismatch the "*" takes in one more character and matching resumes after it.
    // For "a1b2" against "a*2" the star first covers nothing, then "1", then "1b", after which "2"
    // matches.
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars may match nothing, so only some other leftover character makes the match
    // fail: "ab" fits "ab*" but not "ab?".
    return p == pattern.size();
}

// Names of the regular files in the folder that match the name pattern, sorted.
std::vector<std::string> matching_files(const std::string& folder, std::string_view name_pattern) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error-code forms keep a missing or unreadable folder from throwing: the loop ends and
    // the names gathered so far, possibly none, are returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code tec;
        // is_directory follows links, so a link to a folder is left out like the folder itself.
        if (it->is_directory(tec)) continue;
        const std::string name = it->path().filename().string();
        if (wildcard_match(name, name_pattern)) out.push_back(name);
    }
    // The file system lists names in no fixed order. Sorting makes the outcome repeatable where
    // order matters: which result delete_files_matching returns and which file wins a tie in
    // NewestFile.
    std::sort(out.begin(), out.end());
    return out;
}

// Turns errno values into the codes SHCreateDirectoryEx returns. An error without its own code is
// shifted by 1000 to keep it apart from the mapped ones: an errno of 5 becomes 1005 and is not
// mistaken for access denied.
int windows_error_code(int os_error) {
    switch (os_error) {
        case EEXIST:
            return 183;
        case ENOENT:
        case ENOTDIR:
            return 3;
        case EACCES:
        case EPERM:
        case EROFS:
            return 5;
        case ENOSPC:
        case EDQUOT:
            return 112;
        case ENAMETOOLONG:
            return 206;
        default:
            return 1000 + os_error;
    }
}

// Copies source over target through a temporary file beside the target.
bool copy_via_temporary(const std::string& source, const std::string& target, ErrorInfo& error) {
    // The whole source is read into memory first, so a read failure returns before the target is
    // touched.
    const auto bytes = read_file_bytes(source, &error);
    if (!bytes) return false;
    struct stat st {};
    const bool has_mode = ::stat(source.c_str(), &st) == 0;
    if (!write_file_atomic(target, std::span<const std::uint8_t>(*bytes), &error)) return false;
    // Carries the source's permission bits over, masked so that the file type bits stay out. A
    // chmod that fails still leaves the copy counted as done.
    if (has_mode) ::chmod(target.c_str(), st.st_mode & 07777);
    return true;
}

}  // namespace

// The search and the insert happen under one lock, so two threads cannot take the same number.
// With 1 and 3 in use, the search stops at 2.
FileChannel::FileChannel() {
    std::lock_guard lock(channel_mutex);
    number_ = 1;
    while (channels_in_use.count(number_)) ++number_;
    channels_in_use.insert(number_);
}

FileChannel::~FileChannel() {
    std::lock_guard lock(channel_mutex);
    channels_in_use.erase(number_);
}

bool file_exists(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link without its target counts as not there. Any other stat
    // failure, such as a parent folder that may not be searched, gives false too.
    return ::stat(path.c_str(), &st) == 0;
}

bool wildcard_match(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*" || pattern == "*") return true;
    return match_from(name, pattern);
}

void toglisolalettura(const std::string& path) {
    try {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return;
        if ((st.st_mode & S_IWUSR) != 0) return;
        // Keeps the present permission bits and adds only the owner's write bit, so 0444 becomes
        // 0644.
        if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
            throw Error(file_error_info(errno, "chmod"));
    } catch (...) {
        // A failure ends here as a log entry; the caller goes on to its own unlink or copy and
        // reports how that went.
        log_procedure_error("toglisolalettura");
    }
}

int delete_file(const std::string& path, bool show_errors) {
    struct stat st {};
    // lstat judges the link itself, so a link with a missing target is still deleted and not taken
    // for already gone.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return -1;
    toglisolalettura(path);
    // ENOENT here means the file vanished after the check above, for instance through another
    // process; the goal is reached all the same.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return -1;
    const LanguageTexts& texts = ui_texts();
    const std::string text = texts.text(573) + kCrLf + path + kCrLf + error_text(file_error_info(errno));
    if (show_errors) {
        show_message(texts.text(188), text, kMessageError);
    } else {
        write_debug_log(text);
    }
    return 0;
}

int delete_files_matching(const std::string& pattern) {
    const std::string folder = folder_of(pattern);
    int result = 0;
    for (const std::string& name : matching_files(folder, path_file_name(pattern)))
        result = delete_file(join(folder, name), false);
    return result;
}

std::string rename_file(const std::string& old_path, const std::string& new_path, RenameRule rule) {
    // On a file system that ignores letter case the two names would be one file, and the unlink
    // below would delete the very file to be renamed.
    if (ansi_lower_case(old_path) == ansi_lower_case(new_path)) return {};
    if (!file_exists(old_path)) return {};
    if (rule == RenameRule::keep_existing && file_exists(new_path)) return {};
    int err = 0;
    // A folder at the new path is not unlinked, so rename alone decides what happens there. A
    // failed unlink is kept in err and stops the rename.
    if (is_regular_or_link(new_path) && ::unlink(new_path.c_str()) != 0 && errno != ENOENT) err = errno;
    if (err == 0 && ::rename(old_path.c_str(), new_path.c_str()) != 0) err = errno;
    // EXDEV means the paths lie on different file systems, where rename cannot work. The old file
    // is unlinked only after the copy has succeeded, so a failed copy leaves it in place.
    if (err == EXDEV) {
        ErrorInfo e;
        if (copy_via_temporary(old_path, new_path, e)) {
            ::unlink(old_path.c_str());
            return {};
        }
        return ui_texts().text(348) + kCrLf + old_path + kCrLf + new_path + kCrLf + error_text(e);
    }
    if (err == 0) return {};
    const LanguageTexts& texts = ui_texts();
    return texts.text(348) + kCrLf + old_path + kCrLf + new_path + kCrLf + error_text(file_error_info(err));
}

std::string copy_file(const std::string& source, const std::string& target) {
    toglisolalettura(target);
    ErrorInfo e;
    if (copy_via_temporary(source, target, e)) return {};
    const LanguageTexts& texts = ui_texts();
    return texts.text(818) + kCrLf + source + kCrLf + target + kCrLf + error_text(e);
}

int copy_or_move_file(const std::string& source_path, const std::string& target_path, bool move,
                      bool show_errors, bool register_folder_flag,
                      const std::function<void(const std::string&)>& register_folder) {
    const LanguageTexts& texts = ui_texts();
    const std::string source_folder = path_folder(source_path), source_name = path_file_name(source_path);
    const std::string target_folder = path_folder(target_path), target_name = path_file_name(target_path);
    const std::string source = source_folder + source_name;
    const std::string target = target_folder + target_name;
    // The target is deleted next, so a source and target that are one file must be caught here, or
    // the source itself would be lost. The name test comes first because same_folder has to create
    // a file to get its answer.
    if (source_name == target_name && same_folder(folder_of(source_folder), folder_of(target_folder)))
        return -1;
    // delete_file also gives -1 when there was no target, so only a real failure stops the
    // transfer, and delete_file has already reported it. This return and the one above leave
    // register_folder uncalled.
    if (delete_file(target, show_errors) == 0) return 0;
    int result = 0;
    if (move) {
        int err = 0;
        if (::rename(source.c_str(), target.c_str()) != 0) err = errno;
        ErrorInfo e = file_error_info(err);
        if (err == EXDEV) {
            // e is handed on so that a failed copy can put its own error there for the report
            // below. err stays set in that case, which leads to the error branches.
            if (copy_via_temporary(source, target, e)) {
                ::unlink(source.c_str());
                err = 0;
            }
        }
        if (err == 0) {
            write_debug_log("Moved " + source + " to " + target);
            result = -1;
        } else if (show_errors) {
            show_message(texts.text(401),
                         texts.text(466) + " " + source + kCrLf + target + kCrLf + error_text(e),
                         kMessageError);
        } else {
            write_debug_log("Error: " + texts.text(466) + " " + source + " to " + target + " - " +
                            error_text(e));
        }
    } else {
        const std::string failure = copy_file(source, target);
        if (failure.empty()) {
            write_debug_log("Copied " + source + " to " + target);
            result = -1;
        } else if (show_errors) {
            show_message(texts.text(401), failure, kMessageError);
        } else {
            write_debug_log(failure);
        }
    }
    if (register_folder_flag && register_folder) register_folder(target_folder);
    return result;
}

bool same_folder(const std::string& folder_a, const std::string& folder_b) {
    // Letting the file system answer finds folders that are one place under two spellings, through
    // a link for instance, which comparing the path texts would miss.
    const std::string probe = vb_format_date(app_clock().now(), "yyyymmddhhnnss") + ".tmp";
    const std::string in_b = join(folder_b, probe);
    const int fd = ::open(in_b.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Without a probe nothing can be shown, so false also stands for a folder b that is missing or
    // cannot be written.
    if (fd < 0) {
        write_debug_log("Error on creafilevuoto " + in_b + " - " + error_text(file_error_info(errno)));
        return false;
    }
    ::close(fd);
    // Must come before the unlink, since the probe has to exist to be seen through folder a.
    const bool seen = file_exists(join(folder_a, probe));
    ::unlink(in_b.c_str());
    return seen;
}

std::string read_text_file(const std::string& path, bool decode_utf8) {
    if (!file_exists(path)) return {};
    write_debug_log("Open text File " + path);
    ErrorInfo e;
    const auto bytes = read_file_bytes(path, &e);
    if (!bytes) {
        const LanguageTexts& texts = ui_texts();
        show_message(texts.text(437), path + " - " + error_text(e), kMessageError);
        return {};
    }
    std::string text(bytes->begin(), bytes->end());
    if (!text.empty() && static_cast<unsigned char>(text[0]) == 0xEF) return DecodeUTF8(text.substr(3));
    if (decode_utf8) return DecodeUTF8(text);
    return text;
}

void read_number_text_file(const std::string& path, std::int32_t& number, std::string& text) {
    ErrorInfo e;
    const auto bytes = read_file_bytes(path, &e);
    // Both failure returns leave number and text as the caller set them, so defaults put there
    // beforehand survive.
    if (!bytes) {
        write_debug_log("Error reading " + path + " - " + error_text(e));
        return;
    }
    const std::string data(bytes->begin(), bytes->end());
    ValueReader reader(data);
    std::string value;
    if (!reader.next(value)) {
        write_debug_log("Error reading " + path + " - " +
                        error_text(file_error_info(EIO, "input past end of file")));
        return;
    }
    // strtol reads the leading digits and gives 0 when there are none: "12abc" counts as 12 and
    // "abc" as 0, neither as an error.
    number = static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10));
    // A text the caller already has wins over the one in the file, which is then not read.
    if (cut_and_trim(text).empty() && !reader.at_end() && reader.next(value)) text = value;
}

void write_number_text_file(const std::string& path, std::int32_t number, std::string_view text) {
    std::string channel;
    // The line is finished in memory before the file is touched. Number 5 with text "abc" gives
    // 5,"abc" and CR LF.
    write_values_to_channel(channel, {number, cut_and_trim(text)});
    ErrorInfo e;
    if (!write_file_atomic(
            path, std::span(reinterpret_cast<const std::uint8_t*>(channel.data()), channel.size()), &e)) {
        write_debug_log("Error writing " + path + " - " + error_text(e));
    }
}

void write_text_to_channel(std::string& channel, std::string_view text) {
    try {
        channel.append(text);
    } catch (...) {
        // The log writer relies on this never failing.
    }
}

std::string value_text(const LineValue& value, RealForm reals) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&value); f && reals == RealForm::quoted_text)
        return "\"" + vb_cstr_single(*f) + "\"";
    if (const auto* f = std::get_if<float>(&value)) {
        const double whole = std::trunc(static_cast<double>(*f));
        std::string out = vb_format_number(whole, "0");
        // Truncating -0.25 leaves a zero, so the minus is put back by hand for values between -1
        // and 0. A value that is itself zero gets no such minus.
        if (whole == 0 && std::signbit(*f) && *f != 0) out = "-0";
        return out + "." + dammi_centesimi(std::fabs(*f));
    }
    return "\"" + std::get<std::string>(value) + "\"";
}

void write_values_to_channel(std::string& channel, std::initializer_list<LineValue> values, RealForm reals) {
    bool first = true;
    for (const LineValue& v : values) {
        // The comma goes before each value but the first, so none trails at the end; an empty list
        // gives a bare line end.
        if (!first) write_text_to_channel(channel, ",");
        first = false;
        write_text_to_channel(channel, value_text(v, reals));
    }
    write_text_to_channel(channel, kCrLf);
}

std::string value_line(std::initializer_list<LineValue> values, RealForm reals) {
    std::string out;
    write_values_to_channel(out, values, reals);
    return out;
}

void ValueReader::skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
}

bool ValueReader::at_end() {
    // Looks ahead with a position of its own, so asking does not move the reader. Text with only
    // blanks and line ends left counts as finished.
    std::size_t p = pos_;
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t' || text_[p] == '\r' || text_[p] == '\n'))
        ++p;
    return p >= text_.size();
}

bool ValueReader::next(std::string& value) {
    // Tested before value is cleared, so the caller's string stays as it was when false comes
    // back.
    if (at_end()) return false;
    // Blank lines between values are skipped, as the runtime's input does.
    while (pos_ < text_.size()) {
        skip_blanks();
        if (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n')) {
            ++pos_;
            line_start_ = true;
            continue;
        }
        break;
    }
    value.clear();
    if (pos_ < text_.size() && text_[pos_] == '"') {
        // Only the next quote ends the field, so commas and line ends inside it belong to the
        // text. Without a closing quote the field runs to the end of the text.
        const std::size_t close = text_.find('"', pos_ + 1);
        const std::size_t end = close == std::string_view::npos ? text_.size() : close;
        value.assign(text_.substr(pos_ + 1, end - pos_ - 1));
        pos_ = close == std::string_view::npos ? text_.size() : close + 1;
        // Blanks after the closing quote are passed over so that the separator check below finds
        // the comma or line end.
        skip_blanks();
    } else {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' && text_[pos_] != '\n')
            ++pos_;
        value = std::string(trim_blanks(text_.substr(start, pos_ - start)));
    }
    line_start_ = false;
    // One separator is consumed per field, so an empty field keeps its place: "5,,7" is read as
    // "5", "" and "7".
    if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
    } else if (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n')) {
        // CR LF counts as one line end: the CR is stepped over here and the LF just below. A lone
        // CR or LF ends the line as well.
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
        line_start_ = true;
    }
    return true;
}

void svuotacartella(const std::string& folder_in, bool clear_all, std::string_view pattern_in) {
    (void)clear_all;  // both option words delete every matching file
    try {
        std::string folder = folder_in;
        if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '/';
        const std::string pattern = pattern_in.empty() ? std::string("*") : std::string(pattern_in);
        for (const std::string& name : matching_files(folder, pattern)) {
            const std::string path = folder + name;
            toglisolalettura(path);
            // The throw leaves the loop, so the first file that cannot be deleted ends the job and
            // the files after it stay.
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw Error(file_error_info(errno, path));
        }
    } catch (const std::exception& e) {
        write_debug_log(std::string("Error on svuotacartella - ") + e.what());
    }
}

std::string NewestFile(std::string_view text_in, bool oldest) {
    const std::string text = cut_and_trim(text_in);
    if (text.empty()) return {};
    std::string found;
    try {
        const std::string pattern = text.find('*') != std::string::npos ? text : text + "*.*";
        const std::string folder = folder_of(pattern);
        // The start value is a limit too: a file dated 73051 or later is not found as the oldest,
        // nor one dated 0 or earlier as the newest.
        double best = oldest ? 73051.0 : 0.0;
        for (const std::string& name : matching_files(folder, path_file_name(pattern))) {
            const double t = file_write_date(join(folder, name));
            if (oldest ? t < best : t > best) {
                best = t;
                found = name;
            }
        }
    } catch (const std::exception& e) {
        write_debug_log("Error on NewestFile " + text + " - " + e.what());
    }
    return found;
}

int SHCreateDirectoryEx(const void* /*owner*/, const std::string& path) {
    int code = 0;
    std::error_code ec;
    // Anything at the path gives 183, a plain file as well as a folder, and is logged like the
    // other codes.
    if (fs::exists(path, ec)) {
        code = 183;
    } else if (!fs::create_directories(path, ec) || ec) {
        // create_directories returns false without an error when the folder is already there, for
        // instance made by another process since the check above; that becomes 183 too.
        code = ec ? windows_error_code(ec.value()) : 183;
    }
    if (code != 0) write_debug_log("Error on SHCreateDirectoryEx " + path + " - " + std::to_string(code));
    return code;
}

namespace {

// What this user may still write on the file system of an existing path: the blocks kept for the
// superuser do not count. -1 on failure.
std::int64_t free_bytes_at(const std::string& path) {
    struct statvfs s {};
    if (::statvfs(path.c_str(), &s) != 0) return -1;
    const unsigned long long bytes = static_cast<unsigned long long>(s.f_bavail) * s.f_frsize;
    // Capped before the cast, so that a huge count cannot turn negative and pass for the failure
    // value.
    return static_cast<std::int64_t>(std::min<unsigned long long>(bytes, INT64_MAX));
}

}  // namespace

std::int64_t free_disk_space_bytes(const std::string& path) {
    // Climbs to the nearest parent that exists: for "/data/new/sub" with only "/data" there, the
    // question goes to "/data". The root ends the climb because it has no relative part; a
    // relative path without an existing part shrinks to nothing and gives -1.
    fs::path at(path);
    std::error_code ec;
    while (!at.empty() && at.has_relative_path() && !fs::exists(at, ec)) at = at.parent_path();
    return at.empty() ? -1 : free_bytes_at(at.string());
}

std::int64_t free_disk_space_gb(const std::string& path) {
    const std::int64_t bytes = free_bytes_at(path);
    // The divisions round down, so less than one whole gigabyte gives 0, distinct from the -1 of a
    // failure.
    return bytes < 0 ? -1 : bytes / 1024 / 1024 / 1024;
}

bool path_is_folder(const std::string& path, std::int32_t create_flag) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    // Only bit 0 counts: flags 1 and -1 ask for the folder to be made, 2 does not.
    if ((create_flag & 1) == 0) return false;
    std::string p = path;
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    return ::mkdir(p.c_str(), 0755) == 0;
}

void list_files_into_table(const std::string& pattern, std::vector<std::string>& table) {
    for (std::string& name : matching_files(folder_of(pattern), path_file_name(pattern)))
        table.push_back(std::move(name));
}

int make_folder_tree(const std::string& app_folder, std::span<const std::string_view> tree) {
    int missing = 0;
    for (std::string_view stored : tree) {
        std::string local = app_folder;
        // One leading "\" is dropped and the others become "/": with "/opt/app/" the entry
        // "\Temp\Log" gives "/opt/app/Temp/Log". app_folder must end in a separator, since none is
        // added.
        for (char c : stored.substr(stored.starts_with('\\') ? 1 : 0)) local += c == '\\' ? '/' : c;
        if (path_is_folder(local, 0)) continue;
        SHCreateDirectoryEx(nullptr, local);
        // Asks the file system again instead of using the returned code, because 183 also comes
        // back when a plain file occupies the path.
        if (!path_is_folder(local, 0)) ++missing;
    }
    return missing;
}

}  // namespace vorna
