// Starting and ending outside programs with argument lists: shell open, process table, yt-dlp, support tool.
#include "remote/settings/outside_programs.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/hub/message_hub.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/records/window_messages.h"
#include "remote/settings/components.h"

namespace vorna {

namespace {

constexpr const char* kCrLf = "\r\n";

// Works byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// the negative values a plain char can hold.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A program's name as the process table compares it: file name, lower case, without ".exe".
std::string process_key(std::string_view name) {
    // "/usr/bin/Tool.EXE" gives "tool". Both the entries of started_ and the name given to System
    // go through here, so they meet whatever their folder or case. The size test keeps a bare
    // ".exe" as it is: an emptied key would make System select by process id instead.
    std::string key = lower(path_file_name(name));
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".exe") == 0) key.resize(key.size() - 4);
    return key;
}

// Field 22 of /proc/<pid>/stat (start time in clock ticks) and whether the process is a zombie; 0
// when there is no such process.
std::uint64_t process_start_time(std::int64_t pid, bool* zombie = nullptr) {
    // The file exists only while the process has an entry in the table, so a failed read means it
    // is gone. A zombie still has one, hence the separate flag, which is written only when the
    // line could be parsed; callers set it to false beforehand.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    // Field 2 is the program name in parentheses and may itself hold blanks and parentheses, as in
    // "812 (my (x) tool) S 1 ...". Only the last ")" surely ends it; counting fields from the
    // start of the line would go wrong. The text from close + 2 on begins with the state.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string state;
    fields >> state;  // field 3
    if (zombie) *zombie = state == "Z" || state == "X";
    std::string value;
    // Each pass overwrites value, so after the 19th read, field 22 is what remains.
    for (int field = 4; field <= 22 && fields >> value; ++field) {
    }
    return std::strtoull(value.c_str(), nullptr, 10);
}

QStringList to_arguments(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const auto& a : arguments) list << QString::fromStdString(a);
    return list;
}

bool is_web_address(const std::string& text, bool& allowed) {
    const std::string l = lower(text);
    if (l.rfind("mailto:", 0) == 0) {
        allowed = true;
        return true;
    }
    const size_t scheme = l.find("://");
    if (scheme == std::string::npos || scheme == 0) return false;
    const std::string name = l.substr(0, scheme);
    if (!std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }))
        return false;
    allowed = name == "http" || name == "https" || name == "ftp";
    return true;
}

// QDesktopServices needs a QGuiApplication; in a program without one the cast gives null and the
// caller logs the failure.
bool default_open(const QUrl& url) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QDesktopServices::openUrl(url);
}

// Leaves the folder itself in place, making it when absent, and removes what it contains.
void empty_folder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // An error code for each entry: one that cannot be removed is logged and the loop goes on
        // with the next.
        std::error_code each;
        fs::remove_all(entry.path(), each);  // a link is removed itself, never followed
        if (each)
            write_debug_log("Error on svuotacartella - " + entry.path().string() + " - " + each.message());
    }
}

}  // namespace

void ShellOpen::open_with_desktop(const std::string& target) {
    if (replacement_)
        replacement_(target);
    else
        eseguiunoscritto(target, "", 1);
}

// Opens an address or a local document or folder. The caller gets no result: an empty file does
// nothing, and a refusal, a failed open or a standard exception ends as a line in the debug log.
void eseguiunoscritto(const std::string& file, const std::string& parameters, int /*show_mode*/,
                      const ShellOpener& opener) {
    try {
        if (file.empty()) return;
        // The quotes serve the log line alone; the target itself is used unquoted below.
        const std::string shown = file.find(' ') != std::string::npos ? "\"" + file + "\"" : file;
        write_debug_log("ShellExec=" + shown + " | " + parameters);
        // The results logged are 5 for a refused scheme or an executable file, 2 for an invalid
        // address or a path that does not exist, and 31 when the opener answers false.
        auto fail = [&](int result) {
            write_debug_log("Error on eseguiunoscritto " + file + " - " + parameters +
                            " - result=" + std::to_string(result));
        };
        QUrl url;
        bool allowed = false;
        // Addresses are sorted out first, as they would otherwise be looked up as file names and
        // reported as not found.
        if (is_web_address(file, allowed)) {
            if (!allowed) return fail(5);
            url = QUrl(to_qstring(file), QUrl::TolerantMode);
            if (!url.isValid()) return fail(2);
        } else {
            const std::string local = existing_local_path(file);
            // stat follows links, so the test below judges the file a link points to. It asks for
            // a regular file because folders carry execute bits too and must still open.
            struct stat st {};
            if (::stat(local.c_str(), &st) != 0) return fail(2);
            // Programs are not started through the shell's open; only documents and folders.
            if (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return fail(5);
            // fromLocalFile escapes characters such as "#" and "?", which parsing the path as an
            // address would take for the start of a fragment or query.
            url = QUrl::fromLocalFile(QString::fromStdString(local));
        }
        const bool opened = opener ? opener(url) : default_open(url);
        if (!opened) fail(31);
    } catch (const std::exception& e) {
        write_debug_log("Error on eseguiunoscritto " + file + " - " + parameters + " - " + e.what());
    }
}

// Joins a command into one readable line for the log; programs are started from the argument list,
// never from this text. An empty argument shows as a pair of quotes, and inner quotes are doubled:
// a "b" becomes "a ""b""".
std::string command_line_text(const std::string& program, const std::vector<std::string>& arguments) {
    auto quoted = [](const std::string& a) {
        if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
        std::string q = "\"";
        for (char c : a) {
            if (c == '"') q += '"';
            q += c;
        }
        return q + "\"";
    };
    std::string line = quoted(program);
    for (const auto& a : arguments) line += " " + quoted(a);
    return line;
}

// The first variable that is set and begins with two letters decides: "it_IT.UTF-8" gives "it".
// Values that are unset, empty or of another form are passed over, and "en" is the answer when
// none is left.
std::string user_language_code() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string v = value;
        // These locales name no language. Without this test "POSIX" would give "po", and "C.UTF-8"
        // would be passed over in favour of a later variable.
        if (v == "C" || v == "POSIX" || v.rfind("C.", 0) == 0) return "en";
        if (v.size() >= 2 && std::isalpha(static_cast<unsigned char>(v[0])) &&
            std::isalpha(static_cast<unsigned char>(v[1])))
            return lower(v.substr(0, 2));
    }
    return "en";
}

// Builds the list handed to the process directly, with no shell between, so "!", "%" and brackets
// need no escaping. output_folder is joined straight to the file name pattern and must therefore
// end with "/".
std::vector<std::string> ytdlp_arguments(const std::string& output_folder, const std::string& language_code,
                                         bool audio_only, bool plain, const std::string& ffmpeg_path,
                                         const std::string& address) {
    const std::string lang = "[language=" + language_code + "]";
    std::vector<std::string> a = {"--retries", "2", "--no-playlist", "--match-filter", "!is_live", "-f"};
    if (audio_only) {
        // yt-dlp takes the first alternative between slashes that matches. For "it": m4a audio in
        // Italian, then m4a audio in any language, then the best audio of any format.
        a.push_back("ba[ext=m4a]" + lang + "/ba[ext=m4a]/ba");
    } else {
        const std::string avc = "bv[ext=mp4][height<=1080][vcodec^=avc][filesize<=2000M]+ba[ext=m4a]";
        const std::string any = "bv*[ext=mp4][height<=1080][filesize<=2000M]+ba[ext=m4a]";
        // The language filter lands on the last part of each selector, the audio. The order puts
        // the codec before the language: AVC with the language, AVC without it, then any codec
        // with and without it.
        a.push_back(avc + lang + "/" + avc + "/" + any + lang + "/" + any);
    }
    a.insert(a.end(), {"--ignore-errors", "--restrict-filenames"});
    if (!plain) a.insert(a.end(), {"--add-metadata", "--embed-thumbnail"});
    if (!ffmpeg_path.empty()) a.insert(a.end(), {"--ffmpeg-location", ffmpeg_path});
    // "--" ends the options, so the address is never read as one, whatever it begins with.
    a.insert(a.end(), {"-o", output_folder + "%(title)s.%(ext)s", "--", address});
    return a;
}

// Returns an empty text when the address is acceptable, else the reason for the log. The length
// counts bytes after trimming: 512 pass, 513 do not.
std::string video_address_problem(std::string_view address) {
    const std::string a(trim_blanks(address));
    const std::string l = lower(a);
    if (l.rfind("http://", 0) != 0 && l.rfind("https://", 0) != 0) return "not an http or https address";
    if (a.size() > 512) return "longer than 512 characters";
    if (std::any_of(a.begin(), a.end(), [](char c) {
            // Where char is signed, the bytes of accented letters in UTF-8 are negative and would
            // count as below 0x20 without this conversion.
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u == 0x7F;
        }))
        return "control characters in the address";
    return {};
}

std::string missing_video_tool_text(const LanguageTexts& texts, const std::string& program) {
    return texts.text(558) + kCrLf + program + " (Debian package " + program + ")";
}

OutsidePrograms::OutsidePrograms(std::vector<std::string> search_path)
    : search_path_(std::move(search_path)) {}

std::string OutsidePrograms::find(std::string_view name) const { return find_program(name, search_path_); }

// Completes an entry with the start time, which together with the id identifies the process for
// good, since the system reuses ids. It is read before the lock is taken, so that no file access
// happens under the mutex.
void OutsidePrograms::add(Started s) {
    s.start_time = process_start_time(s.pid);
    std::lock_guard lock(mutex_);
    started_.push_back(std::move(s));
}

void OutsidePrograms::remove(std::int64_t pid) {
    std::lock_guard lock(mutex_);
    started_.erase(
        std::remove_if(started_.begin(), started_.end(), [&](const Started& s) { return s.pid == pid; }),
        started_.end());
}

// The /proc files are read from a copy, outside the lock. Ended programs are filtered from the
// answer but stay in started_; a detached one leaves the list only when System selects it.
std::vector<std::int64_t> OutsidePrograms::running() const {
    std::vector<Started> copy;
    {
        std::lock_guard lock(mutex_);
        copy = started_;
    }
    std::vector<std::int64_t> ids;
    for (const auto& s : copy) {
        bool zombie = false;
        const std::uint64_t t = process_start_time(s.pid, &zombie);
        // The test for 0 matters for an entry whose process was already gone when it was added:
        // its stored time is 0 and would equal the 0 of a missing process.
        if (t != 0 && t == s.start_time && !zombie) ids.push_back(s.pid);
    }
    return ids;
}

int OutsidePrograms::run_and_wait(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& working_folder, std::string* error) {
    return run_and_wait(program, arguments, working_folder, error, {});
}

// Blocks the calling thread until the program ends. Returns its exit code, or -1 when it could not
// start or was ended by a signal; error is written only in those two cases. While it runs it is
// listed in started_, so System can end it from another thread.
int OutsidePrograms::run_and_wait(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& working_folder, std::string* error,
                                  const std::function<void(const std::string& line)>& on_line) {
    QProcess p;
    p.setProgram(QString::fromStdString(program));
    p.setArguments(to_arguments(arguments));
    if (!working_folder.empty()) p.setWorkingDirectory(QString::fromStdString(working_folder));
    // A program that asks for input gets end of file at once instead of waiting for an answer
    // nobody can give.
    p.setStandardInputFile(QProcess::nullDevice());
    // With a listener, both output channels arrive as one stream; without one they are discarded,
    // as nobody would read them.
    if (on_line) {
        p.setProcessChannelMode(QProcess::MergedChannels);
    } else {
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
    }
    p.setChildProcessModifier([] { ::setpgid(0, 0); });  // its own group: ending it ends what it started
    p.start();
    if (!p.waitForStarted(-1)) {
        if (error) *error = p.errorString().toStdString();
        return -1;
    }
    const std::int64_t pid = p.processId();
    // The group equals the process id because setpgid(0, 0) made the child the leader of its own
    // group. The start time given as 0 is filled in by add.
    add({pid, pid, 0, process_key(program)});
    if (on_line) {
        std::string pending;
        // Reads arrive in arbitrary pieces, so an unfinished line waits in pending. The piece
        // "10%\r20%\r\n30" reports "10%" and "20%", skips the empty stretch between CR and LF, and
        // keeps "30" for the next read. A lone CR ends a line too, so progress rewritten in place
        // is reported as it comes.
        auto take = [&](bool last) {
            pending += p.readAll().toStdString();
            std::size_t start = 0;
            for (std::size_t at = pending.find_first_of("\r\n"); at != std::string::npos;
                 at = pending.find_first_of("\r\n", start)) {
                if (at > start) on_line(pending.substr(start, at - start));
                start = at + 1;
            }
            pending.erase(0, start);
            if (last && !pending.empty()) on_line(pending);
        };
        // waitForReadyRead answers false once the program has ended and its output is read.
        while (p.waitForReadyRead(-1)) take(false);
        // Fetches what is still buffered and reports a last line that has no line end.
        take(true);
    }
    p.waitForFinished(-1);
    remove(pid);
    // A program ended through System arrives here, as it is stopped with SIGKILL.
    if (p.exitStatus() != QProcess::NormalExit) {
        if (error) *error = "ended by a signal";
        return -1;
    }
    return p.exitCode();
}

// Starts a program that outlives this call and returns its process id, or 0 with the reason in
// error. Nobody waits for it; its entry stays listed so that System can end it later.
std::int64_t OutsidePrograms::start_detached(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::string& working_folder, std::string* error) {
    QProcess p;
    p.setProgram(QString::fromStdString(program));
    p.setArguments(to_arguments(arguments));
    if (!working_folder.empty()) p.setWorkingDirectory(QString::fromStdString(working_folder));
    p.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!p.startDetached(&pid) || pid <= 0) {
        if (error) *error = p.errorString().toStdString();
        return 0;
    }
    // The detached program runs in a session of its own; its group is ended with it.
    const pid_t group = ::getpgid(static_cast<pid_t>(pid));
    // Group 0 makes end_process signal the single process. It is stored when the group could not
    // be read, or when it is this program's own, since ending that group would end this program
    // too.
    add({pid, group > 0 && group != ::getpgid(0) ? group : 0, 0, process_key(program)});
    return pid;
}

// True means the process was still the one started here and was sent the signal, even if it has
// not vanished when the wait runs out.
bool OutsidePrograms::end_process(const Started& s) {
    bool zombie = false;
    const std::uint64_t t = process_start_time(s.pid, &zombie);
    if (t == 0 || t != s.start_time || zombie) return false;  // gone, or the id names another process now
    // A negative id addresses the whole group, so helpers the program started end with it.
    if (s.group > 0)
        ::kill(static_cast<pid_t>(-s.group), SIGKILL);
    else
        ::kill(static_cast<pid_t>(s.pid), SIGKILL);
    // Waits up to 300 times 10 ms, about 3 seconds. A zombie counts as ended: a child of
    // run_and_wait stays one until the thread waiting there collects it.
    for (int i = 0; i < 300; ++i) {
        const std::uint64_t now = process_start_time(s.pid, &zombie);
        if (now == 0 || now != s.start_time || zombie) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Ends programs from started_ only; others of the same name keep running. A name selects every
// entry with its key and process_id is then ignored; with an empty name the id selects. Returns
// how many were ended.
int OutsidePrograms::System(std::string_view process_name, std::int64_t process_id) {
    const std::string key = process_key(process_name);
    // The matches are copied so that the mutex is free during end_process, which may wait seconds
    // for each, and for remove, which takes the same mutex.
    std::vector<Started> matches;
    {
        std::lock_guard lock(mutex_);
        for (const auto& s : started_)
            if (key.empty() ? s.pid == process_id : s.name == key) matches.push_back(s);
    }
    const std::string what =
        key.empty() ? "process " + std::to_string(process_id) : std::string(process_name);
    int ended = 0;
    for (const auto& s : matches) {
        if (end_process(s)) {
            write_debug_log("System: ended " + s.name + " (process " + std::to_string(s.pid) + ")");
            ++ended;
        }
        // The entry goes in either case: the process was ended just now or had already gone.
        remove(s.pid);
    }
    if (matches.empty())
        write_debug_log("System: " + what + " was not started by this program, left running");
    return ended;
}

std::string OutsidePrograms::missing_video_tool() const {
    if (find("yt-dlp").empty()) return "yt-dlp";
    if (find("ffmpeg").empty()) return "ffmpeg";
    return {};
}

// Returns the exit code of yt-dlp, or -1 when it did not run to its end. A missing tool is told to
// the operator through a posted message, while a refused address goes to the debug log only.
int OutsidePrograms::run_ytdlp_download(const LanguageTexts& texts, const YtdlpDownload& download,
                                        const std::function<void(const std::string& line)>& on_line) {
    try {
        const std::string ytdlp = find("yt-dlp");
        const std::string ffmpeg = find("ffmpeg");
        if (ytdlp.empty() || ffmpeg.empty()) {
            post_message(
                WM_APP_SHOW_ERROR, 0, 0,
                text_pair("Youtube", missing_video_tool_text(texts, ytdlp.empty() ? "yt-dlp" : "ffmpeg")));
            return -1;
        }
        if (const std::string problem = video_address_problem(download.address); !problem.empty()) {
            write_debug_log("Error on run_ytdlp " + problem + ": " + download.address);
            return -1;
        }
        std::error_code ec;
        std::filesystem::create_directories(download.output_folder, ec);
        const std::string language =
            download.language_code.empty() ? user_language_code() : download.language_code;
        const auto arguments = ytdlp_arguments(download.output_folder, language, download.audio_only,
                                               download.plain, ffmpeg, EncodeUTF8(download.address));
        const std::string line = command_line_text(ytdlp, arguments);
        write_download_log(line);
        std::string error;
        const int code = run_and_wait(ytdlp, arguments, app_folder(), &error, on_line);
        // Only a failed start or an end by signal is logged here; a non-zero exit code is left to
        // the caller.
        if (code == -1 && !error.empty()) write_debug_log("Error " + line + " " + error);
        return code;
    } catch (...) {
        log_procedure_error("run_ytdlp");
        return -1;
    }
}

int OutsidePrograms::run_ytdlp(const LanguageTexts& texts, const std::string& address, int /*show_mode*/,
                               bool audio_only, bool plain, const std::string& language_code,
                               const std::function<void(const std::string& line)>& on_line) {
    try {
        YtdlpDownload d;
        d.output_folder = app_path("Temp/YouTube/");
        d.address = address;
        d.audio_only = audio_only;
        d.plain = plain;
        d.language_code = language_code;
        // The folder is emptied only when the download will pass the same two checks in
        // run_ytdlp_download, so a request refused there leaves the earlier files in place.
        if (missing_video_tool().empty() && video_address_problem(address).empty())
            empty_folder(d.output_folder);
        return run_ytdlp_download(texts, d, on_line);
    } catch (...) {
        log_procedure_error("run_ytdlp");
        return -1;
    }
}

// Blocks its thread for wait_ms after a successful start, then takes the notice away through
// hide_message_window, which may be empty. When the tool is not found or does not start, an error
// is posted and the function returns without waiting.
void OutsidePrograms::avviaassistenza(const LanguageTexts& texts, int menu_id,
                                      const SupportToolSettings& tools,
                                      const std::function<void()>& hide_message_window, int wait_ms) {
    try {
        const std::string tool = menu_id == 807 ? tools.tool_807 : tools.tool_808;
        // Ends an instance started earlier from here, so that choosing the menu again replaces it.
        // start_detached stored it under the key of its path, which matches the tool's name
        // because process_key drops the folder.
        System(tool, 0);
        const std::string path = find(tool);
        if (path.empty()) {
            post_message(WM_APP_SHOW_ERROR, 0, 0, text_pair(texts.text(49), texts.text(177) + kCrLf + tool));
            return;
        }
        post_message(WM_APP_SHOW_INFO, 0, 0,
                     text_pair(texts.text(49),
                               texts.text(321) + " Vorna ZIZER" + kCrLf + path + kCrLf + texts.text(391)));
        std::string error;
        if (start_detached(path, {}, app_folder(), &error) == 0) {
            write_download_log("Error on avviaassistenza " + path + " - " + error);
            post_message(WM_APP_SHOW_ERROR, 0, 0, text_pair(texts.text(49), texts.text(177) + kCrLf + path));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        if (hide_message_window) hide_message_window();
    } catch (...) {
        log_procedure_error("avviaassistenza");
    }
}

}  // namespace vorna
