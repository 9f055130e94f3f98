// The process frame of both programs.
#include "remote/process/program_process.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/leftovers.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "remote/process/command_line.h"
#include "remote/settings/resources.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// The signal handler only writes one byte; the user-interface thread reads it. One pair serves the
// process (a signal handler cannot reach an object).
int signal_pipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write are allowed: no
// logging, allocation or Qt here.
void on_end_signal(int) {
    const char byte = 1;
    if (signal_pipe[1] >= 0) [[maybe_unused]]
        auto n = ::write(signal_pipe[1], &byte, 1);
}

}  // namespace

ProgramProcess::ProgramProcess(ProgramIdentity identity, std::string app_folder)
    : identity_(std::move(identity)),
      app_(std::move(app_folder)),
      process_id_(static_cast<long>(::getpid())) {
    // Paths are made by plain appending (app_ + "Debug"), so the slash must be there. An empty
    // folder stays empty, as adding one would turn it into the root.
    if (!app_.empty() && app_.back() != '/') app_ += '/';
}

// Stops the channel while the members still exist, because its handler holds this object's
// pointer.
ProgramProcess::~ProgramProcess() { close_message_filters(); }

// Call this before load_texts, which needs resources_ for its fallback. The folder and program
// name are set first because the log's file names depend on them. An error in creating Debug is
// ignored, and a folder that cannot be written gets no copied resources.
void ProgramProcess::prepare_data_folder() {
    set_app_folder(app_);
    set_program_name(identity_.name);
    writable_ = prepare_app_folder(app_).empty();
    std::error_code ec;
    fs::create_directories(app_ + "Debug", ec);
    resources_ = find_resources_folder();
    if (!resources_.empty() && writable_) copy_resources(resources_, app_);
}

LanguageLoadResult ProgramProcess::load_texts(LanguageTexts& texts, LanguageList& list) {
    LanguageLoadResult r = load_language(texts, list);
    if (!r.loaded && !resources_.empty()) {
        write_debug_log(r.path + " could not be read: the shipped language files are used");
        // The second result replaces the first, so a caller sees loaded false only when the
        // shipped files failed too or none were found.
        r = load_language(resources_ + "Languages/", system_language_name(), texts, list);
    }
    return r;
}

void ProgramProcess::log_startup() const { write_debug_log(startup_line(identity_, process_id_)); }

void ProgramProcess::log_exit() const { write_debug_log(exit_line(identity_, process_id_)); }

bool ProgramProcess::activate_previous_instance() {
    // Only a delivered message counts. When the other copy refuses it or none is running, this
    // start goes on.
    if (post_to_running_copy(app_, identity_.name, WM_SYSCOMMAND, SC_RESTORE, 0, 1000) !=
        PostResult::delivered)
        return false;
    write_debug_log(identity_.title + " already running....exiting");
    write_debug_log(closed_line(identity_));
    return true;
}

bool ProgramProcess::single_instance_check() {
    const std::string& name = identity_.name;
    write_debug_log("CreateMutex: " + name);
    switch (guard_.acquire(app_, name)) {
        case SingleInstanceGuard::Result::already_running:
            write_debug_log(name + " already running....exiting");
            return false;
        case SingleInstanceGuard::Result::failed:
            // The program then runs without holding the guard: true is returned, but
            // owns_instance() tells false and no leftovers are removed, since another copy might
            // be writing them.
            write_debug_log("Can't create Mutex....");
            break;
        case SingleInstanceGuard::Result::owned:
            // No other copy works in <App> now: what interrupted writes of an earlier run left goes
            // (an install that was committed is finished first), before anything is loaded.
            remove_leftovers(app_);
            break;
    }
    return true;
}

void ProgramProcess::release_instance() { guard_.release(); }

// The callback and the handler are both in place before start, so no message can arrive without a
// receiver.
void ProgramProcess::open_message_filters(std::function<void()> bring_forward) {
    bring_forward_ = std::move(bring_forward);
    server_ = std::make_unique<LocalMessageServer>();
    server_->set_handler([this](std::uint32_t number, std::intptr_t w, std::intptr_t l) {
        guarded("message filters", [&] {
            // The restore request ends here and does not reach the message hub.
            if (number == WM_SYSCOMMAND && w == SC_RESTORE) {
                write_debug_log("Brought to the front by a second copy");
                if (bring_forward_) bring_forward_();
                return;
            }
            post_message(number, w, l);
        });
    });
    server_->start(app_, identity_.name);
}

// May be called more than once, as the destructor does after an explicit close.
void ProgramProcess::close_message_filters() {
    if (server_) server_->stop();
    server_.reset();
}

void ProgramProcess::install_end_signals(QObject* context, std::function<void()> on_end) {
    // A pair that exists already is kept. When none can be made, nothing is installed and the
    // signals keep their earlier handling.
    if (signal_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0) return;
    // The notifier is a child of context and goes with it, which ends the calls to on_end.
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [on_end] {
        char byte;
        // One byte is taken for each activation, so two signals can call on_end twice; it must
        // bear that.
        [[maybe_unused]] auto n = ::read(signal_pipe[0], &byte, 1);
        if (on_end) guarded("end signal", on_end);
    });
    // The handler is set only after the pair and its notifier exist, so the first signal already
    // finds a reader.
    struct sigaction sa {};
    sa.sa_handler = on_end_signal;
    sigemptyset(&sa.sa_mask);
    // System calls that a signal interrupts are restarted where possible instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    // The cast gives null under a plain QCoreApplication, which has no session manager request to
    // connect.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, context, [on_end] {
            if (on_end) guarded("commitDataRequest", on_end);
        });
    }
}

// Scans without parsing, so an incomplete --post is found too and run_post_command can report what
// is wrong with it.
bool wants_post(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--post") == 0) return true;
    return false;
}

std::optional<int> run_post_command(int argc, const char* const* argv, const ProgramIdentity& identity,
                                    std::string_view usage) {
    if (!wants_post(argc, argv)) return std::nullopt;
    const char* name = identity.name.c_str();
    const CommandLine line = parse_command_line(argc, argv);
    if (!line.error.empty()) {
        // The usage text is a string_view and need not end with a zero byte, so its length is
        // passed along.
        std::fprintf(stderr, "%s: %s\n%.*s", name, line.error.c_str(), static_cast<int>(usage.size()),
                     usage.data());
        return 2;
    }
    const std::string app = resolve_app_folder(line.app_dir, identity.name);
    const std::uint32_t number = WM_APP + line.post_number;
    const auto wparam = static_cast<std::intptr_t>(line.post_wparam);
    // Checked before anything is sent, so a forbidden number ends with 2 whether or not a copy is
    // running.
    if (!local_message_allowed(number, wparam)) {
        std::fprintf(stderr, "%s: WM_APP+%u is not a message other programs may send\n", name,
                     line.post_number);
        return 2;
    }
    switch (post_to_running_copy(app, identity.name, number, wparam, 0)) {
        case PostResult::delivered:
            return 0;
        case PostResult::refused:
            std::fprintf(stderr, "%s: the running copy refused WM_APP+%u\n", name, line.post_number);
            return 3;
        case PostResult::no_running_copy:
            break;
    }
    std::fprintf(stderr, "%s: no copy is running on %s\n", name, app.c_str());
    return 1;
}

// argc is a reference because QCoreApplication keeps one and may change the count while it takes
// out its own options. The line is therefore parsed before that object is made.
ProgramStart check_program_start(int& argc, char** argv, const ProgramIdentity& identity,
                                 std::string_view usage) {
    ProgramStart start;
    const char* name = identity.name.c_str();
    start.line = parse_command_line(argc, argv);
    if (!start.line.error.empty()) {
        std::fprintf(stderr, "%s: %s\n%.*s", name, start.line.error.c_str(), static_cast<int>(usage.size()),
                     usage.data());
        start.exit_code = 2;
        return start;
    }
    if (start.line.post) {
        // Lives only for this block and is gone before the caller can make its own application
        // object; Qt allows one at a time.
        QCoreApplication app(argc, argv);
        // Parses the arguments again and passes its exit code on. This path returns before
        // prepare_app_folder, so a --post does not prepare a data folder here.
        start.exit_code = run_post_command(argc, argv, identity, usage);
        return start;
    }
    start.app_folder = resolve_app_folder(start.line.app_dir, identity.name);
    if (const std::string problem = prepare_app_folder(start.app_folder); !problem.empty()) {
        std::fprintf(stderr, "%s: the data folder %s cannot be used: %s\n", name, start.app_folder.c_str(),
                     problem.c_str());
        // app_folder stays filled in on this failure, so the caller must go by exit_code.
        start.exit_code = 2;
    }
    return start;
}

}  // namespace vorna
