// The audio pipe from a video player: the private FIFO and its reader.
#include "platform/video/audio_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/core/log.h"

namespace vorna::video {

namespace {

std::string thread_id_text() {
    std::ostringstream s;
    s << std::this_thread::get_id();
    return s.str();
}

}  // namespace

std::string audio_pipe_name(std::int32_t handle) {
    // Widened before the sign is dropped, since -2147483648 has no positive counterpart in 32
    // bits. Handles 12 and -12 share a name; the private folder keeps their pipes apart.
    const std::int64_t v = handle;
    return std::to_string(v < 0 ? -v : v);
}

AudioPipe::AudioPipe() = default;

AudioPipe::~AudioPipe() {
    // The order matters: cancel wakes the reader, join waits for it, and only then is the
    // descriptor it polls closed. remove_files also covers a pipe whose reader was never started.
    cancel();
    if (thread_.joinable()) thread_.join();
    remove_files();
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

bool AudioPipe::create(std::int32_t handle) {
    handle_ = handle;
    // The player writes into the FIFO: when the reader has gone first, its write must fail with EPIPE,
    // not end the program by SIGPIPE. Only the default action is replaced.
    struct sigaction now {};
    if (::sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, nullptr);
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorna-pipe-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, zero-terminated
    // buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // On this failure folder_ and path_ have not been set, so nothing needs removing. An eventfd
    // already opened is closed by the destructor.
    if (wake_fd_ < 0 || !::mkdtemp(buffer.data())) {
        write_debug_log(thread_id_text() + " - Error on CreateNamedPipe handle=" + std::to_string(handle) +
                        " - " + std::strerror(errno));
        return false;
    }
    folder_ = buffer.data();  // mkdtemp makes it 0700
    path_ = folder_ + "/" + audio_pipe_name(handle);
    if (::mkfifo(path_.c_str(), 0600) != 0) {
        write_debug_log(thread_id_text() + " - Error on CreateNamedPipe handle=" + std::to_string(handle) +
                        " - " + std::strerror(errno));
        // The folder already exists at this point and would otherwise stay until destruction.
        remove_files();
        return false;
    }
    return true;
}

void AudioPipe::start(AudioPipeProcs procs) {
    // Call this once, after create has succeeded: assigning to a thread that is still joinable
    // ends the program. The lambda holds this, which the join in the destructor keeps valid.
    thread_ = std::thread([this, procs = std::move(procs)]() mutable { run(std::move(procs)); });
}

void AudioPipe::cancel() {
    // The flag is set before the wake-up, so a reader woken by it finds the flag set. The counter
    // is not read back, so the descriptor stays readable and later polls return at once.
    cancelled_.store(true);
    if (wake_fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wake_fd_, &one, sizeof one);
    }
}

void AudioPipe::remove_files() {
    // With an error code, a missing file is no exception, so the reader and the destructor can
    // both call this. The FIFO goes first because remove deletes only an empty folder.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove(path_, ec);
    if (!folder_.empty()) std::filesystem::remove(folder_, ec);
}

void AudioPipe::run(AudioPipeProcs procs) {
    const std::string who = thread_id_text();
    write_debug_log(who + " - Run AudioPipeIn handle=" + std::to_string(handle_));
    int fd = -1;
    try {
        // Non-blocking open: a reader does not wait for a writer; poll tells when one writes.
        fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error(std::string("open: ") + std::strerror(errno));
        std::uint8_t buffer[kReadBytes];
        bool writer_seen = false;
        while (!cancelled_.load()) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
            const int r = ::poll(fds, 2, -1);
            if (r < 0) {
                if (errno == EINTR) continue;
                throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
            }
            // Cancelling is checked before the data, so bytes still waiting in the FIFO are
            // dropped.
            if (fds[1].revents != 0 || cancelled_.load()) break;
            if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                throw std::runtime_error(std::string("read: ") + std::strerror(errno));
            }
            if (got == 0) {
                // The writer closed its end (or died): the player stopped writing.
                if (writer_seen || (fds[0].revents & POLLHUP)) break;
                // Until a first writer opens the FIFO, a read can give 0 without a hang-up; that
                // is not the end of the stream.
                continue;
            }
            writer_seen = true;
            bytes_.fetch_add(static_cast<std::uint64_t>(got));
            PushResult pushed = procs.push(buffer, static_cast<std::size_t>(got));
            // The whole block is offered again, so a push that answers full must not have taken
            // part of it. The FIFO is not read meanwhile, which slows the player down.
            while (pushed == PushResult::full && !cancelled_.load()) {
                full_waits_.fetch_add(1);
                // Waiting on the wake descriptor for 5 ms, not sleeping, lets cancel cut the pause
                // short.
                pollfd wake{wake_fd_, POLLIN, 0};
                ::poll(&wake, 1, 5);
                pushed = procs.push(buffer, static_cast<std::size_t>(got));
            }
            if (pushed == PushResult::gone) break;
        }
    } catch (const std::exception& e) {
        write_debug_log(who + " - Error on AudioPipeIn handle=" + std::to_string(handle_) + " - " + e.what());
    }
    if (fd >= 0) ::close(fd);
    remove_files();
    try {
        // Runs on the reader thread after an error or a cancel as well. It must not destroy this
        // object, whose destructor would then join its own thread.
        if (procs.ended) procs.ended();
    } catch (...) {
        write_debug_log(who + " - Error on AudioPipeIn handle=" + std::to_string(handle_) + " - ended");
    }
    // Set after ended has returned, so whoever sees it knows that the callback is over.
    finished_.store(true);
    write_debug_log(who + " - Exit AudioPipeIn handle=" + std::to_string(handle_));
}

}  // namespace vorna::video
