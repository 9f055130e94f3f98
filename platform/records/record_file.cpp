// Whole-file reads, atomic writes through a temporary file, and record arrays behind a version.
#include "platform/records/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/core/fd_io.h"
#include "platform/core/leftovers.h"
#include "platform/core/log.h"

namespace vorna {

namespace {

// Reads whole files or record arrays, and replaces files through a temporary one. Readers share
// one open step that also reports the size, and one loop that hides short reads; since the size
// can be out of date by then, they go by the bytes that really arrive. Writers go through open,
// write and commit, where the first failure is kept and blocks further writing and committing. The
// target changes only at the rename inside commit, and discard removes what an unfinished write
// left behind.
void set_error(ErrorInfo* out, ErrorInfo info) {
    if (out) *out = std::move(info);
}

// The folder part of a path ("." when it has none), for creating the temporary file beside it.
std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // Without this case "/songs.dat" would give an empty folder instead of the root;
    // "/data/songs.dat" gives "/data".
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Sole owner of a descriptor, closed on every way out of a reader. Copying is off because two
// owners would close the same number twice. A negative value is allowed and means nothing to
// close.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads up to n bytes; returns the count read (short only at the end of the file) or -1.
ssize_t read_fully(int fd, std::uint8_t* p, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, p + done, n - done);
        if (r < 0) {
            // A signal arrived before any byte was read; nothing is lost, so the same read is
            // tried again.
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(done);
}

// Returns a descriptor that the caller must close, or -1 with the error set. The size is written
// only on success and is a snapshot: the file may grow or shrink afterwards.
int open_for_reading(const std::string& path, ErrorInfo* error, off_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        set_error(error, file_error_info(errno, "open"));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The error is built before the close, which could overwrite errno.
        set_error(error, file_error_info(errno, "stat"));
        ::close(fd);
        return -1;
    }
    // Opening a directory for reading succeeds and only the read would fail, so it is turned away
    // here as a failed open.
    if (S_ISDIR(st.st_mode)) {
        set_error(error, file_error_info(EISDIR, "open"));
        ::close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

ErrorInfo out_of_memory() {
    ErrorInfo info;
    info.number = 7;
    info.description = "Out of memory";
    return info;
}

// Turns a failed allocation into an error result. After it succeeds, a resize up to n bytes needs
// no new memory and so cannot throw for lack of it.
bool reserve_for(std::vector<std::uint8_t>& v, std::size_t n, ErrorInfo* error) {
    try {
        v.reserve(n);
        return true;
    } catch (const std::bad_alloc&) {
        set_error(error, out_of_memory());
        return false;
    } catch (const std::length_error&) {
        set_error(error, out_of_memory());
        return false;
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::string& path, ErrorInfo* error) {
    off_t size = 0;
    Fd fd(open_for_reading(path, error, size));
    if (fd.get() < 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    if (!reserve_for(out, static_cast<std::size_t>(size), error)) return std::nullopt;
    out.resize(static_cast<std::size_t>(size));
    const ssize_t got = read_fully(fd.get(), out.data(), out.size());
    if (got < 0) {
        set_error(error, file_error_info(errno, "read"));
        return std::nullopt;
    }
    // Cuts the buffer to what arrived, in case the file shrank after its size was taken.
    out.resize(static_cast<std::size_t>(got));
    // A file that grew while it was read: take the rest as well.
    std::uint8_t chunk[65536];
    // Also covers files that report size 0 but still have content: the first read then takes
    // nothing and this loop collects everything until a read returns 0.
    for (;;) {
        const ssize_t more = read_fully(fd.get(), chunk, sizeof chunk);
        if (more < 0) {
            set_error(error, file_error_info(errno, "read"));
            return std::nullopt;
        }
        if (more == 0) break;
        try {
            out.insert(out.end(), chunk, chunk + more);
        } catch (const std::exception&) {
            set_error(error, out_of_memory());
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::size_t> read_file_into(const std::string& path, std::size_t skip,
                                          std::span<const std::span<std::uint8_t>> blocks, ErrorInfo* error) {
    off_t size = 0;
    Fd fd(open_for_reading(path, error, size));
    if (fd.get() < 0) return std::nullopt;
    // Seeking beyond the end is not an error; the reads then find nothing and the result is 0
    // bytes.
    if (skip > 0 && ::lseek(fd.get(), static_cast<off_t>(skip), SEEK_SET) < 0) {
        set_error(error, file_error_info(errno, "seek"));
        return std::nullopt;
    }
    std::size_t total = 0;
    for (const auto& block : blocks) {
        if (block.empty()) continue;
        const ssize_t got = read_fully(fd.get(), block.data(), block.size());
        if (got < 0) {
            set_error(error, file_error_info(errno, "read"));
            return std::nullopt;
        }
        total += static_cast<std::size_t>(got);
        // With 10 bytes left and blocks of 4 and 8, the first takes 4, the second 6, and the loop
        // stops with a total of 10.
        if (static_cast<std::size_t>(got) < block.size()) break;  // the file has ended
    }
    return total;
}

// ---- AtomicFile ----------------------------------------------------------------------------------

AtomicFile::AtomicFile(std::string target_path, FileAccess access)
    : target_(std::move(target_path)), access_(access) {}

AtomicFile::~AtomicFile() {
    // After a commit the temporary file has become the target, so there is nothing left to remove.
    if (!committed_) discard();
}

// Keeps only the first error, since later ones tend to be its consequences. It always returns
// false, so a step can end with "return fail(...)"; errno is passed as an argument and thus read
// before the text is built.
bool AtomicFile::fail(int os_error, const char* step) {
    if (!failed_) error_ = file_error_info(os_error, std::string(step) + " " + target_);
    failed_ = true;
    return false;
}

namespace {

// The file a path leads to: the path itself, or where its chain of symbolic links ends (also when
// that file does not exist yet). The chain is followed at most 40 links deep, as the system does.
std::string link_target(const std::string& path) {
    std::string p = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        // Some file systems report a link's length as 0; 4096 bytes are then offered instead.
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
        const ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
        if (n <= 0) return p;
        to.resize(static_cast<std::size_t>(n));
        // A relative link counts from the folder of the link itself, not from the working
        // directory: "/data/link" leading to "songs.dat" becomes "/data/songs.dat".
        if (to.front() != '/') {
            const std::string folder = folder_of(p);
            to = (folder == "/" ? std::string("/") : folder + "/") + to;
        }
        p = std::move(to);
    }
    return p;
}

}  // namespace

// Calling it again while the temporary file is open does nothing, which lets write and commit open
// on demand.
bool AtomicFile::open() {
    if (fd_ >= 0 || committed_) return !failed_;
    if (target_.empty() || target_.back() == '/') return fail(ENOENT, "create");
    // A symbolic link stays: the file it leads to is the one replaced.
    target_ = link_target(target_);
    // The temporary name carries the process id and a counter, so concurrent writers never share one.
    static std::atomic<unsigned> counter{0};
    const auto slash = target_.find_last_of('/');
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    // Taken from the resolved target, so that the temporary file lies beside the real file: a
    // rename cannot cross from one file system to another.
    const std::string folder = folder_of(target_);
    // For "/data/songs.dat", process 812 and counter 0 the name is "/data/.songs.dat", then the
    // mark, then "812-0".
    temp_path_ = (folder == "/" ? std::string("/") : folder + "/") + "." + base +
                 std::string(kAtomicWriteMark) + std::to_string(::getpid()) + "-" +
                 std::to_string(counter.fetch_add(1));
    const bool secret = access_ == FileAccess::owner_only;
    // O_EXCL makes the call fail if the name is already there, rather than writing into another
    // file.
    fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, secret ? 0600 : 0644);
    if (fd_ < 0) {
        const int e = errno;
        // An empty path tells discard() that there is nothing to remove; otherwise it could delete
        // a file that this object did not create.
        temp_path_.clear();
        return fail(e, "create");
    }
    // The replacement keeps what the old file had; a secret never becomes readable by others.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // The owner is set before the mode because a change of owner can clear the set-user-id and
        // set-group-id bits, which fchmod then puts back.
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
            // Not ours to give away (we are not root): the file stays the writer's.
        }
        mode_t mode = old.st_mode & 07777;
        // An old mode of 0664 becomes 0600 here. Unlike the mode given at creation, the one set by
        // fchmod is not reduced by the umask.
        if (secret) mode &= ~static_cast<mode_t>(077);
        if (::fchmod(fd_, mode) != 0) return fail(errno, "create");
    }
    return true;
}

bool AtomicFile::write(std::span<const std::uint8_t> bytes) {
    if (failed_) return false;
    if (fd_ < 0 && !open()) return false;
    if (!write_all(fd_, bytes.data(), bytes.size())) return fail(errno, "write");
    return true;
}

// The order matters: the data is flushed before the rename, so that after a crash the target's
// name does not lead to content that never reached the disk. Without an earlier write it opens the
// file itself and puts an empty one in place.
bool AtomicFile::commit() {
    if (committed_) return true;
    if (failed_) return false;
    if (fd_ < 0 && !open()) return false;
    if (::fsync(fd_) != 0) return fail(errno, "flush");
    const int fd = fd_;
    // The number is forgotten before the close, whatever its result: a later discard() would
    // otherwise close it again, perhaps after another thread had been given the same number.
    fd_ = -1;
    if (::close(fd) != 0) return fail(errno, "close");
    // On failure the temporary path stays set, so discard() can still delete the file.
    if (::rename(temp_path_.c_str(), target_.c_str()) != 0) return fail(errno, "rename");
    committed_ = true;
    temp_path_.clear();
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The target is already replaced at this point, so the result stays true even when the folder
    // cannot be opened.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Resets each field as it releases it, so a repeated call, such as the destructor's after an
// explicit one, does nothing. The recorded error and the failed state stay.
void AtomicFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_path_.empty()) {
        ::unlink(temp_path_.c_str());
        temp_path_.clear();
    }
}

bool write_file_atomic(const std::string& path, std::span<const std::span<const std::uint8_t>> parts,
                       ErrorInfo* error, FileAccess access) {
    AtomicFile file(path, access);
    // Opened up front, so a failure to create the file shows before any part is written.
    bool ok = file.open();
    for (const auto& part : parts) {
        if (!ok) break;
        ok = file.write(part);
    }
    if (ok) ok = file.commit();
    if (!ok) {
        // Copied out while the file object still exists; it ends with this function.
        set_error(error, file.error());
        file.discard();
    }
    return ok;
}

bool write_file_atomic(const std::string& path, std::span<const std::uint8_t> bytes, ErrorInfo* error,
                       FileAccess access) {
    const std::span<const std::uint8_t> parts[1] = {bytes};
    return write_file_atomic(path, std::span<const std::span<const std::uint8_t>>(parts), error, access);
}

// ---- record arrays -------------------------------------------------------------------------------

namespace detail {

// Works on untyped bytes so that the template in the header stays thin; storage is reached only
// through grow. The record size must not be 0, as it is a divisor. Bytes added to the file after
// its size was taken are not read.
std::optional<RecordFileShape> read_record_file(const std::string& path, VersionHeader header,
                                                std::size_t record_size, GrowRecords grow, void* records,
                                                ErrorInfo* error) {
    off_t size = 0;
    Fd fd(open_for_reading(path, error, size));
    if (fd.get() < 0) return std::nullopt;
    RecordFileShape shape;
    std::size_t body = static_cast<std::size_t>(size);
    if (header == VersionHeader::f32) {
        std::uint8_t head[kVersionSize];
        const ssize_t got = read_fully(fd.get(), head, sizeof head);
        if (got < 0) {
            set_error(error, file_error_info(errno, "read"));
            return std::nullopt;
        }
        if (static_cast<std::size_t>(got) < sizeof head) {
            write_debug_log("Record file " + path + " is shorter than its version (" + std::to_string(got) +
                            " bytes)");
            ErrorInfo info;
            info.number = 62;
            info.description = "Input past end of file";
            set_error(error, std::move(info));
            return std::nullopt;
        }
        shape.version = decode_le<float>(head);
        // The size was taken before the read, so it can be smaller than the version just read;
        // stopping at 0 keeps the unsigned subtraction from wrapping round.
        body = body >= kVersionSize ? body - kVersionSize : 0;
    }
    // A versioned file of 57 bytes leaves a body of 53; with records of 16 bytes that makes 3
    // records, 48 bytes wanted and 5 ignored.
    shape.count = body / record_size;
    std::uint8_t* dest = nullptr;
    try {
        // May return null for 0 records, which is harmless because a read of 0 bytes never touches
        // the pointer.
        dest = static_cast<std::uint8_t*>(grow(records, shape.count));
    } catch (const std::exception&) {  // bad_alloc, length_error
        set_error(error, out_of_memory());
        return std::nullopt;
    }
    const std::size_t want = shape.count * record_size;
    const ssize_t got = read_fully(fd.get(), dest, want);
    if (got < 0) {
        set_error(error, file_error_info(errno, "read"));
        // Empties the caller's array, so no partly read records remain after an error.
        grow(records, 0);
        return std::nullopt;
    }
    if (static_cast<std::size_t>(got) < want) {
        // The file shrank while it was read: keep the whole records that arrived.
        shape.count = static_cast<std::size_t>(got) / record_size;
        shape.ignored = static_cast<std::size_t>(got) % record_size;
        grow(records, shape.count);
    } else {
        shape.ignored = body - want;
    }
    if (shape.ignored > 0) {
        write_debug_log("Record file " + path + " ends inside a record: " + std::to_string(shape.ignored) +
                        " bytes after " + std::to_string(shape.count) + " records of " +
                        std::to_string(record_size) + " bytes ignored");
    }
    return shape;
}

}  // namespace detail

}  // namespace vorna
