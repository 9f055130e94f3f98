// The log sender of both programs (menu 806): the logs of <App>/Debug/ collected into one zip archive
// in that folder, which the operator then hands to whoever asked for it (the folder is opened and the
// archive's path shown).
//
// Every regular file of the folder goes in but earlier archives (".zip"); symbolic links and folders
// are left out, so that nothing outside the folder is ever packed. The files are copied first into a
// private folder under <App>/Temp/, so that the logs the program goes on writing meanwhile give each
// entry a whole prefix of its file; the archive is written through a temporary file and renamed when
// complete, so a failure leaves no archive under its name. The socket log holds no passwords (the
// studio link masks them).
//
// Threading contract: collect_logs touches only files and may run on any thread; send_logs runs it on
// a worker of the thread table, as packing a week of logs takes longer than a frame. send_logs and
// hand_over_logs run on the user-interface thread (the folder is opened through the desktop); the
// worker holds copies of what it needs, so a program that ends meanwhile leaves it nothing dangling.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/thread_table.h"
#include "platform/text/language_texts.h"
#include "remote/settings/outside_programs.h"

namespace vorna {

struct LogArchive {
    bool ok = false;
    std::string path;   // the archive, local
    int files = 0;      // the logs it holds
    std::string error;  // why there is none, for the operator and the log
};

// "<program>_Logs_<yyyymmdd>_<HHMMSS>.zip" for the moment `now` (an OLE date).
std::string log_archive_name(std::string_view program_name, double now);

// Collects the logs of debug_folder (ends with "/") into debug_folder + archive_name, copying them
// through a folder made under work_folder (ends with "/"; removed again).
LogArchive collect_logs(const std::string& debug_folder, const std::string& work_folder,
                        const std::string& archive_name);

// The operator's texts, taken when the command starts: the title (language text 310, the menu
// entry's caption) and the line under the archive's path (language text 235).
struct LogSenderTexts {
    std::string title;
    std::string saved;
    static LogSenderTexts from(const LanguageTexts& texts);
};

// Tells the operator: an archive is shown in a confirmation (its path, CR LF, the saved text) and its
// folder opened (eseguiunoscritto); a failure in an error message with the reason. Both are logged.
void hand_over_logs(const LogArchive& archive, const LogSenderTexts& texts, const ShellOpener& opener = {});

// Menu 806: collects the logs of <App>/Debug/ into "<App>/Debug/" + log_archive_name(program_name,
// now) on a worker of the thread table, then hands them over on the user-interface thread.
void send_logs(ThreadTable& threads, const LanguageTexts& texts, const std::string& program_name,
               const ShellOpener& opener = {});

}  // namespace vorna
