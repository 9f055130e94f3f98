// One running copy per data folder, and the local channel through which other processes reach it.
//
// The guard is a lock file in <App> (QLockFile: a lock left by a copy that died is taken over). The
// channel is a local socket of the user (QLocalServer with user-only access) named after the user and
// the data folder. A client sends frames of 16 bytes: "VRM1", then the message number, wParam and
// lParam as little-endian 32-bit integers; the server answers each frame with one byte, 1 when the
// message was let through and 0 when it was refused. Only these pass: WM_APP+101 (quit with a close
// code), WM_APP+47, WM_APP+62, WM_APP+90, and WM_SYSCOMMAND with SC_RESTORE (bring the window to the
// front); anything else is refused and logged, a malformed frame closes the connection.
//
// Threading contract: everything here runs on the thread that created the objects (the
// user-interface thread of the running copy; the main thread of a --post process); the server's
// handler is called there, from the event loop.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "remote/records/window_messages.h"

class QLocalServer;
class QLockFile;

namespace vorna {

inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::intptr_t SC_RESTORE = 0xF120;

// Whether another process may send this message to the running copy.
bool local_message_allowed(std::uint32_t number, std::intptr_t wparam);

// The local socket name of a program on a data folder (ends with "/").
QString local_server_name(const std::string& app_folder, std::string_view program_name);

// single_instance_mutex.
class SingleInstanceGuard {
public:
    enum class Result { owned, already_running, failed };
    SingleInstanceGuard();
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // Takes the lock file <App>/<program>.lock.
    Result acquire(const std::string& app_folder, const std::string& program_name);
    void release();
    bool owned() const;

private:
    std::unique_ptr<QLockFile> lock_;
};

// The running copy's end of the channel.
class LocalMessageServer : public QObject {
public:
    using Handler = std::function<void(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam)>;

    explicit LocalMessageServer(QObject* parent = nullptr);
    ~LocalMessageServer() override;

    // Listens on the program's name for the data folder; a socket file left by a copy that died is
    // removed first (the caller holds the guard, so no other copy can be listening). false (logged) on
    // failure.
    bool start(const std::string& app_folder, std::string_view program_name);
    void stop();
    bool listening() const;
    void set_handler(Handler handler) { handler_ = std::move(handler); }

private:
    void accept_connections();

    QLocalServer* server_ = nullptr;
    Handler handler_;
};

// The other process's end: sends one message to the copy running on the data folder and waits for
// its answer.
enum class PostResult { delivered, refused, no_running_copy };
PostResult post_to_running_copy(const std::string& app_folder, std::string_view program_name,
                                std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam,
                                int timeout_ms = 2000);

}  // namespace vorna
