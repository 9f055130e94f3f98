// The program's plain-text logs.
#include "platform/core/log.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/fd_io.h"
#include "platform/core/ole_date.h"

namespace vorna {

namespace {

// The open file of each kind of log, by the kind's file-name prefix. Only a handful of kinds exist, so
// a short list serves.
//
// A file removed or renamed while open is closed before the next line, which makes a new one at the
// name. The system tells of that through a watch on each open file (inotify), read without waiting
// before each line: asking the file itself every line would make the system stamp the file's change
// time anew on every write, which costs more than the write.
// Lines of one kind of log for one file, held together.
struct HeldLines {
    std::string kind;
    std::string path;
    std::string bytes;
};

class LogFiles {
public:
    // A text holding line breaks is written as it stands: only its first line carries the time.
    void append(std::string_view kind, const std::string& path, std::string_view lines) {
        std::lock_guard lock(mutex_);
        take_notices();
        write_to(kind, path, lines);
    }
    // The held lines of a batch, each file's with one write.
    void append(const std::vector<HeldLines>& held) {
        std::lock_guard lock(mutex_);
        take_notices();
        for (const HeldLines& h : held) write_to(h.kind, h.path, h.bytes);
    }

    void close_all() {
        std::lock_guard lock(mutex_);
        for (OpenLog& log : open_) close_one(log);
    }

private:
    void write_to(std::string_view kind, const std::string& path, std::string_view lines) {
        OpenLog& log = entry(kind);
        if (log.fd >= 0 && (log.path != path || log.gone || (watch_fd_ < 0 && removed(log.fd))))
            close_one(log);
        if (log.fd < 0) {
            log.fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (log.fd < 0) return;  // the lines are lost, as the writers promise
            log.path = path;
            watch(log);
        }
        write_all(log.fd, lines.data(), lines.size());  // a log line that cannot be written is dropped
    }

    struct OpenLog {
        std::string kind;
        std::string path;
        int fd = -1;
        int watch = -1;     // the inotify watch on the open file, -1 when none
        bool gone = false;  // removed or renamed since it was opened
    };

    // Watches the open file for a removal (its link count changes) or a rename; without the watches
    // (none to be had) every line asks the file.
    void watch(OpenLog& log) {
        log.gone = false;
        log.watch = -1;
        if (watch_fd_ == -2) watch_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch_fd_ < 0) return;
        log.watch =
            ::inotify_add_watch(watch_fd_, log.path.c_str(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
        if (log.watch < 0) {
            ::close(watch_fd_);  // a file that cannot be watched: every line asks the files
            watch_fd_ = -1;
        }
    }
    // Marks the files the watches report removed or renamed.
    void take_notices() {
        if (watch_fd_ < 0) return;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(watch_fd_, buffer, sizeof buffer);
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                for (OpenLog& log : open_) {
                    if (log.fd < 0 || log.watch != e->wd) continue;
                    if ((e->mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) ||
                        ((e->mask & IN_ATTRIB) && removed(log.fd)))
                        log.gone = true;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

    OpenLog& entry(std::string_view kind) {
        for (OpenLog& log : open_)
            if (log.kind == kind) return log;
        open_.push_back(OpenLog{std::string(kind), {}, -1});
        return open_.back();
    }
    // Whether the open file has no name left (removed, or its folder was).
    static bool removed(int fd) {
        struct stat st {};
        return ::fstat(fd, &st) != 0 || st.st_nlink == 0;
    }
    void close_one(OpenLog& log) {
        if (log.watch >= 0 && watch_fd_ >= 0) ::inotify_rm_watch(watch_fd_, log.watch);
        log.watch = -1;
        if (log.fd >= 0) ::close(log.fd);
        log.fd = -1;
        log.gone = false;
        log.path.clear();
    }

    std::mutex mutex_;
    int watch_fd_ = -2;         // the inotify descriptor; -2 before the first file, -1 when there is none
    std::deque<OpenLog> open_;  // entries keep their place when another kind is added
};

// Made on the first line and never destroyed, so that a line written while the process ends still
// finds it; close_log_files closes the files.
LogFiles& log_files() {
    static LogFiles* files = new LogFiles;
    return *files;
}

constexpr std::size_t kBatchBytes = 256 * 1024;

// The Socket log's writer. The studio link writes a line for every frame it receives, on the thread
// that reads the socket; that thread hands its lines to this queue and goes on, and a thread of the
// queue's own writes them: what the queue holds, each file's lines with one write, kWriteDelay after
// the first of them came (a burst of reads costs a few writes, and a line is in its file soon after
// the call, so a program killed a second later lost none), at once when kBatchBytes wait, and when
// flush is called (close_log_files, the end of the process, a reader that needs the file now). The
// lines keep the order in which they were handed over.
//
// Threading contract: push and flush from any thread; the writer thread only writes through
// log_files. A child made by fork starts without the parent's waiting lines and its own writer.
class QueuedLines {
public:
    static constexpr auto kWriteDelay = std::chrono::milliseconds(20);

    void push(std::string_view kind, const std::string& path, std::string_view bytes) {
        std::lock_guard lock(mutex_);
        if (!running_) start();
        const bool was_empty = lines_.empty();
        if (was_empty || lines_.back().kind != kind || lines_.back().path != path)
            lines_.push_back(HeldLines{std::string(kind), path, {}});
        lines_.back().bytes += bytes;
        const std::size_t before = bytes_;
        bytes_ += bytes.size();
        ++pushed_;
        if (was_empty || (before < kBatchBytes && bytes_ >= kBatchBytes)) wake_.notify_one();
    }

    // Returns when every line handed over before the call is in its file.
    void flush() {
        std::unique_lock lock(mutex_);
        const std::uint64_t target = pushed_;
        if (!running_ || written_ >= target) return;
        ++flushers_;
        wake_.notify_one();
        done_.wait(lock, [&] { return written_ >= target; });
        --flushers_;
    }

    // fork: the mutex is taken around it, so that the child gets it free and the queue whole.
    void before_fork() { mutex_.lock(); }
    void after_fork_in_parent() { mutex_.unlock(); }
    void after_fork_in_child() {
        lines_.clear();  // the parent writes them
        bytes_ = 0;
        written_ = pushed_;
        flushers_ = 0;
        running_ = false;
        // The parent's writer may have been waiting on them: the child's copies would still count it,
        // and a wake meant for the child's writer could go to it. The child starts with fresh ones.
        new (&wake_) std::condition_variable;
        new (&done_) std::condition_variable;
        mutex_.unlock();
    }

private:
    void start() {
        running_ = true;
        std::thread([this] { run(); }).detach();
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !lines_.empty(); });
            wake_.wait_for(lock, kWriteDelay, [&] { return flushers_ > 0 || bytes_ >= kBatchBytes; });
            std::vector<HeldLines> lines;
            lines.swap(lines_);
            bytes_ = 0;
            const std::uint64_t taken = pushed_;
            lock.unlock();
            try {
                log_files().append(lines);
            } catch (...) {
                // The writers never fail: lines that cannot be written are lost.
            }
            lines.clear();
            lock.lock();
            written_ = taken;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;  // the writer: lines came, a flush, or kBatchBytes wait
    std::condition_variable done_;  // the flushers: lines were written
    std::vector<HeldLines> lines_;  // runs of lines by file, in the order they came
    std::size_t bytes_ = 0;
    std::uint64_t pushed_ = 0;   // pushes so far
    std::uint64_t written_ = 0;  // pushes whose lines are in their files
    int flushers_ = 0;
    bool running_ = false;
};

// Made on the first line and never destroyed, like log_files; its lines are written at the
// process's end.
QueuedLines& queued_lines() {
    static QueuedLines* queue = [] {
        auto* q = new QueuedLines;
        ::pthread_atfork([] { queued_lines().before_fork(); }, [] { queued_lines().after_fork_in_parent(); },
                         [] { queued_lines().after_fork_in_child(); });
        std::atexit([] { queued_lines().flush(); });
        return q;
    }();
    return *queue;
}

// The kinds whose lines go through the queue.
bool queued_kind(std::string_view kind) { return kind == "Socket_"; }

std::mutex& lookup_mutex() {
    static std::mutex m;
    return m;
}
SocketPeerLookup& peer_lookup() {
    static SocketPeerLookup lookup;
    return lookup;
}

// "dd_MMMM_yyyy" and "HH:MM:SS" of a date.
std::string date_text(const CivilDateTime& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d_%s_%04d", c.day, month_name(c.month), c.year);
    return buf;
}
void put_two_digits(char* out, int n) {
    out[0] = static_cast<char>('0' + n / 10 % 10);
    out[1] = static_cast<char>('0' + n % 10);
}
std::string time_text(const CivilDateTime& c) {
    std::string t = "00:00:00";
    put_two_digits(&t[0], c.hour);
    put_two_digits(&t[3], c.minute);
    put_two_digits(&t[6], c.second);
    return t;
}

// The file of a kind of log on the day, made again only when the day, the data folder or the
// program name changed (each thread keeps its own).
const std::string& file_for(std::string_view prefix, const CivilDateTime& c) {
    struct Made {
        std::string prefix;
        int year = 0, month = 0, day = 0;
        std::uint64_t folder = 0;
        std::string path;
    };
    thread_local std::deque<Made> made;
    const std::uint64_t folder = app_folder_changes();  // before the folder is read
    auto m = std::find_if(made.begin(), made.end(), [&](const Made& x) { return x.prefix == prefix; });
    if (m == made.end()) {
        made.push_back(Made{std::string(prefix)});
        m = made.end() - 1;
    } else if (m->year == c.year && m->month == c.month && m->day == c.day && m->folder == folder &&
               !m->path.empty()) {
        return m->path;
    }
    m->year = c.year;
    m->month = c.month;
    m->day = c.day;
    m->folder = folder;
    m->path = app_path("Debug/");
    m->path += prefix;
    m->path += date_text(c);
    m->path += ".txt";
    return m->path;
}

// The lines of this thread's open batches.
struct ThreadBatch {
    int depth = 0;
    std::vector<HeldLines> held;  // by file, in the order each file was first written
    std::size_t bytes = 0;
};
ThreadBatch& thread_batch() {
    thread_local ThreadBatch batch;
    return batch;
}
void write_held(ThreadBatch& batch) {
    if (batch.held.empty()) return;
    std::vector<HeldLines> now;
    for (HeldLines& h : batch.held) {
        if (queued_kind(h.kind))
            queued_lines().push(h.kind, h.path, h.bytes);
        else
            now.push_back(std::move(h));
    }
    if (!now.empty()) log_files().append(now);
    batch.held.clear();
    batch.bytes = 0;
}

void append_line(std::string_view kind, const CivilDateTime& now, const std::string& line) {
    ThreadBatch& batch = thread_batch();
    const std::string& path = file_for(kind, now);
    if (batch.depth == 0) {
        if (queued_kind(kind))
            queued_lines().push(kind, path, line);
        else
            log_files().append(kind, path, line);
        return;
    }
    auto held = std::find_if(batch.held.begin(), batch.held.end(),
                             [&](const HeldLines& h) { return h.kind == kind && h.path == path; });
    if (held == batch.held.end()) {
        batch.held.push_back(HeldLines{std::string(kind), path, {}});
        held = batch.held.end() - 1;
    }
    held->bytes += line;
    batch.bytes += line.size();
    if (batch.bytes >= kBatchBytes) write_held(batch);
}

void write_plain(std::string_view prefix, std::string_view text) {
    try {
        const CivilDateTime now = civil_from_ole(app_clock().now());
        std::string line = time_text(now);
        line += '\t';
        line += text;
        line += "\r\n";
        append_line(prefix, now, line);
    } catch (...) {
        // The writers never fail.
    }
}

// "<program>_", kept by each thread until the program name changes.
const std::string& main_prefix() {
    thread_local std::uint64_t made_at = ~std::uint64_t{0};
    thread_local std::string prefix;
    const std::uint64_t changes = app_folder_changes();
    if (changes != made_at) {
        prefix = program_name() + "_";
        made_at = changes;
    }
    return prefix;
}
}  // namespace

std::string log_date_text(double ole_date) { return date_text(civil_from_ole(ole_date)); }

std::string log_time_text(double ole_date) { return time_text(civil_from_ole(ole_date)); }

std::string debug_log_path() { return file_for(main_prefix(), civil_from_ole(app_clock().now())); }

LogBatch::LogBatch() { ++thread_batch().depth; }

LogBatch::~LogBatch() {
    ThreadBatch& batch = thread_batch();
    if (--batch.depth > 0) return;
    try {
        write_held(batch);
    } catch (...) {
        batch.held.clear();  // the writers never fail
        batch.bytes = 0;
    }
}

void flush_log_files() { queued_lines().flush(); }

void close_log_files() {
    queued_lines().flush();
    log_files().close_all();
}

void write_debug_log(std::string_view text) { write_plain(main_prefix(), text); }
void write_debug_log2(std::string_view text) { write_plain(main_prefix(), text); }
void write_spotify_log(std::string_view text) { write_plain("Spotify_", text); }
void write_download_log(std::string_view text) { write_plain("Download_", text); }

void set_socket_peer_lookup(SocketPeerLookup lookup) {
    std::lock_guard lock(lookup_mutex());
    peer_lookup() = std::move(lookup);
}

void write_socket_log(int slot, std::string_view text) {
    try {
        const CivilDateTime now = civil_from_ole(app_clock().now());
        std::string line = time_text(now);
        line.reserve(48 + text.size());
        line += '\t';
        line += std::to_string(slot);
        line += '\t';
        if (slot >= 0) {
            std::string host;
            int port = 0;
            {
                std::lock_guard lock(lookup_mutex());
                if (peer_lookup()) peer_lookup()(slot, host, port);
            }
            line += host;
            line += ':';
            line += std::to_string(port);
            line += " - ";
        }
        line += text;
        line += "\r\n";
        append_line("Socket_", now, line);
    } catch (...) {
    }
}

}  // namespace vorna
