// The sockets kit against loopback listeners: connect, time-outs, events, reads, writes, file streams.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/hub/recording_sink.h"
#include "platform/net/socket_kit.h"
#include "support/silent_listener.h"
#include "support/test_support.h"

using namespace vorna;
using namespace std::chrono_literals;

namespace {

// A plain listening socket on 127.0.0.1 standing in for the studio.
class Listener {
public:
    // Once this returns, a client can connect before anybody calls accept_one(), because the
    // system completes the connection and keeps it in the listen queue.
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zero initialisation leaves the port at 0, so bind() picks a free one. getsockname()
        // below finds out which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(fd_, 16), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    // Closing also leaves a port on which nothing listens, which the tests of refused connects use
    // by letting a Listener go out of scope.
    ~Listener() { ::close(fd_); }
    int port() const { return port_; }
    // Waits up to 5 s and returns -1 when nobody connects. The caller owns the descriptor and has
    // to close it.
    int accept_one() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return -1;
        return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Loops because send() may take only part of the bytes. MSG_NOSIGNAL turns a peer that has left
// into an error return, where a signal would end the process.
void send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Returns fewer bytes than asked for when the peer closes or the read fails, so the caller's
// comparison fails on the short text.
std::string recv_exactly(int fd, std::size_t count) {
    std::string out(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::recv(fd, out.data() + got, count - got, 0);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

// Returns only when the other side closes or the read fails. A test that runs it in a thread has
// to disconnect the sending socket before it joins.
std::string recv_until_close(int fd) {
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

// The generator's sequence is fixed by the standard, so the same seed gives the same bytes in each
// run and a failed comparison can be repeated.
std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// Counts the events recorded so far, those already returned by wait_for() included: the first test
// expects 1 after it has waited for that very event.
std::size_t socket_events(const RecordingSink& sink) {
    std::size_t n = 0;
    for (const auto& m : sink.messages()) n += m.number == WM_APP_SOCKET_EVENT;
    return n;
}

// Makes a single read of at most 256 bytes. A close and an error both give an empty text, so tests
// that must tell 0 from -1 call kit.read() directly.
std::string read_text(SocketKit& kit, int s) {
    char buf[256];
    const int n = kit.read(s, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

TEST(SocketKit, ConnectWriteReadAndOneEventPerRead) {
    Listener listener;
    RecordingSink sink;  // outlives the kit's event thread
    SocketKit kit;
    sink.install();

    const int s = kit.connect("localhost", listener.port(), 2000);
    ASSERT_GE(s, 3);
    const int peer = listener.accept_one();
    ASSERT_GE(peer, 0);

    // The explicit length of 11 keeps the zero byte. A view made from the literal alone would end
    // after "hello".
    EXPECT_EQ(kit.write(s, std::string_view("hello\0world", 11)), 11);
    EXPECT_EQ(recv_exactly(peer, 11), std::string("hello\0world", 11));

    ASSERT_TRUE(kit.enable_events(s));
    // Zero means a known socket with nothing to read; a handle the kit does not know gives -1.
    EXPECT_EQ(kit.is_readable(s), 0);
    send_all(peer, "abc");
    auto event = sink.wait_for(WM_APP_SOCKET_EVENT);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->wparam, s);
    EXPECT_EQ(event->lparam, socket_event_readable);

    // More bytes while the first event is unread: no second event.
    send_all(peer, "def");
    // Gives an unwanted second event time to arrive; a count taken at once could miss it.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(socket_events(sink), 1u);
    // The result is the number of bytes waiting, here the 3 of "abc" and the 3 of "def" together.
    // The wait covers the time until the later ones are in.
    EXPECT_EQ(kit.is_readable(s, 1000), 6);
    EXPECT_EQ(read_text(kit, s), "abcdef");

    // Reading re-arms it.
    send_all(peer, "g");
    event = sink.wait_for(WM_APP_SOCKET_EVENT);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->lparam, socket_event_readable);
    EXPECT_EQ(read_text(kit, s), "g");
    EXPECT_EQ(kit.is_readable(s), 0);

    // The peer closes: a close event, then read() returns 0.
    ::close(peer);
    event = sink.wait_for(WM_APP_SOCKET_EVENT);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->lparam, socket_event_closed);
    // After a close the result is at least 1 although no byte is left, so a caller that asks here
    // first goes on to read() and learns of the close from its 0.
    EXPECT_GE(kit.is_readable(s), 1);
    char c;
    EXPECT_EQ(kit.read(s, &c, 1), 0);

    // The first call forgets the handle, so the second disconnect and the read after it both fail
    // with -1.
    EXPECT_EQ(kit.disconnect(s), 0);
    EXPECT_EQ(kit.disconnect(s), -1);
    EXPECT_EQ(SocketKit::last_error(), socket_error_invalid_handle);
    EXPECT_EQ(kit.read(s, &c, 1), -1);
}

TEST(SocketKit, ConnectFailuresAndErrorTexts) {
    int closed_port;
    {
        // Bound and closed again within this block, which yields a port number nobody listens on
        // any more.
        Listener gone;
        closed_port = gone.port();
    }
    SocketKit kit;
    // The first case reaches the system and reports its error. The other three fail on their
    // arguments: an empty host, port 0, and port 70000, which is above the highest port, 65535.
    struct Case {
        const char* host;
        int port;
        int error;
    } cases[] = {
        {"127.0.0.1", closed_port, ECONNREFUSED},
        {"", 3000, socket_error_invalid_argument},
        {"127.0.0.1", 0, socket_error_invalid_argument},
        {"127.0.0.1", 70000, socket_error_invalid_argument},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kit.connect(c.host, c.port, 2000), -1) << c.host << ":" << c.port;
        EXPECT_EQ(SocketKit::last_error(), c.error) << c.host << ":" << c.port;
    }
    EXPECT_EQ(SocketKit::error_text(ECONNREFUSED), "Connection refused");
    EXPECT_EQ(SocketKit::error_text(ETIMEDOUT), "Connection timed out");
    EXPECT_EQ(SocketKit::error_text(socket_error_host_not_found), "Host not found");
    // A code without a text and the code 0 both give an empty string.
    EXPECT_EQ(SocketKit::error_text(0x7FFF0000), "");
    EXPECT_EQ(SocketKit::error_text(0), "");
}

// A listener whose accept queue is full drops further connection attempts unanswered.
TEST(SocketKit, ConnectGivesUpAfterItsTimeOut) {
    test::SilentListener listener;
    // The time-out is tested only if the listener really stays silent; a connect that got an
    // answer would prove nothing.
    ASSERT_TRUE(listener.silent());
    SocketKit kit;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kit.connect("127.0.0.1", listener.port(), 300), -1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(SocketKit::last_error(), ETIMEDOUT);
    // The lower bound allows 10 ms less than the 300 ms asked for, and the upper one leaves ample
    // room for a busy machine.
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 5s);
}

// The connect without waiting: the caller has a ticket at once and hears of the outcome as a socket
// event; a refused connect and a connect to a peer that never answers (a listener with a full queue)
// end the same way later, and a given-up connect is heard of no more.
TEST(SocketKit, ConnectAsyncReportsItsOutcomeAsASocketEvent) {
    Listener listener;
    RecordingSink sink;
    SocketKit kit;
    sink.install();

    const std::intptr_t ticket = kit.connect_async("localhost", listener.port(), 2000);
    ASSERT_GE(ticket, SocketKit::kFirstConnectTicket);
    auto event = sink.wait_for(WM_APP_SOCKET_EVENT);
    ASSERT_TRUE(event);
    // For a connect the wparam holds the ticket, while readable and closed events carry the socket
    // handle there. The lparam tells which of them it is.
    EXPECT_EQ(event->wparam, ticket);
    EXPECT_EQ(event->lparam, socket_event_connected);
    // Exchanges the ticket for the socket handle, which the reads and writes need from here on.
    const int s = kit.take_connected(ticket);
    ASSERT_GE(s, 3);
    EXPECT_EQ(kit.take_connected(ticket), -1) << "an outcome is taken once";
    const int peer = listener.accept_one();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(kit.write(s, "hello"), 5);
    EXPECT_EQ(recv_exactly(peer, 5), "hello");
    ::close(peer);

    int closed_port;
    {
        Listener gone;
        closed_port = gone.port();
    }
    const std::intptr_t refused = kit.connect_async("127.0.0.1", closed_port, 2000);
    event = sink.wait_for(WM_APP_SOCKET_EVENT);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->wparam, refused);
    // A refused connect still got its ticket and its event. The failure shows only here, as -1
    // with the reason in last_error().
    EXPECT_EQ(kit.take_connected(refused), -1);
    EXPECT_EQ(SocketKit::last_error(), ECONNREFUSED) << "the error reaches the thread that takes it";
    // Bad arguments are refused at once, without a ticket. No event follows either, or the next
    // wait below would meet a wparam other than its own ticket.
    EXPECT_EQ(kit.connect_async("", 80), -1);
    EXPECT_EQ(SocketKit::last_error(), socket_error_invalid_argument);

    // A peer that never answers: pending until the time-out, or given up before it.
    test::SilentListener full;
    ASSERT_TRUE(full.silent());
    const std::intptr_t silent = kit.connect_async("127.0.0.1", full.port(), 400);
    ASSERT_GE(silent, 0);
    // Asking too early does not use up the ticket: the outcome can still be taken after the event.
    EXPECT_EQ(kit.take_connected(silent), SocketKit::connect_pending);
    event = sink.wait_for(WM_APP_SOCKET_EVENT);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->wparam, silent);
    EXPECT_EQ(kit.take_connected(silent), -1);
    EXPECT_EQ(SocketKit::last_error(), ETIMEDOUT);

    // The time-out of 10 s is longer than the 5 s allowed for the shutdown, so a shutdown that
    // waited for this connect to run out would fail the check.
    const std::intptr_t abandoned = kit.connect_async("127.0.0.1", full.port(), 10000);
    kit.cancel_connect(abandoned);
    EXPECT_EQ(kit.take_connected(abandoned), -1);
    const auto start = std::chrono::steady_clock::now();
    kit.shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "a given-up connect does not hold the end";
    EXPECT_FALSE(sink.wait_for(WM_APP_SOCKET_EVENT, 100ms)) << "nothing more of the given-up connect";
}

// The reader takes the handle 0 to mean "every slot": a socket never gets it, even with stdin closed.
TEST(SocketKit, HandlesAreNeverTheStandardDescriptors) {
    Listener listener;
    SocketKit kit;
    // Keeps standard input open under another number, so that it can be put back before the check.
    const int saved = ::dup(0);
    ::close(0);
    // The system gives a new descriptor the lowest free number, which is 0 at this moment, so the
    // kit itself has to see to it that the socket ends up at 3 or above.
    const int s = kit.connect("127.0.0.1", listener.port(), 2000);
    ::dup2(saved, 0);
    ::close(saved);
    EXPECT_GE(s, 3);
}

TEST(SocketKit, WriteStreamSendsTheFileWithProgress) {
    test::TempFolder folder;
    // The 17 bytes beyond 3 MB make the size an odd one, so the last piece of a copy in even
    // blocks is a short one.
    const std::string content = random_bytes(3 * 1024 * 1024 + 17, 1);
    const std::string path = folder.file("song.mp3");
    test::write_text(path, content);

    struct Case {
        const char* name;
        off_t offset;
        std::int64_t length;  // asked for; 0 = to the end
        std::string expected;
    } cases[] = {
        {"whole file", 0, 0, content},
        {"a part from an offset", 500, 1000, content.substr(500, 1000)},
    };
    for (const auto& c : cases) {
        Listener listener;
        SocketKit kit;
        kit.set_progress_interval_ms(0);
        const int s = kit.connect("127.0.0.1", listener.port(), 2000);
        ASSERT_GE(s, 0);
        const int peer = listener.accept_one();
        std::string received;
        // Reads while write_stream() runs. The content may be larger than the socket buffers, and
        // without a reader the write would then stall.
        std::thread reader([&] { received = recv_until_close(peer); });

        // The stream starts at the descriptor's current position, which the seek sets: offset 500
        // with length 1000 sends bytes 500 to 1499.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ::lseek(fd, c.offset, SEEK_SET);
        std::vector<StreamInfo> progress;
        // Goes in as the length asked for and comes back as the bytes sent. For the whole file, 0
        // goes in and 3145745 comes back.
        std::int64_t length = c.length;
        EXPECT_TRUE(kit.write_stream(s, fd, length, [&](const StreamInfo& i) { progress.push_back(i); }))
            << c.name;
        ::close(fd);
        // Ends the reader's loop, which runs until the connection closes. A join before this would
        // not return.
        kit.disconnect(s);
        reader.join();
        ::close(peer);

        EXPECT_EQ(length, static_cast<std::int64_t>(c.expected.size())) << c.name;
        EXPECT_TRUE(received == c.expected) << c.name << ": " << received.size() << " bytes arrived";
        // Stops the test here when there was no report, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(progress.empty()) << c.name;
        EXPECT_EQ(progress.back().bytes_copied, length) << c.name;
        // The reported size is the real one even when 0 was asked for, so the last report shows
        // the stream as complete.
        EXPECT_EQ(progress.back().stream_size, length) << c.name;
        for (std::size_t i = 1; i < progress.size(); ++i)
            EXPECT_GE(progress[i].bytes_copied, progress[i - 1].bytes_copied);
    }
}

TEST(SocketKit, WriteStreamFromAPipeOrPastTheEndOfTheFileOrToAnUnknownSocket) {
    test::TempFolder folder;
    const std::string content = random_bytes(3000, 4);
    const std::string path = folder.file("short.mp3");
    test::write_text(path, content);
    struct Case {
        const char* name;
        bool from_pipe;
        bool unknown_socket;
        std::int64_t length;  // asked for
        bool done;
        // Bytes that reach the peer, also when the call fails: of 5000 asked for from a file of
        // 3000, the call returns false and leaves 3000 in the length.
        std::int64_t sent;
        int error;  // when not done
    } cases[] = {
        {"through a buffer from a pipe", true, false, 3000, true, 3000, 0},
        {"a file shorter than the length", false, false, 5000, false, 3000, socket_error_stream_incomplete},
        {"an unknown socket", false, true, 3000, false, 0, socket_error_invalid_handle},
    };
    for (const auto& c : cases) {
        Listener listener;
        SocketKit kit;
        const int s = kit.connect("127.0.0.1", listener.port(), 2000);
        ASSERT_GE(s, 0);
        const int peer = listener.accept_one();
        std::string received;
        std::thread reader([&] { received = recv_until_close(peer); });
        int fd = -1;
        if (c.from_pipe) {
            int fds[2];
            ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
            // The 3000 bytes fit into the pipe's buffer, so this write returns although nobody
            // reads yet. Closing the write end afterwards gives the stream its end of file.
            ASSERT_EQ(::write(fds[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
            ::close(fds[1]);
            fd = fds[0];
        } else {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        }
        std::int64_t length = c.length;
        // Adding 100 makes a handle that this kit has not given out. The real connection stays
        // open, and the reader shows that nothing arrived on it.
        EXPECT_EQ(kit.write_stream(c.unknown_socket ? s + 100 : s, fd, length), c.done) << c.name;
        if (!c.done) {
            EXPECT_EQ(SocketKit::last_error(), c.error) << c.name;
        }
        ::close(fd);
        kit.disconnect(s);
        reader.join();
        ::close(peer);
        EXPECT_EQ(length, c.sent) << c.name;
        EXPECT_TRUE(received == content.substr(0, static_cast<std::size_t>(c.sent)))
            << c.name << ": " << received.size() << " bytes arrived";
    }

    SocketKit kit;
    // Starts at -1, so the check for 0 shows that the call sets the count even when it refuses the
    // handle.
    std::int64_t received = -1;
    EXPECT_FALSE(kit.store_stream(1000, folder.file("in.part"), 10, received));
    EXPECT_EQ(SocketKit::last_error(), socket_error_invalid_handle);
    EXPECT_EQ(received, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("in.part")));
}

TEST(SocketKit, WriteStreamToAPeerThatLeftFailsWithoutEndingTheProcess) {
    test::TempFolder folder;
    const std::string path = folder.file("big.bin");
    test::write_text(path, random_bytes(8 * 1024 * 1024, 2));
    Listener listener;
    SocketKit kit;
    const int s = kit.connect("127.0.0.1", listener.port(), 2000);
    const int peer = listener.accept_one();
    // Lingering switched on with a time of zero makes close() send a reset where an orderly end
    // would otherwise follow.
    const linger reset{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(peer);  // connection reset
    // A write takes the reset; from then on the system answers writes with a broken-pipe signal.
    for (int i = 0; i < 100 && kit.write(s, "x") > 0; ++i) std::this_thread::sleep_for(5ms);
    // The loop above stops at its first failed write, which reports the reset and thereby uses up
    // the socket's pending error.
    EXPECT_EQ(SocketKit::last_error(), ECONNRESET);

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::int64_t length = 0;
    // With the reset already reported, this call meets a broken pipe, hence the other error code
    // below. Getting past it also shows that the signal did not end the process.
    EXPECT_FALSE(kit.write_stream(s, fd, length));
    ::close(fd);
    EXPECT_EQ(SocketKit::last_error(), EPIPE);
    EXPECT_EQ(length, 0);
}

TEST(SocketKit, StoreStreamIntoAFile) {
    const std::string content = random_bytes(2 * 1024 * 1024 + 5, 3);
    // The first case sends four bytes more than announced and the second only 1000 of 5000, so the
    // call has to stop at the length in one and notice the early end in the other.
    struct Case {
        const char* name;
        std::string sent;
        bool peer_closes;
        std::int64_t expected_length;
        bool ok;
        std::string stored;
        int error;
    } cases[] = {
        {"exactly the announced length", content + "NEXT", false, static_cast<std::int64_t>(content.size()),
         true, content, 0},
        {"peer closes early", content.substr(0, 1000), true, 5000, false, "", socket_error_stream_incomplete},
    };
    for (const auto& c : cases) {
        test::TempFolder folder;
        const std::string path = folder.file("VornaPackage.zip.tmp");
        Listener listener;
        RecordingSink sink;  // outlives the kit's event thread
        SocketKit kit;
        sink.install();
        const int s = kit.connect("127.0.0.1", listener.port(), 2000);
        const int peer = listener.accept_one();
        kit.enable_events(s);
        // Sends from its own thread, because 2 MB may not fit into the socket buffers before
        // store_stream() begins to read.
        std::thread writer([&] {
            send_all(peer, c.sent);
            // Closes only the sending direction: the kit sees a plain end of the data, and the
            // descriptor stays valid until the close at the end of the loop.
            if (c.peer_closes) ::shutdown(peer, SHUT_WR);
        });
        std::int64_t received = -1;
        StreamInfo last_progress;
        const bool ok = kit.store_stream(s, path, c.expected_length, received,
                                         [&](const StreamInfo& i) { last_progress = i; });
        writer.join();
        EXPECT_EQ(ok, c.ok) << c.name;
        // The last report agrees with the returned count on failure too: 1000 copied of a stream
        // size of 5000.
        EXPECT_EQ(last_progress.bytes_copied, received) << c.name;
        EXPECT_EQ(last_progress.stream_size, c.expected_length) << c.name;
        if (c.ok) {
            EXPECT_EQ(received, static_cast<std::int64_t>(c.stored.size())) << c.name;
            EXPECT_TRUE(test::read_text(path) == c.stored) << c.name;
        } else {
            EXPECT_EQ(SocketKit::last_error(), c.error) << c.name;
            // The count still tells how much arrived, although the file itself has been removed.
            EXPECT_EQ(received, static_cast<std::int64_t>(c.sent.size())) << c.name;
            EXPECT_FALSE(std::filesystem::exists(path)) << c.name << ": a partial file stays behind";
        }
        if (std::string_view(c.name) == "exactly the announced length") {
            // What followed the stream stays in the socket, and the events come back after the call.
            ASSERT_TRUE(sink.wait_for(WM_APP_SOCKET_EVENT));
            EXPECT_EQ(read_text(kit, s), "NEXT");
        }
        ::close(peer);
    }
    // Without a length nothing is taken: no file, and the bytes stay in the socket.
    for (const std::int64_t length : {std::int64_t{0}, std::int64_t{-1}}) {
        test::TempFolder folder;
        Listener listener;
        SocketKit kit;
        const int s = kit.connect("127.0.0.1", listener.port(), 2000);
        const int peer = listener.accept_one();
        send_all(peer, "BYTES");
        std::int64_t received = -1;
        EXPECT_FALSE(kit.store_stream(s, folder.file("in.bin"), length, received)) << length;
        EXPECT_EQ(SocketKit::last_error(), EINVAL) << length;
        EXPECT_EQ(received, 0) << length;
        EXPECT_FALSE(std::filesystem::exists(folder.file("in.bin"))) << length;
        // Waits because a finished send does not mean that the bytes can already be read at the
        // other end.
        EXPECT_GT(kit.is_readable(s, 2000), 0);
        EXPECT_EQ(read_text(kit, s), "BYTES") << length;
        ::close(peer);
    }
}

// A disk that fills during a download: the process may write no more than 64 KB into any file for
// the length of the call, as on a full disk. The call fails with the system's error and leaves no
// part of the file behind.
TEST(SocketKit, StoreStreamOnAFullDiskFailsAndLeavesNoFile) {
    test::TempFolder folder;
    const std::string path = folder.file("song.mp3.tmp");
    // Sixteen times the 64 KB limit, so the limit is met in the middle of the transfer.
    const std::string content = random_bytes(1024 * 1024, 5);
    Listener listener;
    SocketKit kit;
    const int s = kit.connect("127.0.0.1", listener.port(), 2000);
    const int peer = listener.accept_one();
    // Has its own loop because a failed send is expected here once the reader gives up; send_all()
    // would count it as a test failure.
    std::thread writer([&] {
        for (std::string_view rest = content; !rest.empty();) {
            const ssize_t n = ::send(peer, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (n <= 0) return;  // the reader gave up
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    });
    struct sigaction ignore {
    }, previous_action{};
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with EFBIG.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous_action);
    rlimit previous_limit{};
    ::getrlimit(RLIMIT_FSIZE, &previous_limit);
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft limit again afterwards.
    rlimit small = previous_limit;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::int64_t received = -1;
    const bool ok = kit.store_stream(s, path, static_cast<std::int64_t>(content.size()), received,
                                     [](const StreamInfo&) {});
    // Kept before the cleanup, so that nothing done there can change the value checked.
    const int error = SocketKit::last_error();
    ::setrlimit(RLIMIT_FSIZE, &previous_limit);
    ::sigaction(SIGXFSZ, &previous_action, nullptr);
    ::shutdown(s, SHUT_RDWR);  // the writer may wait for room the reader no longer makes
    writer.join();
    ::close(peer);
    // The checks wait until the limit and the signal action are restored, since both apply to the
    // whole process, including any file the test run writes its results to.
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, EFBIG);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a partial file stays behind";
}

TEST(SocketKit, StoreStreamGivesUpWhenNothingMovesForItsTimeOut) {
    test::TempFolder folder;
    Listener listener;
    SocketKit kit;
    const int s = kit.connect("127.0.0.1", listener.port(), 2000);
    const int peer = listener.accept_one();
    // The time-out is in seconds and runs while nothing moves: ten of the hundred bytes arrive,
    // then about a second passes before the call gives up.
    ASSERT_TRUE(kit.set_timeout(s, 1));
    send_all(peer, "0123456789");
    std::int64_t received = 0;
    EXPECT_FALSE(kit.store_stream(s, folder.file("x.tmp"), 100, received));
    EXPECT_EQ(SocketKit::last_error(), ETIMEDOUT);
    // The bytes that did arrive are counted although the call failed.
    EXPECT_EQ(received, 10);
    ::close(peer);
}

// A connection of the kit whose peer sent 7 of the 1000 bytes a stream call waits for, then stalls.
struct StalledStream {
    // The order of the members matters: connect() needs the listener and the kit, and accept_one()
    // needs the connection made just before it. Destruction runs the other way round, after the
    // destructor has closed the peer.
    Listener listener;
    SocketKit kit;
    vorna::test::TempFolder folder;
    int socket = kit.connect("127.0.0.1", listener.port(), 2000);
    int peer = listener.accept_one();
    StalledStream() {
        if (peer >= 0) send_all(peer, "partial");
    }
    ~StalledStream() {
        // A test may have closed the peer itself and left -1 here; the check keeps the descriptor
        // from being closed twice.
        if (peer >= 0) ::close(peer);
    }
};

TEST(SocketKit, DisconnectDuringAStreamCallEndsItAndKeepsTheHandleUntilItReturns) {
    StalledStream stalled;
    SocketKit& kit = stalled.kit;
    vorna::test::TempFolder& folder = stalled.folder;
    Listener& listener = stalled.listener;
    const int socket = stalled.socket;
    ASSERT_GE(socket, 0);
    ASSERT_GE(stalled.peer, 0);

    std::int64_t received = -1;
    // Starts as true, so the check below passes only if the call really returned false.
    bool ok = true;
    // The call's last progress report waits until the test has connected again, so the call still holds
    // the handle then, however the threads are scheduled.
    std::atomic<bool> disconnecting{false};
    std::atomic<bool> connected_again{false};
    std::thread transfer([&] {
        ok = kit.store_stream(socket, folder.file("in.bin"), 1000, received, [&](const StreamInfo&) {
            // Reports made before the disconnect pass at once, because the first flag is still
            // false. Later ones wait at most about 5 s, so a test that goes wrong cannot hang
            // here.
            for (int i = 0; i < 5000 && disconnecting && !connected_again; ++i)
                std::this_thread::sleep_for(1ms);
        });
    });
    // The call holds the handle once it has opened its file.
    for (int i = 0; i < 500 && !std::filesystem::exists(folder.file("in.bin")); ++i)
        std::this_thread::sleep_for(10ms);
    const auto closed_at = std::chrono::steady_clock::now();
    disconnecting = true;
    // Must return while the stream call is still running. If it waited for that call, the held
    // report would use up its 5 s and the 2 s limit below would fail.
    EXPECT_EQ(kit.disconnect(socket), 0);
    // A new connection made meanwhile never gets the handle the stream call still uses.
    const int other = kit.connect("127.0.0.1", listener.port(), 2000);
    // Releases the held report and must come before the join, which would otherwise sit out the
    // full wait.
    connected_again = true;
    EXPECT_NE(other, socket);
    transfer.join();
    EXPECT_FALSE(ok);
    EXPECT_LT(std::chrono::steady_clock::now() - closed_at, 2s);  // not the stream's 20 s time-out
    EXPECT_FALSE(std::filesystem::exists(folder.file("in.bin")));
    EXPECT_EQ(kit.is_readable(socket), -1);  // forgotten once the call returned
}

TEST(SocketKit, ShutdownDuringAStreamCallEndsItAtOnce) {
    StalledStream stalled;
    SocketKit& kit = stalled.kit;
    vorna::test::TempFolder& folder = stalled.folder;
    const int socket = stalled.socket;
    ASSERT_GE(socket, 0);
    ASSERT_GE(stalled.peer, 0);
    // Far longer than all the waits below together, so a return in time cannot come from the
    // time-out.
    ASSERT_TRUE(kit.set_timeout(socket, 999));
    std::int64_t received = -1;
    // Atomic because this thread polls the second flag while the transfer thread is still running.
    std::atomic<bool> ok{true}, returned{false};
    std::thread transfer([&] {
        ok = kit.store_stream(socket, folder.file("in.bin"), 1000, received);
        // Set after the result, so whoever sees it as true also sees the final value of ok.
        returned = true;
    });
    // The file's existence tells that the call is under way; a shutdown before that would show
    // nothing about a running call.
    for (int i = 0; i < 500 && !std::filesystem::exists(folder.file("in.bin")); ++i)
        std::this_thread::sleep_for(10ms);
    kit.shutdown();
    // The call returns when the kit shuts down, not after its 999 s time-out (nor when the peer leaves).
    for (int i = 0; i < 20000 && !returned; ++i) std::this_thread::sleep_for(1ms);
    // This check does not leave the test when it fails: the thread still has to be released and
    // joined below, since destroying a running std::thread ends the process.
    EXPECT_TRUE(returned.load());
    ::close(std::exchange(stalled.peer, -1));  // ends a call the shutdown left waiting
    transfer.join();
    EXPECT_FALSE(ok.load());
    EXPECT_FALSE(std::filesystem::exists(folder.file("in.bin")));
    EXPECT_EQ(kit.is_readable(socket), -1);  // forgotten once the call returned
}
