// Sockets kit on POSIX sockets: connect with a time-out, readiness events, reads, writes, file streams.
#include "platform/net/socket_kit.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/core/fd_io.h"

namespace vorna {

namespace {

thread_local int t_last_error = 0;

int fail(int code) {
    t_last_error = code;
    return -1;
}

std::int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Sockets never take the descriptors 0 to 2: the reader treats the handle 0 as "every slot".
int move_above_standard_handles(int fd) {
    if (fd > 2) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return moved;
}

// poll(), restarted after signals with the time that is left (a timeout_ms below 0 waits for ever).
int poll_for(pollfd* fds, nfds_t count, int timeout_ms) {
    const std::int64_t deadline = timeout_ms < 0 ? 0 : steady_ms() + timeout_ms;
    for (;;) {
        for (nfds_t i = 0; i < count; ++i) fds[i].revents = 0;
        int wait = timeout_ms < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, deadline - steady_ms()));
        const int r = ::poll(fds, count, wait);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

// poll_for for one descriptor.
int poll_one(int fd, short events, int timeout_ms, short* revents) {
    pollfd p{fd, events, 0};
    const int r = poll_for(&p, 1, timeout_ms);
    if (revents) *revents = p.revents;
    return r;
}

// After a socket or file call failed with errno: true to make the call again (a signal broke it
// off, or, where the caller waits, the socket would have blocked and became ready for events within
// timeout_ms); false when it failed, with the kit's last error set (ETIMEDOUT when the wait ran out).
bool call_again(int socket, short events, int timeout_ms, bool wait_when_busy) {
    const int error = errno;
    if (error == EINTR) return true;
    if (!wait_when_busy || (error != EAGAIN && error != EWOULDBLOCK)) {
        fail(error);
        return false;
    }
    short revents = 0;
    const int r = poll_one(socket, events, timeout_ms, &revents);
    if (r < 0) {
        fail(errno);
        return false;
    }
    if (r == 0) {
        fail(ETIMEDOUT);
        return false;
    }
    return true;  // ready, or failed: the next call reports the error
}

// Blocks SIGPIPE on this thread while a call that cannot take MSG_NOSIGNAL (sendfile) writes to a
// socket whose peer may have gone; a SIGPIPE raised meanwhile is consumed instead of ending the process.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGPIPE);
        blocked_ = pthread_sigmask(SIG_BLOCK, &block, &old_) == 0;
    }
    ~SigpipeGuard() {
        if (!blocked_) return;
        if (!was_pending_) {
            sigset_t pending;
            sigemptyset(&pending);
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                sigset_t pipe_only;
                sigemptyset(&pipe_only);
                sigaddset(&pipe_only, SIGPIPE);
                timespec zero{0, 0};
                while (sigtimedwait(&pipe_only, nullptr, &zero) == -1 && errno == EINTR) {
                }
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t old_{};
    bool blocked_ = false;
    bool was_pending_ = false;
};

// Waits for a connecting socket: 1 when it is writable (connected or failed: SO_ERROR tells), 0 when
// timeout_ms passed, EINTR when cancel_fd (when 0 or more) became readable, -1 when poll failed.
int wait_connected(int fd, int cancel_fd, int timeout_ms) {
    pollfd p[2] = {{fd, POLLOUT, 0}, {cancel_fd, POLLIN, 0}};
    const int r = poll_for(p, cancel_fd < 0 ? 1 : 2, std::max(0, timeout_ms));
    if (r <= 0) return r < 0 ? -1 : 0;
    return cancel_fd >= 0 && p[1].revents ? EINTR : 1;
}

// Resolves host and connects to port within timeout_ms: the socket (3 or more, non-blocking, TCP_NODELAY)
// or -1 with t_last_error set. A cancel_fd (0 or more) that becomes readable gives up at once (EINTR).
int open_connection(const std::string& host, int port, int timeout_ms, int cancel_fd) {
    const std::int64_t deadline = steady_ms() + std::max(0, timeout_ms);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port_text = std::to_string(port);
    const int lookup = ::getaddrinfo(host.c_str(), port_text.c_str(), &hints, &found);
    if (lookup != 0) {
        switch (lookup) {
            case EAI_NONAME:
#ifdef EAI_NODATA
            case EAI_NODATA:
#endif
            case EAI_FAMILY:
                return fail(socket_error_host_not_found);
            case EAI_SYSTEM:
                return fail(errno ? errno : socket_error_host_lookup_failed);
            default:
                return fail(socket_error_host_lookup_failed);
        }
    }

    int connected = -1;
    int error = ETIMEDOUT;
    for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
        const std::int64_t left = deadline - steady_ms();
        if (left <= 0) {
            error = ETIMEDOUT;
            break;
        }
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0) fd = move_above_standard_handles(fd);
        if (fd < 0) {
            error = errno;
            continue;
        }
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            const int ready = wait_connected(fd, cancel_fd, static_cast<int>(left));
            if (ready == 0 || ready == EINTR) {
                error = ready == 0 ? ETIMEDOUT : EINTR;
                ::close(fd);
                break;  // the time is used up, or the connect was given up
            }
            int so_error = 0;
            socklen_t len = sizeof so_error;
            if (ready < 0) {
                so_error = errno;
            } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) != 0) {
                so_error = errno;
            }
            if (so_error != 0) {
                error = so_error;
                ::close(fd);
                continue;
            }
            r = 0;
        } else if (r != 0) {
            error = errno;
            ::close(fd);
            continue;
        }
        connected = fd;
    }
    ::freeaddrinfo(found);
    if (connected < 0) return fail(error);

    const int one = 1;
    ::setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // frames are small and answered
    return connected;
}

}  // namespace

SocketKit::SocketKit() = default;

SocketKit::~SocketKit() { shutdown(); }

int SocketKit::last_error() { return t_last_error; }

std::string SocketKit::error_text(int code) {
    switch (code) {
        case socket_error_host_not_found:
            return "Host not found";
        case socket_error_host_lookup_failed:
            return "Host name lookup failed";
        case socket_error_invalid_handle:
            return "Invalid socket handle";
        case socket_error_stream_incomplete:
            return "Connection closed before the whole stream was transferred";
        case socket_error_invalid_argument:
            return "Invalid argument";
        default:
            break;
    }
    if (code <= 0 || code >= 0x10000) return {};
    const char* text = ::strerrordesc_np(code);
    return text ? std::string(text) : std::string();
}

bool SocketKit::known(int socket, int* timeout_s) {
    std::lock_guard lock(mutex_);
    auto it = sockets_.find(socket);
    if (it == sockets_.end() || it->second.closing) return false;
    if (timeout_s) *timeout_s = it->second.timeout_s;
    return true;
}

// Marks a call that uses the socket's descriptor outside the lock; disconnect() waits with the close
// until every such call has released it.
bool SocketKit::acquire(int socket, int* timeout_s) {
    std::lock_guard lock(mutex_);
    auto it = sockets_.find(socket);
    if (it == sockets_.end() || it->second.closing) return false;
    if (timeout_s) *timeout_s = it->second.timeout_s;
    ++it->second.users;
    return true;
}

void SocketKit::release(int socket) {
    std::lock_guard lock(mutex_);
    auto it = sockets_.find(socket);
    if (it == sockets_.end()) return;
    if (--it->second.users == 0 && it->second.closing) {
        sockets_.erase(it);
        ::close(socket);
    }
}

// A call's hold on the socket's descriptor from acquire() to release(). A socket the kit does not know
// (or is closing) gives no hold and fails the call with socket_error_invalid_handle.
class SocketKit::Lease {
public:
    Lease(SocketKit& kit, int socket) : kit_(kit), socket_(socket), held_(kit.acquire(socket, &timeout_s_)) {
        if (!held_) fail(socket_error_invalid_handle);
    }
    ~Lease() {
        if (held_) kit_.release(socket_);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    explicit operator bool() const { return held_; }
    // The socket's time-out of write() and the stream calls.
    int timeout_ms() const { return timeout_s_ * 1000; }

private:
    SocketKit& kit_;
    int socket_;
    int timeout_s_ = 20;
    bool held_;
};

int SocketKit::connect(std::string_view host, int port, int timeout_ms) {
    if (host.empty() || port < 1 || port > 65535) return fail(socket_error_invalid_argument);
    const int connected = open_connection(std::string(host), port, timeout_ms, -1);
    if (connected < 0) return -1;
    std::lock_guard lock(mutex_);
    sockets_[connected] = Entry{};
    return connected;
}

std::intptr_t SocketKit::connect_async(std::string_view host, int port, int timeout_ms) {
    if (host.empty() || port < 1 || port > 65535) return fail(socket_error_invalid_argument);
    const int cancel_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (cancel_fd < 0) return fail(errno);
    std::lock_guard lock(mutex_);
    if (!connect_thread_.joinable()) {
        try {
            connects_stopping_ = false;
            connect_thread_ = std::thread([this] { connect_loop(); });
        } catch (const std::system_error& e) {
            ::close(cancel_fd);
            return fail(e.code().value() ? e.code().value() : EAGAIN);
        }
    }
    const std::intptr_t ticket = next_ticket_++;
    PendingConnect& p = connects_[ticket];
    p.host = std::string(host);
    p.port = port;
    p.timeout_ms = timeout_ms;
    p.cancel_fd = cancel_fd;
    connect_queue_.push_back(ticket);
    connect_wanted_.notify_one();
    return ticket;
}

// The connect thread: the connects in the order they were asked for, one at a time, each begun once
// the one before has been taken, so that the first frames of several new connections go out in the
// order of their requests, as they would with connect() one after the other.
void SocketKit::connect_loop() {
    for (;;) {
        std::intptr_t ticket = 0;
        std::string host;
        int port = 0, timeout_ms = 0, cancel_fd = -1;
        {
            std::unique_lock lock(mutex_);
            connect_wanted_.wait(lock, [this] { return connects_stopping_ || !connect_queue_.empty(); });
            if (connects_stopping_) return;
            ticket = connect_queue_.front();
            connect_queue_.pop_front();
            PendingConnect& p = connects_[ticket];
            p.started = true;
            host = p.host;
            port = p.port;
            timeout_ms = p.timeout_ms;
            cancel_fd = p.cancel_fd;
        }
        const int fd = open_connection(host, port, timeout_ms, cancel_fd);
        const int error = fd < 0 ? t_last_error : 0;
        bool report = false;
        {
            std::lock_guard lock(mutex_);
            auto it = connects_.find(ticket);
            if (it != connects_.end()) {
                PendingConnect& p = it->second;
                p.done = true;
                if (p.cancelled) {
                    if (fd >= 0) ::close(fd);
                    ::close(p.cancel_fd);
                    connects_.erase(it);
                } else {
                    p.socket = fd;
                    p.error = error;
                    report = true;
                }
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
        if (!report) continue;
        post_message(WM_APP_SOCKET_EVENT, ticket, socket_event_connected);
        // The next connect starts once this outcome has been taken (its first frame is written then),
        // or after a while should nobody take it.
        std::unique_lock lock(mutex_);
        connect_wanted_.wait_for(lock, std::chrono::milliseconds(kConnectHandOverMs), [this, ticket] {
            return connects_stopping_ || connects_.find(ticket) == connects_.end();
        });
    }
}

int SocketKit::take_connected(std::intptr_t ticket) {
    int socket = -1, error = 0;
    {
        std::lock_guard lock(mutex_);
        auto it = connects_.find(ticket);
        if (it == connects_.end() || it->second.cancelled) return fail(socket_error_invalid_handle);
        if (!it->second.done) return connect_pending;
        socket = it->second.socket;
        error = it->second.error;
        ::close(it->second.cancel_fd);
        connects_.erase(it);
        if (socket >= 0) sockets_[socket] = Entry{};
    }
    connect_wanted_.notify_all();
    if (socket < 0) return fail(error);
    return socket;
}

void SocketKit::cancel_connect(std::intptr_t ticket) {
    std::lock_guard lock(mutex_);
    auto it = connects_.find(ticket);
    if (it == connects_.end()) return;
    PendingConnect& p = it->second;
    if (p.started && !p.done) {  // the connect thread gives it up at once and forgets it
        p.cancelled = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(p.cancel_fd, &one, sizeof one);
        return;
    }
    if (p.socket >= 0) ::close(p.socket);
    ::close(p.cancel_fd);
    std::erase(connect_queue_, ticket);
    connects_.erase(it);
    connect_wanted_.notify_all();
}

bool SocketKit::enable_events(int socket) {
    {
        std::lock_guard lock(mutex_);
        auto it = sockets_.find(socket);
        if (it == sockets_.end()) {
            fail(socket_error_invalid_handle);
            return false;
        }
        it->second.events = true;
        it->second.armed = true;
    }
    ensure_event_thread();
    wake();
    return true;
}

int SocketKit::is_readable(int socket, int timeout_ms) {
    if (!known(socket)) return fail(socket_error_invalid_handle);
    short revents = 0;
    const int r = poll_one(socket, POLLIN, std::max(0, timeout_ms), &revents);
    if (r < 0) return fail(errno);
    if (r == 0 || revents == 0) {
        rearm(socket);  // nothing waiting: the next arrival gets its event
        return 0;
    }
    int waiting = 0;
    if (::ioctl(socket, FIONREAD, &waiting) != 0 || waiting <= 0) return 1;  // closed or failed: read() tells
    return waiting;
}

bool SocketKit::peer_closed(int socket) {
    if (!known(socket)) {
        fail(socket_error_invalid_handle);
        return false;
    }
    short revents = 0;
    if (poll_one(socket, POLLRDHUP, 0, &revents) < 0) return true;
    return (revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int SocketKit::read(int socket, void* buffer, int size) {
    if (!known(socket)) return fail(socket_error_invalid_handle);
    if (size <= 0 || !buffer) return fail(socket_error_invalid_argument);
    ssize_t n;
    do {
        n = ::recv(socket, buffer, static_cast<std::size_t>(size), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    const int saved = errno;
    rearm(socket);
    if (n < 0) return fail(saved);
    return static_cast<int>(n);
}

int SocketKit::write(int socket, const void* data, std::size_t size) {
    const Lease lease(*this, socket);
    if (!lease) return -1;
    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        const ssize_t n = ::send(socket, p, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            p += n;
            left -= static_cast<std::size_t>(n);
            continue;
        }
        if (!call_again(socket, POLLOUT, lease.timeout_ms(), true)) return -1;
    }
    return static_cast<int>(std::min<std::size_t>(size, 0x7FFFFFFF));
}

int SocketKit::disconnect(int socket) {
    {
        std::lock_guard lock(mutex_);
        auto it = sockets_.find(socket);
        if (it == sockets_.end() || it->second.closing) return fail(socket_error_invalid_handle);
        if (it->second.users > 0) {
            ::shutdown(socket, SHUT_RDWR);  // the call inside fails; release() closes it
            it->second.closing = true;
            it->second.events = false;
        } else {
            sockets_.erase(it);
            ::close(socket);
        }
    }
    wake();  // the event thread drops the descriptor from its watch list
    return 0;
}

bool SocketKit::set_timeout(int socket, int seconds) {
    std::lock_guard lock(mutex_);
    auto it = sockets_.find(socket);
    if (it == sockets_.end() || seconds < 1) {
        fail(it == sockets_.end() ? socket_error_invalid_handle : socket_error_invalid_argument);
        return false;
    }
    it->second.timeout_s = seconds;
    return true;
}

void SocketKit::rearm(int socket) {
    bool need_wake = false;
    {
        std::lock_guard lock(mutex_);
        auto it = sockets_.find(socket);
        if (it != sockets_.end() && it->second.events && !it->second.armed && !it->second.suspended) {
            it->second.armed = true;
            need_wake = true;
        }
    }
    if (need_wake) wake();
}

void SocketKit::suspend_events(int socket, bool suspend) {
    bool need_wake = false;
    {
        std::lock_guard lock(mutex_);
        auto it = sockets_.find(socket);
        if (it == sockets_.end()) return;
        it->second.suspended = suspend;
        if (!suspend && it->second.events) {
            it->second.armed = true;
            need_wake = true;
        }
    }
    if (need_wake) wake();
}

void SocketKit::ensure_event_thread() {
    std::lock_guard lock(mutex_);
    if (event_thread_.joinable()) return;
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) return;
    stopping_ = false;
    event_thread_ = std::thread([this] { event_loop(); });
}

void SocketKit::wake() {
    int fd;
    {
        std::lock_guard lock(mutex_);
        fd = wake_fd_;
    }
    if (fd < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

// The event thread: watches the armed sockets and posts one event per socket until it is read again.
void SocketKit::event_loop() {
    std::vector<pollfd> watch;
    for (;;) {
        watch.clear();
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            watch.push_back(pollfd{wake_fd_, POLLIN, 0});
            for (const auto& [fd, e] : sockets_) {
                if (e.events && e.armed && !e.suspended) watch.push_back(pollfd{fd, POLLIN | POLLRDHUP, 0});
            }
        }
        const int r = ::poll(watch.data(), watch.size(), -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watch[0].revents) {
            std::uint64_t count;
            [[maybe_unused]] ssize_t n = ::read(wake_fd_, &count, sizeof count);
        }
        for (std::size_t i = 1; i < watch.size(); ++i) {
            const pollfd& p = watch[i];
            if (p.revents == 0 || (p.revents & POLLNVAL)) continue;
            int waiting = 0;
            const bool has_bytes = ::ioctl(p.fd, FIONREAD, &waiting) == 0 && waiting > 0;
            const std::intptr_t event = has_bytes ? socket_event_readable : socket_event_closed;
            {
                std::lock_guard lock(mutex_);
                auto it = sockets_.find(p.fd);
                if (it == sockets_.end() || !it->second.events || !it->second.armed || it->second.suspended)
                    continue;
                it->second.armed = false;
            }
            post_message(WM_APP_SOCKET_EVENT, p.fd, event);
        }
    }
}

// A stream call while its bytes move: the socket's events rest until finish(), and the progress
// callback hears of the bytes moved at most every progress interval, and once more at the end.
class SocketKit::StreamRun {
public:
    StreamRun(SocketKit& kit, int socket, std::int64_t size, const StreamProgress& progress)
        : kit_(kit),
          socket_(socket),
          progress_(progress),
          start_ms_(steady_ms()),
          last_report_ms_(start_ms_) {
        info_.stream_size = size;
        kit_.suspend_events(socket_, true);
    }
    StreamRun(const StreamRun&) = delete;
    StreamRun& operator=(const StreamRun&) = delete;

    std::int64_t copied() const { return info_.bytes_copied; }
    // Bytes still to move, at most `most`.
    std::size_t wanted(std::int64_t most) const {
        return static_cast<std::size_t>(std::min<std::int64_t>(info_.stream_size - info_.bytes_copied, most));
    }

    // What a move's result n (a count, 0 at the end of the input, or below 0 with errno set) means:
    // true to go on, false to stop with the kit's last error set (socket_error_stream_incomplete when
    // the input ended before the length; the call's error, or ETIMEDOUT after waiting_ms for the socket
    // when wait_when_busy, see call_again).
    bool moved(ssize_t n, short events, int waiting_ms, bool wait_when_busy) {
        if (n > 0) {
            info_.bytes_copied += n;
            report(false);
            return true;
        }
        if (n == 0) {
            fail(socket_error_stream_incomplete);
            return false;
        }
        return call_again(socket_, events, waiting_ms, wait_when_busy);
    }

    // The last progress report; the socket's events again.
    void finish() {
        report(true);
        kit_.suspend_events(socket_, false);
    }

private:
    void report(bool final) {
        if (!progress_) return;
        const std::int64_t now = steady_ms();
        if (!final && now - last_report_ms_ < kit_.progress_interval_ms_) return;
        last_report_ms_ = now;
        const std::int64_t elapsed = now - start_ms_;
        info_.seconds_elapsed = static_cast<std::int32_t>(elapsed / 1000);
        info_.seconds_left = 0;
        if (info_.stream_size > 0 && info_.bytes_copied > 0 && elapsed > 0) {
            const double rate =
                static_cast<double>(info_.bytes_copied) / static_cast<double>(elapsed);  // per ms
            const double left_ms = static_cast<double>(info_.stream_size - info_.bytes_copied) / rate;
            info_.seconds_left = static_cast<std::int32_t>(std::min(left_ms / 1000.0, 2.0e9));
        }
        progress_(info_);
    }

    SocketKit& kit_;
    int socket_;
    const StreamProgress& progress_;
    StreamInfo info_;
    std::int64_t start_ms_;
    std::int64_t last_report_ms_;
};

bool SocketKit::write_stream(int socket, int file_descriptor, std::int64_t& length,
                             const StreamProgress& progress) {
    const Lease lease(*this, socket);
    if (!lease) {
        length = 0;
        return false;
    }
    struct stat st {};
    const off_t start = ::lseek(file_descriptor, 0, SEEK_CUR);
    if (file_descriptor < 0 || ::fstat(file_descriptor, &st) != 0) {
        length = 0;
        fail(file_descriptor < 0 ? socket_error_invalid_argument : errno);
        return false;
    }
    std::int64_t total = length;
    if (total <= 0)
        total = S_ISREG(st.st_mode) && start >= 0 ? std::max<std::int64_t>(0, st.st_size - start) : 0;

    StreamRun run(*this, socket, total, progress);
    SigpipeGuard no_sigpipe;
    bool ok = true;
    bool use_sendfile = true;
    std::vector<char> buffer;
    while (ok && run.copied() < total) {
        const std::size_t want = run.wanted(1 << 20);
        ssize_t n;
        if (use_sendfile) {
            n = ::sendfile(socket, file_descriptor, nullptr, want);
            if (n < 0 && (errno == EINVAL || errno == ENOSYS) && run.copied() == 0) {
                use_sendfile = false;  // not a plain file: copy through a buffer
                buffer.resize(1 << 16);
                continue;
            }
        } else {
            n = ::read(file_descriptor, buffer.data(), std::min(want, buffer.size()));
            if (n > 0 && write(socket, buffer.data(), static_cast<std::size_t>(n)) < 0) {
                ok = false;
                break;
            }
        }
        // n == 0: the file ended before the announced length
        ok = run.moved(n, POLLOUT, lease.timeout_ms(), use_sendfile);
    }
    length = run.copied();
    run.finish();
    return ok;
}

bool SocketKit::store_stream(int socket, const std::string& path, std::int64_t expected_length,
                             std::int64_t& received, const StreamProgress& progress) {
    received = 0;
    const Lease lease(*this, socket);
    if (!lease) return false;
    // Without a length the call would take whatever the peer sends, up to a full disk.
    if (expected_length <= 0) {
        fail(EINVAL);
        return false;
    }
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        fail(errno);
        return false;
    }

    StreamRun run(*this, socket, expected_length, progress);
    int pipe_fds[2] = {-1, -1};
    bool use_splice = ::pipe2(pipe_fds, O_CLOEXEC) == 0;
    if (use_splice) ::fcntl(pipe_fds[1], F_SETPIPE_SZ, 1 << 20);  // best effort: fewer, larger moves
    std::vector<char> buffer;
    if (!use_splice) buffer.resize(1 << 16);

    bool ok = true;
    while (ok && run.copied() < expected_length) {
        const std::size_t want = run.wanted(1 << 20);
        ssize_t n;
        if (use_splice) {
            n = ::splice(socket, nullptr, pipe_fds[1], nullptr, want, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
            if (n < 0 && errno == EINVAL && run.copied() == 0) {
                use_splice = false;
                buffer.resize(1 << 16);
                continue;
            }
            if (n > 0) {
                ssize_t left = n;
                while (left > 0) {
                    const ssize_t m = ::splice(pipe_fds[0], nullptr, out, nullptr,
                                               static_cast<std::size_t>(left), SPLICE_F_MOVE);
                    if (m < 0 && errno == EINTR) continue;
                    if (m <= 0) {
                        fail(m < 0 ? errno : EIO);
                        ok = false;
                        break;
                    }
                    left -= m;
                }
                if (!ok) break;
            }
        } else {
            n = ::recv(socket, buffer.data(), std::min(want, buffer.size()), MSG_DONTWAIT);
            if (n > 0 && !write_all(out, buffer.data(), static_cast<std::size_t>(n))) {
                fail(errno);
                ok = false;
                break;
            }
        }
        // n == 0: the peer closed before the end
        ok = run.moved(n, POLLIN, lease.timeout_ms(), true);
    }
    if (pipe_fds[0] >= 0) ::close(pipe_fds[0]);
    if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
    if (ok && ::fdatasync(out) != 0 && errno != EINVAL) {
        fail(errno);
        ok = false;
    }
    if (::close(out) != 0 && ok) {
        fail(errno);
        ok = false;
    }
    if (!ok) ::unlink(path.c_str());
    received = run.copied();
    run.finish();
    return ok;
}

void SocketKit::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        connects_stopping_ = true;
        for (auto& [ticket, p] : connects_) {
            if (!p.started || p.done) continue;
            p.cancelled = true;
            const std::uint64_t one = 1;
            [[maybe_unused]] ssize_t n = ::write(p.cancel_fd, &one, sizeof one);
        }
    }
    connect_wanted_.notify_all();
    wake();
    if (event_thread_.joinable()) event_thread_.join();
    // A connect under way gives up at once; a name lookup under way is waited for.
    if (connect_thread_.joinable()) connect_thread_.join();
    {
        std::lock_guard lock(mutex_);
        for (auto& [ticket, p] : connects_) {
            if (p.socket >= 0) ::close(p.socket);
            ::close(p.cancel_fd);
        }
        connects_.clear();
        connect_queue_.clear();
        connects_stopping_ = false;
    }
    std::lock_guard lock(mutex_);
    if (wake_fd_ >= 0) ::close(wake_fd_);
    wake_fd_ = -1;
    // A socket a stream call still uses is shut down, which ends the call at once (closing it would
    // leave the call waiting for its time-out and its handle free for the next socket); the call's
    // release closes it.
    for (auto it = sockets_.begin(); it != sockets_.end();) {
        if (it->second.users > 0) {
            ::shutdown(it->first, SHUT_RDWR);
            it->second.closing = true;
            it->second.events = false;
            ++it;
        } else {
            ::close(it->first);
            it = sockets_.erase(it);
        }
    }
    stopping_ = false;
}

}  // namespace vorna
