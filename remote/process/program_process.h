// The process frame both programs share, without their windows: the data folder made ready (created
// with its Debug folder, tested for writing, seeded from the shipped resources), the language texts with
// their fallback to the shipped files, the STARTUP and EXIT lines, one running copy per data folder (a
// second start brings the first to the front and ends), the local channel through which other
// processes send the messages they may send, the end signals of the session (SIGTERM, SIGINT, the
// session manager), and the --post command of a second process.
//
// Threading contract: an object is created, used and destroyed on the user-interface thread (the
// application's); the local channel's handlers and the end-signal handler run there, from the event
// loop. The end signals reach that thread through a socket pair: the signal handler writes one byte.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/language_texts.h"
#include "remote/process/command_line.h"
#include "remote/process/program_identity.h"
#include "remote/process/single_instance.h"
#include "remote/settings/language.h"

namespace vorna {

class ProgramProcess {
public:
    // app_folder is <App> (a "/" is added when missing).
    ProgramProcess(ProgramIdentity identity, std::string app_folder);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    const ProgramIdentity& identity() const { return identity_; }
    const std::string& app_folder() const { return app_; }
    long process_id() const { return process_id_; }

    // Sets the process-wide <App> and program name (the logs' file names), creates <App>/Debug, tests
    // whether <App> can be written and copies the shipped languages and fonts into it, so that even the
    // first run's STARTUP line reaches the log.
    void prepare_data_folder();
    bool data_folder_writable() const { return writable_; }
    // The shipped resources (ends with "/"), empty when none were found.
    const std::string& resources_folder() const { return resources_; }

    // The texts and the language list of <App>/Languages/ for the system's language (else English);
    // when that cannot be read, those of the shipped resources. result.loaded false: the program ends
    // after language_failure_text(result) was shown.
    LanguageLoadResult load_texts(LanguageTexts& texts, LanguageList& list);

    void log_startup() const;
    void log_exit() const;

    // A copy already running on <App> is asked to come to the front: true when it answered (logged
    // "<title> already running....exiting" and the closed line), and this copy ends.
    bool activate_previous_instance();
    // The guard of this copy: "CreateMutex: <name>"; false when another copy holds it (logged
    // "<name> already running....exiting"); a guard that cannot be made is logged and ignored. Once
    // the guard is held, the leftovers of interrupted writes in <App> are removed (remove_leftovers).
    bool single_instance_check();
    void release_instance();
    bool owns_instance() const { return guard_.owned(); }

    // Listens for the messages other processes may send: SC_RESTORE calls bring_forward, any other
    // allowed message is posted to the message hub (post_message) as it came.
    void open_message_filters(std::function<void()> bring_forward);
    void close_message_filters();

    // SIGTERM, SIGINT and the session manager's commit request call on_end on the user-interface
    // thread, as long as context lives.
    void install_end_signals(QObject* context, std::function<void()> on_end);

private:
    ProgramIdentity identity_;
    std::string app_;
    long process_id_ = 0;
    bool writable_ = true;
    std::string resources_;
    SingleInstanceGuard guard_;
    std::unique_ptr<LocalMessageServer> server_;
    std::function<void()> bring_forward_;
};

// The messages another process may hand to the running copy: for a command line with "--post N
// WPARAM", sends WM_APP+N to the copy of program_name running on its data folder and gives the exit
// code (0 delivered, 1 no copy running, 2 not allowed or a bad command line, 3 refused); nullopt when
// the command line asks for no post. Needs a QCoreApplication.
std::optional<int> run_post_command(int argc, const char* const* argv, const ProgramIdentity& identity,
                                    std::string_view usage);
// Whether the command line holds "--post" (main() then makes a QCoreApplication, not a GUI one).
bool wants_post(int argc, const char* const* argv);

// What main() does before Qt's application object is made, so that a wrong argument or data folder is
// told on stderr even where Qt could not start for want of a display: the command line is checked
// (usage on a wrong one), a --post is handed over (under a QCoreApplication of its own), and the data
// folder is created and tested (a file, a folder that cannot be made, entered or written is refused).
// exit_code set: the program ends with it; else it goes on with line and app_folder.
struct ProgramStart {
    CommandLine line;
    std::string app_folder;
    std::optional<int> exit_code;
};
ProgramStart check_program_start(int& argc, char** argv, const ProgramIdentity& identity,
                                 std::string_view usage);

}  // namespace vorna
