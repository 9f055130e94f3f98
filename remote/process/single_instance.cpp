// The lock file of the running copy and its local message channel.
#include "remote/process/single_instance.h"

#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstring>

#include "platform/core/log.h"
#include "platform/records/byte_io.h"

namespace vorna {

namespace {

// Lets one process per data folder own a lock file, and lets other processes send it a few
// permitted window messages over a local socket. The sender packs a message into a fixed-size
// frame; the server unpacks it, checks it against the permitted list, answers with one byte and
// then calls the handler. Both ends derive the socket name with local_server_name, so they meet
// only when folder, program name and user agree. The lock must be held before the server starts,
// because starting may remove an existing socket of that name.
constexpr char kMagic[4] = {'V', 'R', 'M', '1'};
// Four bytes of kMagic and three 4-byte integers: 4 + 3 * 4 = 16. The offsets 4, 8 and 12 in
// frame() and in the server's reader must stay in step with it.
constexpr int kFrameSize = 16;
constexpr int kMaxPending = 1024;  // a connection that sends more without whole frames is dropped
constexpr int kIdleMs = 10'000;    // a connection is closed after this long

// Both parameters are cut to 32 bits. The server widens them with their sign, so -1 arrives as -1,
// but a value outside the 32-bit range does not survive.
std::array<std::uint8_t, kFrameSize> frame(std::uint32_t number, std::intptr_t w, std::intptr_t l) {
    std::array<std::uint8_t, kFrameSize> out{};
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kMagic[i]);
    encode_le<std::uint32_t>(out.data() + 4, number);
    encode_le<std::int32_t>(out.data() + 8, static_cast<std::int32_t>(w));
    encode_le<std::int32_t>(out.data() + 12, static_cast<std::int32_t>(l));
    return out;
}

// For the log only: 0x8000 + 47 reads "WM_APP+47", and 0x0112 reads "message 274".
std::string message_name(std::uint32_t number) {
    if (number >= 0x8000) return "WM_APP+" + std::to_string(number - 0x8000);
    return "message " + std::to_string(number);
}

}  // namespace

// wparam decides only for WM_SYSCOMMAND; the other permitted numbers pass with any parameters, so
// the handler has to cope with whatever values come.
bool local_message_allowed(std::uint32_t number, std::intptr_t wparam) {
    switch (number) {
        case 0x8000 + 101:
        case 0x8000 + 47:
        case 0x8000 + 62:
        case 0x8000 + 90:
            return true;
        case WM_SYSCOMMAND:
            return wparam == SC_RESTORE;
        default:
            return false;
    }
}

QString local_server_name(const std::string& app_folder, std::string_view program_name) {
    QString folder = QString::fromStdString(app_folder);
    const QFileInfo info(folder);
    // The canonical path resolves symbolic links and drops the trailing slash, so different
    // spellings of one folder give one name. A folder that does not exist is hashed as written.
    if (info.exists()) folder = info.canonicalFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("%1-%2-%3")
        .arg(QString::fromUtf8(program_name.data(), static_cast<qsizetype>(program_name.size())))
        .arg(::getuid())
        .arg(QString::fromLatin1(hash));
}

SingleInstanceGuard::SingleInstanceGuard() = default;
SingleInstanceGuard::~SingleInstanceGuard() { release(); }

SingleInstanceGuard::Result SingleInstanceGuard::acquire(const std::string& app_folder,
                                                         const std::string& program_name) {
    // A lock already held by this guard is given up first, as it would block a new attempt on the
    // same file. After a result other than owned, the guard therefore holds nothing.
    release();
    // The parts are joined without a separator, so app_folder must end with "/".
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(app_folder + program_name + ".lock"));
    lock->setStaleLockTime(0);  // only a lock whose process is gone is stale
    if (lock->tryLock(0)) {
        lock_ = std::move(lock);
        return Result::owned;
    }
    // LockFailedError means that another holder has the file; other errors, such as missing write
    // permission, become failed.
    return lock->error() == QLockFile::LockFailedError ? Result::already_running : Result::failed;
}

void SingleInstanceGuard::release() {
    if (lock_) lock_->unlock();
    lock_.reset();
}

bool SingleInstanceGuard::owned() const { return lock_ && lock_->isLocked(); }

LocalMessageServer::LocalMessageServer(QObject* parent) : QObject(parent) {}
LocalMessageServer::~LocalMessageServer() { stop(); }

bool LocalMessageServer::listening() const { return server_ && server_->isListening(); }

bool LocalMessageServer::start(const std::string& app_folder, std::string_view program_name) {
    stop();
    const QString name = local_server_name(app_folder, program_name);
    server_ = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with these access rights.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left behind makes the first listen() fail; only then is the name removed and
    // tried once more. Removing it under a live server would cut that server off from new clients.
    if (!server_->listen(name)) {
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            write_debug_log("Error on message filters - " + server_->errorString().toStdString());
            delete server_;
            server_ = nullptr;
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, [this] { accept_connections(); });
    return true;
}

// Accepted sockets are children of the server, so deleting it closes and deletes them too.
void LocalMessageServer::stop() {
    if (!server_) return;
    server_->close();
    delete server_;
    server_ = nullptr;
}

void LocalMessageServer::accept_connections() {
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        if (!socket) return;
        // Deletion waits for the event loop because disconnected can be emitted while the socket's
        // own code, such as abort(), is still running.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Counts from the moment of acceptance and is not restarted by traffic. With the socket as
        // context, the timer lapses if the socket is deleted sooner.
        QTimer::singleShot(kIdleMs, socket, [socket] { socket->disconnectFromServer(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // The handler may call stop(), which deletes this socket; the guard then turns null
            // and the loop ends without touching it.
            QPointer<QLocalSocket> guard(socket);
            // One signal can bring several frames or part of one: of 40 bytes, two frames are
            // handled and 8 bytes wait for the next signal.
            while (guard && socket->bytesAvailable() >= kFrameSize) {
                const QByteArray bytes = socket->read(kFrameSize);
                const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData());
                if (bytes.size() != kFrameSize || std::memcmp(p, kMagic, 4) != 0) {
                    write_debug_log("Local message refused: malformed frame");
                    socket->abort();
                    return;
                }
                const std::uint32_t number = decode_le<std::uint32_t>(p + 4);
                const std::intptr_t w = decode_le<std::int32_t>(p + 8);
                const std::intptr_t l = decode_le<std::int32_t>(p + 12);
                const bool allowed = local_message_allowed(number, w);
                const char answer = allowed ? 1 : 0;
                // The answer leaves before the handler runs, since the handler may quit the
                // program or delete the socket. A sender's "delivered" thus means let through, not
                // carried out.
                socket->write(&answer, 1);
                socket->flush();
                if (!allowed) {
                    write_debug_log("Local message refused: " + message_name(number) + " " +
                                    std::to_string(w) + " " + std::to_string(l));
                    // A refused message does not end the connection; the next frame is still read.
                    continue;
                }
                if (handler_) handler_(number, w, l);
            }
            if (guard && socket->bytesAvailable() > kMaxPending) socket->abort();
        });
    }
}

PostResult post_to_running_copy(const std::string& app_folder, std::string_view program_name,
                                std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam,
                                int timeout_ms) {
    QLocalSocket socket;
    socket.connectToServer(local_server_name(app_folder, program_name));
    // Each wait has the full timeout to itself, so with 2000 ms the call can block for about 6
    // seconds. It must not run on the server's own thread, which could not answer while blocked
    // here.
    if (!socket.waitForConnected(timeout_ms)) return PostResult::no_running_copy;
    const auto f = frame(number, wparam, lparam);
    socket.write(reinterpret_cast<const char*>(f.data()), kFrameSize);
    if (!socket.waitForBytesWritten(timeout_ms)) return PostResult::no_running_copy;
    if (!socket.waitForReadyRead(timeout_ms)) return PostResult::no_running_copy;
    char answer = 0;
    // A copy that accepts the connection but sends no answer in time is also reported as
    // no_running_copy.
    if (socket.read(&answer, 1) != 1) return PostResult::no_running_copy;
    socket.disconnectFromServer();
    return answer == 1 ? PostResult::delivered : PostResult::refused;
}

}  // namespace vorna
