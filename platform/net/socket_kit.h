// Sockets kit: TCP client connections on POSIX sockets for the studio link and its file transfers.
//
// What the studio link asks of its sockets library, under our own names:
//   connect to host:port with a time-out ............ SocketKit::connect
//   the same without waiting for it ................. SocketKit::connect_async, take_connected
//   readable/closed events to the main window ....... SocketKit::enable_events (WM_APP_SOCKET_EVENT)
//   bytes waiting, non-blocking read ................ SocketKit::is_readable, SocketKit::read
//   whether the peer has closed its side ............ SocketKit::peer_closed
//   whole-buffer write .............................. SocketKit::write
//   disconnect ...................................... SocketKit::disconnect
//   last error code and its text .................... SocketKit::last_error, SocketKit::error_text
//   time-out of the stream calls .................... SocketKit::set_timeout
//   stream a file to the socket with progress ....... SocketKit::write_stream
//   store the socket's bytes into a file ............ SocketKit::store_stream
//   release everything at program end ............... SocketKit::shutdown (also the destructor)
//
// Handles are the sockets' descriptors; they are always 3 or more, so no socket ever has the handle 0
// (which the reader takes to mean "every slot").
//
// Events: a socket registered with enable_events is watched by the kit's own event thread. When it
// becomes readable (or the peer closes it, or it fails) the thread posts WM_APP_SOCKET_EVENT with
// wParam = the socket and lParam = socket_event_readable or socket_event_closed, and then stops
// watching that socket until somebody reads it (read(), or is_readable() finding nothing waiting).
// One event is therefore outstanding per socket at most: a reader that takes only part of what waits
// gets a further event after its read, and a socket nobody reads never floods the message queue.
// The stream calls suspend the events of their socket while they run and restore them at the end.
//
// Threading contract: every member may be called on any thread. The kit's socket table is guarded by
// one mutex that is never held across a blocking system call. One socket is used by one thread at a
// time (the studio link's slot ownership rule: the user-interface thread, or the transfer thread that
// owns the slot); the kit does not serialise two threads reading the same socket. The event thread
// touches nothing but the table and post_message, and so does the connect thread; shutdown() waits for
// both (a connect gives up at once, a name lookup under way is waited for). last_error() is per
// calling thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/messages.h"

namespace vorna {

// lParam of WM_APP_SOCKET_EVENT.
inline constexpr std::intptr_t socket_event_readable = 1;   // bytes are waiting
inline constexpr std::intptr_t socket_event_closed = 2;     // the peer closed the connection or it failed
inline constexpr std::intptr_t socket_event_connected = 3;  // a connect_async has ended (wParam: its ticket)

// Error codes of the kit beyond the system's errno values (which the kit reports as they are).
inline constexpr int socket_error_host_not_found = 0x10001;
inline constexpr int socket_error_host_lookup_failed = 0x10002;
inline constexpr int socket_error_invalid_handle = 0x10003;
inline constexpr int socket_error_stream_incomplete = 0x10004;
inline constexpr int socket_error_invalid_argument = 0x10005;

// Where a running stream call stands; handed to the progress callback.
struct StreamInfo {
    std::int64_t stream_size = 0;   // bytes the call is to move (0 when unknown: receive until close)
    std::int64_t bytes_copied = 0;  // bytes moved so far
    std::int32_t seconds_elapsed = 0;
    std::int32_t seconds_left = 0;  // estimate from the rate so far; 0 when unknown
};

// Called on the thread of the stream call, from inside it.
using StreamProgress = std::function<void(const StreamInfo&)>;

class SocketKit {
public:
    SocketKit();
    ~SocketKit();  // shutdown()
    SocketKit(const SocketKit&) = delete;
    SocketKit& operator=(const SocketKit&) = delete;

    // Connects to host (name or address) and port within timeout_ms. Returns the socket (3 or more)
    // or -1; on failure last_error() says why (ETIMEDOUT when the time ran out, ECONNREFUSED,
    // socket_error_host_not_found, ...). Blocks the caller for at most about the time-out (a host
    // name lookup through the system resolver may add its own time).
    int connect(std::string_view host, int port, int timeout_ms = 15000);

    // Starts the same connect without waiting for it: the name lookup and the connect run on the kit's
    // connect thread, one connect after the other in the order they were asked for (the next one once
    // the outcome before it is taken), and the caller
    // goes on at once with a ticket (kFirstConnectTicket or above, so never a socket handle), or -1
    // (last_error()) when the arguments are wrong or no thread could start.
    // When the connect has ended, connected or not, the kit posts WM_APP_SOCKET_EVENT with wParam =
    // the ticket and lParam = socket_event_connected; take_connected then gives its outcome.
    std::intptr_t connect_async(std::string_view host, int port, int timeout_ms = 15000);
    // The outcome of a connect_async: the socket (3 or more, a socket of the kit from now on), -1 when
    // the connect failed (last_error() of the calling thread says why, as connect() would) or the
    // ticket is unknown, connect_pending while it still runs. The ticket is used up by an outcome.
    int take_connected(std::intptr_t ticket);
    // Gives up a connect_async that has no outcome taken yet: the caller hears nothing more of it, and
    // a socket it still makes is closed.
    void cancel_connect(std::intptr_t ticket);
    static constexpr std::intptr_t kFirstConnectTicket = std::intptr_t{1} << 30;
    static constexpr int connect_pending = -2;
    // The connect thread begins the next connect once the outcome before it is taken, or after this.
    static constexpr int kConnectHandOverMs = 2000;

    // Posts WM_APP_SOCKET_EVENT for the socket from now on (see the header comment).
    bool enable_events(int socket);

    // Bytes waiting on the socket, after waiting up to timeout_ms for some: n > 0 when readable (a
    // socket whose peer closed or that failed reports 1, so that the next read() tells which),
    // 0 when nothing is waiting, -1 for an unknown socket.
    int is_readable(int socket, int timeout_ms = 0);

    // Whether the peer has closed its side of the connection (or the connection failed), whatever
    // bytes still wait to be read; false for an unknown socket.
    bool peer_closed(int socket);

    // Non-blocking read of up to size bytes: the count read, 0 when the peer closed the connection,
    // -1 on error (also EWOULDBLOCK when nothing was waiting). Re-arms the socket's event.
    int read(int socket, void* buffer, int size);

    // Writes the whole buffer, waiting for room up to the socket's time-out. Returns size or -1.
    int write(int socket, const void* data, std::size_t size);
    int write(int socket, std::string_view bytes) { return write(socket, bytes.data(), bytes.size()); }

    // Closes the socket and forgets it. 0 on success, -1 for an unknown socket. While another thread
    // is inside write() or a stream call on it, the socket is shut down at once (that call fails) and
    // its descriptor is closed when the call returns, so the number is never reused under that call.
    int disconnect(int socket);

    // Time-out in seconds of write() and of the stream calls: they give up when no byte has moved
    // for that long. Default 20 s.
    bool set_timeout(int socket, int seconds);

    // Progress callbacks come at most this often (plus one at the end of the call). Default 200 ms.
    void set_progress_interval_ms(int ms) { progress_interval_ms_.store(ms); }

    // Sends length bytes of the open file from its current offset (length 0 or less: up to the end
    // of the file) without copying them through our memory. On return length holds the bytes sent.
    // True when all were sent. Blocks the calling thread; meant for the transfer threads.
    bool write_stream(int socket, int file_descriptor, std::int64_t& length,
                      const StreamProgress& progress = {});

    // Stores exactly expected_length bytes arriving on the socket into path (created or truncated);
    // later bytes stay in the socket. A length of 0 or less is refused (EINVAL) before anything is
    // read or created. received holds the bytes stored. True on success, with the file synced to
    // disk; on failure the partial file is removed (callers receive into a temporary name and rename
    // it on success). Blocks the calling thread; meant for the transfer threads.
    bool store_stream(int socket, const std::string& path, std::int64_t expected_length,
                      std::int64_t& received, const StreamProgress& progress = {});

    // Closes every socket still open and ends the event thread. The kit can be used again after it.
    void shutdown();

    // Code of the calling thread's last failed call (0 = none yet).
    static int last_error();
    // The text of an error code; "" when the kit knows no text for it.
    static std::string error_text(int code);

private:
    struct Entry {
        bool events = false;     // registered with enable_events
        bool armed = false;      // the event thread watches it
        bool suspended = false;  // a stream call runs on it
        bool closing = false;    // disconnected while in use: closed when the last user returns
        int users = 0;           // calls inside write() or a stream call
        int timeout_s = 20;
    };

    // A connect_async, waiting for the connect thread or on it. Guarded by the kit's mutex.
    struct PendingConnect {
        std::string host;
        int port = 0;
        int timeout_ms = 0;
        int cancel_fd = -1;      // an eventfd written by cancel_connect and shutdown
        bool started = false;    // the connect thread has taken it
        bool done = false;       // the outcome is there
        bool cancelled = false;  // given up while it ran: the connect thread closes what it makes
        int socket = -1;
        int error = 0;
    };

    class Lease;      // a call's hold on a socket's descriptor
    class StreamRun;  // a stream call while its bytes move

    void connect_loop();
    bool known(int socket, int* timeout_s = nullptr);
    bool acquire(int socket, int* timeout_s);
    void release(int socket);
    void rearm(int socket);
    void suspend_events(int socket, bool suspend);
    void ensure_event_thread();
    void event_loop();
    void wake();

    std::mutex mutex_;
    std::map<int, Entry> sockets_;
    std::map<std::intptr_t, PendingConnect> connects_;
    std::deque<std::intptr_t> connect_queue_;
    std::condition_variable connect_wanted_;
    std::thread connect_thread_;
    bool connects_stopping_ = false;
    std::intptr_t next_ticket_ = kFirstConnectTicket;
    std::thread event_thread_;
    bool stopping_ = false;
    int wake_fd_ = -1;
    std::atomic<int> progress_interval_ms_{200};
};

}  // namespace vorna
