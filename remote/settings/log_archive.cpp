// The log sender: the logs collected into one zip archive and handed to the operator.
#include "remote/settings/log_archive.h"

#include <stdlib.h>

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/leftovers.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "platform/zip/zip_archive.h"
#include "remote/settings/message_window.h"

namespace vorna {

namespace {

namespace fs = std::filesystem;

// Packs the logs of the debug folder into one zip archive and shows the operator where it is.
// send_logs starts a worker that runs collect_logs, which lists the files, copies them to a
// private folder and zips the copies. The resulting LogArchive, holding either a file count or an
// error text, then goes to hand_over_logs on the application's thread, which reports it and opens
// the folder. Apart from the thread table, the steps share no state and pass everything by value.
constexpr const char* kCrLf = "\r\n";
constexpr int kTitleText = 310;  // the menu entry's own caption
constexpr int kSavedText = 235;

// Compares the last four characters without regard to letter case, so "A.ZIP" counts as an archive
// too.
bool is_archive(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".zip";
}

// The private copy folder, removed with what it holds when the collection ends.
class CopyFolder {
public:
    explicit CopyFolder(const std::string& work_folder) {
        std::error_code ec;
        fs::create_directories(work_folder, ec);
        std::string name = temporary_name_beside(work_folder + "Logs", kAtomicWriteMark);
        // mkdtemp writes the final folder name into the string's own buffer, so name holds the
        // real path afterwards. On failure path_ stays empty, which is how collect_logs notices it
        // and why the destructor then removes nothing.
        if (::mkdtemp(name.data()))
            path_ = name + "/";
        else
            error_ = "cannot create a folder in " + work_folder + ": " + std::strerror(errno);
    }
    ~CopyFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    CopyFolder(const CopyFolder&) = delete;
    CopyFolder& operator=(const CopyFolder&) = delete;
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    std::string path_, error_;
};

}  // namespace

// For a program named "Remote", 5 March 2024 at 09:07:02 gives "Remote_Logs_20240305_090702.zip".
// The fixed-width fields make the names of one program sort by time.
std::string log_archive_name(std::string_view program_name, double now) {
    // Short enough for the message window to show whole on its line.
    const CivilDateTime c = civil_from_ole(now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "_Logs_%04d%02d%02d_%02d%02d%02d.zip", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    return std::string(program_name) + stamp;
}

LogArchive collect_logs(const std::string& debug_folder, const std::string& work_folder,
                        const std::string& archive_name) {
    LogArchive a;
    a.path = debug_folder + archive_name;
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(debug_folder, ec)) {
        std::error_code each;
        const std::string name = entry.path().filename().string();
        // Only the folder's own files: no link (it could name any file of the machine), no folder,
        // no earlier archive, no temporary file of a write under way.
        if (!entry.is_regular_file(each) || entry.is_symlink(each) || is_archive(name) ||
            is_leftover_name(name))
            continue;
        if (!is_safe_entry_name(name)) {
            write_debug_log("Log sender: " + entry.path().string() +
                            " left out, its name cannot be an entry");
            continue;
        }
        names.push_back(name);
    }
    // Set when the folder could not be opened; the loop then ran over nothing, and this case must
    // be told apart from an empty folder.
    if (ec) {
        a.error = debug_folder + " - " + ec.message();
        return a;
    }
    if (names.empty()) {
        a.error = debug_folder + " - no logs to collect";
        return a;
    }
    // A directory is listed in no particular order; sorting gives the archive's entries a fixed
    // one.
    std::sort(names.begin(), names.end());

    // Must live until create_zip has returned, since the sources name files inside this folder.
    // Each return below removes it.
    const CopyFolder copies(work_folder);
    if (copies.path().empty()) {
        a.error = copies.error();
        return a;
    }
    std::vector<ZipSource> sources;
    for (const std::string& name : names) {
        std::error_code copy_error;
        // The zip is made from copies, so a log that is still being written does not change while
        // it is being packed.
        fs::copy_file(debug_folder + name, copies.path() + name, copy_error);
        if (copy_error) {
            // A log removed meanwhile (the clean-up of old logs) is not missed.
            if (!fs::exists(debug_folder + name)) continue;
            a.error = "cannot copy " + debug_folder + name + ": " + copy_error.message();
            return a;
        }
        // The entry carries the bare file name, so the path of the copy folder does not show in
        // the archive.
        sources.push_back({copies.path() + name, name});
    }
    const ZipResult zipped = create_zip(a.path, sources);
    if (!zipped.ok) {
        a.error = zipped.error_text;
        return a;
    }
    a.ok = true;
    a.files = zipped.entries;
    return a;
}

LogSenderTexts LogSenderTexts::from(const LanguageTexts& texts) {
    return {texts.text(kTitleText), texts.text(kSavedText)};
}

// A failure is logged and shown, and no folder is opened. On success the opener is given the
// archive's folder, not the archive itself.
void hand_over_logs(const LogArchive& archive, const LogSenderTexts& texts, const ShellOpener& opener) {
    if (!archive.ok) {
        write_debug_log("Error on the log sender - " + archive.error);
        show_message(texts.title, archive.error, kMessageError);
        return;
    }
    write_debug_log("Log sender: " + std::to_string(archive.files) + " logs in " + archive.path);
    show_message(texts.title, archive.path + kCrLf + texts.saved, kMessageConfirmation);
    eseguiunoscritto(path_folder(archive.path), "", 1, opener);
}

void send_logs(ThreadTable& threads, const LanguageTexts& texts, const std::string& program_name,
               const ShellOpener& opener) {
    // Folders, archive name and texts are settled on the calling thread and copied into the
    // worker, which therefore holds no reference to the LanguageTexts object.
    const std::string debug = app_path("Debug/"), work = app_path("Temp/");
    const std::string name = log_archive_name(program_name, app_clock().now());
    const int slot = threads.take_thread_slot();
    threads.store(slot,
                  start_worker(
                      "send_logs",
                      [debug, work, name, texts = LogSenderTexts::from(texts), opener](std::int32_t) {
                          LogArchive archive = collect_logs(debug, work, name);
                          auto hand_over = [archive = std::move(archive), texts, opener] {
                              guarded("hand_over_logs", [&] { hand_over_logs(archive, texts, opener); });
                          };
                          // The message window belongs on the application's thread, so the
                          // hand-over is queued there and the worker does not wait for it. Without
                          // an application object it runs directly on the worker.
                          if (QCoreApplication* app = QCoreApplication::instance())
                              QMetaObject::invokeMethod(app, std::move(hand_over), Qt::QueuedConnection);
                          else
                              hand_over();
                      },
                      0));
}

}  // namespace vorna
