// Component checks, downloads, package unpacking, version comparison and the update check.
#include "remote/settings/components.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/http/http_client.h"
#include "platform/hub/message_hub.h"
#include "platform/records/vb_format.h"
#include "platform/text/text_helpers.h"
#include "platform/zip/zip_archive.h"
#include "remote/records/window_messages.h"

namespace vorna {

namespace {

// Finds outside programs on the search path, downloads files while reporting progress, checks and
// unpacks zip packages, and compares the running version with the newest published one.
// checkupdates fetches a short text, lets controllaversioni decide, and may pass the installer's
// address to scaricacomponente with install off. With install on, scaricacomponente goes on from
// the download to the checksum test, and only a match leads to unzip_package. Settings, texts and
// the question dialog arrive in a ComponentContext, so the routines keep no state between calls.
// Waiting is done in short steps on the calling thread, which sends the progress in between.
constexpr const char* kCrLf = "\r\n";

// A context without texts gets one shared empty table. It is static because the function returns a
// reference, which must outlive the call.
const LanguageTexts& texts_of(const ComponentContext& c) {
    static const LanguageTexts none;
    return c.texts ? *c.texts : none;
}

// Title and text travel as one packed string, since the message has a single text argument.
// Posting does not wait, so a worker can report a failure and return at once.
void post_error(std::string_view title, std::string_view text) {
    post_message(WM_APP_SHOW_ERROR, 0, 0, text_pair(title, text));
}
void post_info(std::string_view title, std::string_view text) {
    post_message(WM_APP_SHOW_INFO, 0, 0, text_pair(title, text));
}

// How often a waiting routine reports the progress of its download or unpacking.
constexpr int kProgressStepMs = 55;

std::string lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The leading digits of a version part (blanks ignored), without leading zeros; "" counts as 0.
std::string version_digits(std::string_view part) {
    // Examples: " 08b2" gives "8", because reading stops at the first character that is not a
    // digit, and "000" gives "", the same as a missing part.
    std::string_view p = trim_blanks(part);
    size_t n = 0;
    while (n < p.size() && std::isdigit(static_cast<unsigned char>(p[n]))) ++n;
    std::string digits(p.substr(0, n));
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

// Splits at the dots into exactly four parts, which controllaversioni indexes without a check.
// "1.81" becomes "1", "81", "", "", and in "1.81.4.8.9" the fifth part is ignored.
std::vector<std::string> version_parts(std::string_view v) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() < 4) {
        const size_t dot = v.find('.', start);
        parts.push_back(
            version_digits(v.substr(start, dot == std::string_view::npos ? v.npos : dot - start)));
        // No further dot means that the last part was just taken. The loop after this one fills
        // the list up to four.
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    while (parts.size() < 4) parts.emplace_back();
    return parts;
}

// The reason a download failed, for the operator: the connection failure when there was one, else
// the server's status, else what the client reported.
std::string failure_reason(const HttpResult& r) {
    // The order matters: a connection that never stood has no useful status, so its own code is
    // looked at first.
    if (r.connect_fail_reason != 0) return connect_fail_text(r.connect_fail_reason);
    // A transfer that broke off may already carry a status such as 200, which would hide the real
    // cause, so a client error wins over the status. What remains is a server's refusal, shown as
    // for example "404 Not Found".
    if (r.curl_code != 0 || r.status == 0) return r.error_text;
    return std::to_string(r.status) + " " + r.status_text;
}

// Used by the update check and by the downloads alike, so both go out with the same user agent and
// the same time limits.
HttpOptions http_options(const ComponentContext& c) {
    HttpOptions o;
    o.user_agent =
        c.settings.user_agent.empty() ? user_agent_text(c.settings.program_version) : c.settings.user_agent;
    o.connect_timeout_ms = c.connect_timeout_ms;
    o.low_speed_timeout_s = c.low_speed_timeout_s;
    return o;
}

// The checksum test that a package must pass before it is unpacked.
bool package_checksum_matches(const ComponentSettings& settings, const std::string& path,
                              std::string& message) {
    // The settings are keyed by the lower-case file name without its folder, so "Temp/FFmpeg.ZIP"
    // is looked up as "ffmpeg.zip".
    const std::string name = lower(path_file_name(path));
    const auto it = settings.package_sha256.find(name);
    // Computed before the entry is looked up, because the refusal for a missing entry also shows
    // the file's actual sum.
    const std::string actual = file_sha256(path);
    // A blank entry counts as missing. Without this, it would equal the "" that file_sha256
    // returns for a file it cannot read, and the test would pass.
    if (it == settings.package_sha256.end() || trim_blanks(it->second).empty()) {
        message = "no SHA-256 for " + name + " in the settings (SHA-256 of the file: " + actual + ")";
        return false;
    }
    // file_sha256 gives lower-case digits, so the value from the settings is trimmed and lowered
    // before the comparison.
    if (lower(std::string(trim_blanks(it->second))) != actual) {
        message = "SHA-256 " + actual + " does not match the settings (" + it->second + ")";
        return false;
    }
    return true;
}

// Splits $PATH at the colons and keeps its order, so the first folder holding a program wins. When
// the variable is not set, three usual system folders are searched.
std::vector<std::string> path_folders() {
    std::vector<std::string> folders;
    const char* path = std::getenv("PATH");
    std::string_view p = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        const size_t colon = p.find(':', start);
        const std::string_view folder = p.substr(start, colon == p.npos ? p.npos : colon - start);
        // An empty entry, as in "/usr/bin::/bin", traditionally means the current folder. It is
        // dropped, so the result does not depend on where the program was started.
        if (!folder.empty()) folders.emplace_back(folder);
        if (colon == p.npos) break;
        start = colon + 1;
    }
    return folders;
}

struct KnownComponent {
    const char* name;
    const char* debian_package;
};
// The empty package name of deno is what makes check_startup_components log it as optional instead
// of naming a package to install.
constexpr KnownComponent kStartupComponents[] = {{"7z", "p7zip-full"}, {"ffmpeg", "ffmpeg"}, {"deno", ""}};

}  // namespace

std::string user_agent_text(std::string_view program_version) {
    return "VORNAREMOTE/" + std::string(program_version);
}

// The base address is joined as it stands, so the setting must not end with a slash. The two
// addresses below are built the same way.
std::string ffmpeg_download_url(const ComponentSettings& s) {
    return s.service_base_address + "/service/ffmpeg.zip";
}
std::string deno_download_url(const ComponentSettings& s) {
    return s.service_base_address + "/service/deno.zip";
}
std::string update_info_url(const ComponentSettings& s) {
    return s.service_base_address + "/service/VornaRemoteLast.txt";
}

// The result only tells "older" from "not older": 0 covers equal versions, a newer a, and a
// failure inside the comparison. A caller therefore tests for -1 and cannot learn from 0 that the
// versions are equal.
std::int32_t controllaversioni(std::string_view a, std::string_view b) {
    try {
        const auto pa = version_parts(a), pb = version_parts(b);
        for (size_t i = 0; i < 4; ++i) {
            // Digit strings without leading zeros compare as numbers by length, then by digits, so no
            // part is too long to compare.
            if (pa[i] == pb[i]) continue;
            // For "1.9" against "1.10" the second parts are "9" and "10". One digit is fewer than
            // two, so a is older, where comparing the text alone would put "10" before "9". This
            // holds only because version_digits removed the leading zeros.
            const bool older = pa[i].size() != pb[i].size() ? pa[i].size() < pb[i].size() : pa[i] < pb[i];
            // The first part that differs decides, and later parts are not looked at: "2.0"
            // against "1.9" gives 0 at the first part.
            return older ? -1 : 0;
        }
        return 0;
    } catch (const std::exception& e) {
        write_debug_log(std::string("Error on controllaversioni - ") + e.what());
        return 0;
    }
}

// A code without a text of its own, such as 108, is still shown by its number, as "Error=108", so
// the operator can pass it on.
std::string connect_fail_text(int code) {
    switch (code) {
        case 1:
            return "empty hostname";
        case 2:
            return "DNS lookup failed";
        case 3:
            return "DNS timeout";
        case 4:
            return "Aborted by application.";
        case 5:
            return "Internal failure.";
        case 6:
            return "Connect Timed Out";
        case 7:
            return "Connect Rejected (or failed for some other reason)";
        case 50:
            return "HTTP proxy authentication failure.";
        case 98:
            return "Async operation in progress.";
        case 100:
            return "TLS internal error.";
        case 101:
            return "Failed to send client hello.";
        case 102:
            return "Unexpected handshake message.";
        case 103:
            return "Failed to read server hello.";
        case 104:
            return "No server certificate.";
        case 105:
            return "Unexpected TLS protocol version.";
        case 106:
            return "Server certificate verify failed (the server certificate is expired or the cert's "
                   "signature "
                   "verification failed).";
        case 107:
            return "Unacceptable TLS protocol version.";
        case 109:
            return "Failed to read handshake messages.";
        case 110:
            return "Failed to send client certificate handshake message.";
        case 111:
            return "Failed to send client key exchange handshake message.";
        case 112:
            return "Client certificate's private key not accessible.";
        case 113:
            return "Failed to send client cert verify handshake message.";
        case 114:
            return "Failed to send change cipher spec handshake message.";
        case 115:
            return "Failed to send finished handshake message.";
        case 116:
            return "Server's Finished message is invalid.";
        case 125:
            return "TLS Pin Set Mismatch.";
        case 200:
            return "Connected, but failed to receive greeting from FTP server.";
        case 201:
            return "Failed to do AUTH TLS or AUTH SSL.";
        case 300:
            return "asynch op in progress";
        case 301:
            return "login failure.";
        default:
            return "Error=" + std::to_string(code);
    }
}

bool VC_Init() {
    write_debug_log("VC_Init: the compiler runtime of the other platform is not needed on this system");
    return true;
}

std::string find_program(std::string_view name, const std::vector<std::string>& search_path) {
    // A name with a slash would be a path and could lead out of the searched folders, so it finds
    // nothing, just like an empty name.
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    // A list given by the caller replaces $PATH completely; the two are not merged.
    const std::vector<std::string> folders = search_path.empty() ? path_folders() : search_path;
    for (std::string folder : folders) {
        // Must come before the next line, because back() on an empty string is undefined.
        if (folder.empty()) continue;
        if (folder.back() != '/') folder.push_back('/');
        const std::string candidate = folder + std::string(name);
        struct stat st {};
        // The regular-file test is needed beside X_OK, because folders normally carry the execute
        // permission too. stat follows links, so a link to a program counts as the program.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// The list holds a row for a missing component as well, with present false and an empty path, in
// the order of kStartupComponents.
std::vector<ComponentStatus> check_startup_components(const ComponentSettings& settings) {
    std::vector<ComponentStatus> list;
    VC_Init();
    for (const auto& known : kStartupComponents) {
        ComponentStatus s;
        s.name = known.name;
        s.debian_package = known.debian_package;
        s.path = find_program(s.name, settings.program_search_path);
        s.present = !s.path.empty();
        if (s.present)
            write_debug_log("Component " + s.name + ": " + s.path);
        else if (!s.debian_package.empty())
            write_debug_log("Component " + s.name +
                            " not found on the search path - install the Debian package " + s.debian_package);
        else
            write_debug_log("Component " + s.name +
                            " not found on the search path - optional, no Debian package "
                            "provides it");
        list.push_back(std::move(s));
    }
    return list;
}

// Only looks the tool up and logs the outcome, since replacing a file owned by the package system
// would bring the two out of step.
void update_ytdlp(const ComponentSettings& settings) {
    const std::string path = find_program("yt-dlp", settings.program_search_path);
    if (path.empty())
        write_debug_log("yt-dlp not found on the search path - install the Debian package yt-dlp");
    else
        write_debug_log("yt-dlp: " + path + " is updated with the system's packages, no self-update");
}

std::string file_sha256(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashing from the open file reads it piece by piece, so a large package need not fit in
    // memory. A read error gives "" rather than the sum of a part.
    if (!hash.addData(&f)) return {};
    return hash.result().toHex().toStdString();
}

// Runs in stages that each can end it: download, then with install the checksum, then the
// unpacking. A false return has always left a line in a log, but not always a message on the
// screen, for instance when the download could not be started.
bool scaricacomponente(const ComponentContext& context, const std::string& address, const std::string& target,
                       bool install) {
    const LanguageTexts& texts = texts_of(context);
    try {
        const std::int64_t started = app_clock().monotonic_ms();
        write_download_log(texts.text(324) + " " + path_base_name(target));

        // Opens the progress display with the address as its title. It is sent before the task
        // starts, so it precedes the first value.
        send_message(
            WM_APP_PROGRESS_TEXT, 0, 0,
            text_pair(address, texts.text(324) + " " + path_base_name(target) + kCrLf + texts.text(391)));
        DownloadTask task;
        bool ran = task.start(address, target, http_options(context));
        // No percentage equals -1, so the first pass always reports, even at 0. Later passes send
        // only when the number has changed.
        int shown = -1;
        if (ran) {
            do {
                const int percent = task.percent_done();
                if (percent != shown) send_message(WM_APP_PROGRESS_VALUE, percent, 100);
                shown = percent;
            } while (!task.wait_for(kProgressStepMs));
        }
        // Sent before the outcome is examined, so the progress display ends after a failed start
        // or a failed download too.
        send_message(WM_APP_PROGRESS_END);
        if (!ran) {
            write_download_log("Error on scaricacomponente " + target +
                               " - the download could not be started");
            return false;
        }
        const HttpResult& r = task.result();
        // The log gets the client's raw text, while the operator gets the address and the reason
        // picked by failure_reason.
        if (!r.success) {
            write_download_log("<" + r.error_text);
            post_error(texts.text(475), texts.text(325) + kCrLf + address + kCrLf + failure_reason(r));
            return false;
        }
        const double seconds = static_cast<double>(app_clock().monotonic_ms() - started) / 1000.0;
        write_download_log(texts.text(324) + " " + target + " completed in " + vb_cstr(seconds) + " secs.");
        // Without install the work ends here: the file stays at target, with no checksum test and
        // no look at its type.
        if (!install) return true;

        // Only the dot and three letters are kept, in lower case, so ".ZIP" is handled as ".zip".
        const std::string extension = lower(path_extension(target)).substr(0, 4);
        if (extension == ".zip") {
            std::string problem;
            // This test must stay ahead of unzip_package, which does not check any sum itself and
            // writes into the program folder.
            if (!package_checksum_matches(context.settings, target, problem)) {
                write_download_log("Error on scaricacomponente " + target + " - " + problem);
                post_error(texts.text(475), texts.text(327) + kCrLf + target + kCrLf + problem);
                std::error_code ec;
                // The form with an error code does not throw, so a file that cannot be deleted
                // still ends in the plain false below.
                std::filesystem::remove(target, ec);  // a package that failed its check is not kept
                return false;
            }
            send_message(WM_APP_PROGRESS_TEXT, 0, 0, text_pair(target, texts.text(1389)));
            const bool ok = unzip_package(texts, target, app_folder(), "", true);
            // unzip_package returns before its own end message when the zip cannot be opened. This
            // one ends the display in that case as well.
            send_message(WM_APP_PROGRESS_END);
            return ok;
        }
        // With install on, such a file counts as a failure although its download succeeded. It
        // stays at target.
        if (extension == ".exe" || extension == ".msi") {
            write_download_log("Error on scaricacomponente " + target +
                               " - downloaded programs are not started; the system's packages provide them");
            return false;
        }
        // With another extension there is nothing to install, so the finished download alone is
        // the success.
        return true;
    } catch (...) {
        // Exceptions stop here because the routine runs on a worker thread, where one that escaped
        // the thread's function would end the program.
        write_download_log("Error on scaricacomponente " +
                           error_report_text(error_info_of(std::current_exception()), ""));
        return false;
    }
}

// Opens the zip, tests the password if there is one, then unpacks in one of two ways that share
// the same error report. The asynchronous way still blocks its caller until the end; what it adds
// is the progress messages.
bool unzip_package(const LanguageTexts& texts, const std::string& zip_path, const std::string& folder,
                   const std::string& password, bool asynchronous) {
    try {
        ZipReader reader;
        if (!reader.open(zip_path)) {
            write_debug_log(reader.error_text());
            post_error("ChilkatZip", zip_path);
            return false;
        }
        // Testing the password first gives the operator a clear message before anything is written
        // to folder. An empty password skips the test.
        if (!password.empty() && !reader.verify_password(password)) {
            write_debug_log(reader.error_text());
            post_error("ChilkatZip", zip_path + kCrLf + texts.text(711));
            return false;
        }
        write_debug_log("Unzipfile " + zip_path);
        ZipResult result;
        if (asynchronous) {
            UnpackTask task;
            if (!task.start(reader, folder)) {
                result.error_text = "the unpacking of " + zip_path + " could not be started";
            } else {
                bool finished = false;
                do {
                    // The wait comes before the report, so one more value is sent after the task
                    // has finished and the display reaches its last state. The loop in
                    // scaricacomponente has the opposite order.
                    finished = task.wait_for(kProgressStepMs);
                    send_message(WM_APP_PROGRESS_VALUE, task.percent_done(), 100);
                } while (!finished);
                result = task.result();
            }
            // Also sent when the task could not be started, so a display opened by the caller does
            // not stay up.
            send_message(WM_APP_PROGRESS_END);
        } else {
            // Blocks until the unpacking is done and sends no progress, so it needs no display.
            result = reader.unpack(folder);
        }
        if (!result.ok) {
            write_debug_log(result.error_text);
            post_error("ChilkatZip", zip_path + kCrLf + result.error_text);
            return false;
        }
        return true;
    } catch (...) {
        log_procedure_error("unzip_package");
        return false;
    }
}

// Fetches the version text, compares, asks, downloads and reports. Each outcome that needs the
// operator is posted to the message window, and nothing is returned.
void checkupdates(const ComponentContext& context) {
    const LanguageTexts& texts = texts_of(context);
    try {
        write_debug_log("Check for updates...");
        const HttpResult r = http_get(update_info_url(context.settings), http_options(context));
        if (!r.success) {
            // Status 0 means that no answer came from a server, so the connection code supplies
            // the words, as in "0 - Connect Timed Out". Otherwise the server's own status text is
            // used, trimmed and cut at a zero byte.
            const std::string status_text = r.status == 0
                                                ? connect_fail_text(r.connect_fail_reason)
                                                : std::string(trim_blanks(cut_at_zero(r.status_text)));
            post_error(texts.text(432),
                       texts.text(327) + kCrLf + std::to_string(r.status) + " - " + status_text);
            write_debug_log(std::to_string(r.status) + " - " + status_text);
            return;
        }
        std::vector<std::string> lines;
        std::string_view body = r.body;
        size_t start = 0;
        // The end position itself is allowed, so text after a last line feed is taken even when it
        // is empty: "A\r\nB\r\n" gives "A", "B" and "". The loop below removes such blank lines
        // from the end.
        while (start <= body.size()) {
            const size_t lf = body.find('\n', start);
            std::string line(body.substr(start, lf == body.npos ? body.npos : lf - start));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            if (lf == body.npos) break;
            start = lf + 1;
        }
        while (!lines.empty() && trim_blanks(lines.back()).empty()) lines.pop_back();
        // The first line is the version and the second the installer's address. A reply without
        // both ends the check with no message.
        if (lines.size() < 2) return;
        const std::string& current = context.settings.program_version;
        const std::string newest(trim_blanks(lines[0]));
        const std::string installer(trim_blanks(lines[1]));
        write_debug_log("Current version is " + current + " - New version is " + newest);

        // Anything but -1 means that the running version is not older, so a newer test version is
        // told that it is up to date as well.
        if (controllaversioni(current, newest) != -1) {
            post_info(texts.text(432), texts.text(1187) + kCrLf + current);
            return;
        }
        // Here the operator only learns the version and the address; no question is asked and
        // nothing is fetched.
        if (!context.download_update) {
            post_info(texts.text(432), texts.text(1183) + kCrLf + newest + kCrLf + installer);
            return;
        }
        const std::string question = texts.text(1183) + kCrLf + newest + kCrLf + texts.text(1184) + kCrLf +
                                     "(" + texts.text(1189) + ")";
        // Without a dialog the answer is 2, which is treated like a cancelled question, so nothing
        // is downloaded unasked.
        const int answer = context.ask_with_buttons
                               ? context.ask_with_buttons(question, texts.text(544) + "|" + texts.text(547))
                               : 2;
        if (answer != 11) return;
        // The name is cut out first, so that a dot in the host or in a folder of the address is
        // not taken for the extension.
        std::string extension = lower(path_extension(path_file_name(installer)));
        // A query after the name would end up in the local file name: ".exe?x=1" is dropped as a
        // whole, and the target is then just "VornaRemoteInstall".
        if (extension.find_first_of("?#&") != std::string::npos) extension.clear();
        const std::string target = app_path("Temp/") + "VornaRemoteInstall" + extension;
        // install is false, so the file is only stored. A failure needs no report here, because
        // scaricacomponente has already logged it.
        if (!scaricacomponente(context, installer, target, false)) return;
        // The installer is never started: the operator installs the new version with the system's tools.
        write_debug_log("Update " + newest + " downloaded to " + target +
                        " - it is not started by the program");
        post_info(texts.text(432), texts.text(1183) + kCrLf + newest + kCrLf + target);
    } catch (...) {
        post_error(texts.text(432),
                   texts.text(327) + kCrLf + error_report_text(error_info_of(std::current_exception()), ""));
    }
}

}  // namespace vorna
