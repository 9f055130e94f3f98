// Replacing a set of files as one step, through a commit record in the staging folder.
#include "platform/core/file_set_commit.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/core/fd_io.h"
#include "platform/core/leftovers.h"
#include "platform/core/log.h"

namespace vorna {

namespace {

namespace fs = std::filesystem;

// The record: this header, then one entry per removal ("R", target) and per move ("M", staged,
// target), every field ended by a zero byte (names from a package may hold any other byte), then
// the end mark. A record without its end mark is not one.
constexpr std::string_view kHeader = "vorna file set 1";
constexpr std::string_view kEnd = "end";

// Reads errno as it stands, so it has to run before any other call that may change it.
std::string errno_text() { return std::strerror(errno); }

// Flushes a file or a folder (its entries) to disk.
bool sync_path(const std::string& path, bool folder) {
    // O_DIRECTORY makes the open fail when the path is not a folder. Read access is enough for
    // fsync.
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL is what fsync reports for a file that does not support flushing; it counts as done,
    // since a retry would not help.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

std::string parent_of(const std::string& path) { return fs::path(path).parent_path().string(); }

// A staged file over its target: a rename, or, on another file system, a copy through a temporary
// name beside the target, renamed over it, then the staged file removed.
bool move_over(const std::string& from, const std::string& to, std::string& error) {
    // On one file system the rename replaces an existing target in one step, so a reader sees the
    // old file or the new one. Only EXDEV leads to the copy below.
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) {
        error = "cannot rename " + from + " to " + to + ": " + errno_text();
        return false;
    }
    // Beside the target, so that the last rename stays within one file system. With this mark,
    // "/d/a.dat" gives "/d/.a.dat.tmp-XXXXXX", a name is_leftover_name knows, so a copy cut off
    // here is removed at a later start. mkstemp fills in the X's in place.
    std::string temporary = temporary_name_beside(to, kAtomicWriteMark);
    const int out = ::mkstemp(temporary.data());
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = out >= 0 && in >= 0;
    struct stat st {};
    if (ok) ok = ::fstat(in, &st) == 0;
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = write_all(out, buffer, static_cast<std::size_t>(n));
    }
    // mkstemp makes the file with mode 0600, so the staged file's permission bits are carried
    // over. The flush comes before the rename, or a power cut could leave the target's name on
    // incomplete contents.
    if (ok) ok = ::fchmod(out, st.st_mode & 07777) == 0 && ::fsync(out) == 0;
    if (!ok) error = "cannot copy " + from + " to " + to + ": " + errno_text();
    if (in >= 0) ::close(in);
    // The close runs whatever ok says, and its error is reported only when nothing failed earlier,
    // which keeps the first message.
    if (out >= 0 && ::close(out) != 0 && ok) {
        error = "cannot copy " + from + " to " + to + ": " + errno_text();
        ok = false;
    }
    // The staged file goes only after this rename: a cut between the two leaves both files, and a
    // repeat copies once more.
    if (ok && ::rename(temporary.c_str(), to.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + to + ": " + errno_text();
        ok = false;
    }
    if (!ok) {
        if (out >= 0) ::unlink(temporary.c_str());
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

void put_field(std::string& record, std::string_view field) {
    record += field;
    record.push_back('\0');
}

// The record's fields; empty when it is not a whole record.
std::vector<std::string> record_fields(const std::string& staging) {
    const std::string path = staging + "/" + std::string(kCommitRecordName);
    std::vector<std::string> fields;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fields;
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t zero = bytes.find('\0', start);
        // Bytes after the last zero are no field, so an "end" cut off before its zero does not
        // count as the end mark.
        if (zero == std::string::npos) break;
        fields.push_back(bytes.substr(start, zero - start));
        start = zero + 1;
    }
    // The size test comes first because front and back need a field to look at.
    if (fields.size() < 2 || fields.front() != kHeader || fields.back() != kEnd) fields.clear();
    return fields;
}

// Carries out the record's fields (steps 3 and the removal of the record).
bool carry_out(const std::string& staging, const std::vector<std::string>& fields) {
    const fs::path base(staging);
    // Works on the path text alone: with staging "/d/s", "../x.dat" becomes "/d/x.dat".
    const auto place = [&](const std::string& relative) {
        return (base / relative).lexically_normal().string();
    };
    bool whole = true;
    std::set<std::string> touched;
    // Starts after the header and stops before the end mark. For header, R, a, M, s, t, end (7
    // fields), i goes 1, 3, 6 and the loop ends there.
    for (std::size_t i = 1; i + 1 < fields.size();) {
        if (fields[i] == "R" && i + 2 < fields.size()) {
            const std::string target = place(fields[i + 1]);
            // A missing target counts as removed, which lets an interrupted run be repeated.
            if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
                write_debug_log("Error on finish_committed_files " + target + " - " + errno_text());
                whole = false;
            }
            touched.insert(parent_of(target));
            i += 2;
        } else if (fields[i] == "M" && i + 3 < fields.size()) {
            const std::string staged = place(fields[i + 1]), target = place(fields[i + 2]);
            struct stat st {};
            if (::lstat(staged.c_str(), &st) == 0) {  // else it is in its place already
                std::error_code ec;
                // The result is not looked at: a folder that could not be made shows up as a
                // failure in move_over.
                fs::create_directories(parent_of(target), ec);
                std::string error;
                if (!move_over(staged, target, error)) {
                    write_debug_log("Error on finish_committed_files " + error);
                    // The walk goes on, so one failed file does not hold back the others; the
                    // record stays for another try.
                    whole = false;
                }
            }
            touched.insert(parent_of(target));
            i += 3;
        } else {
            write_debug_log("Error on finish_committed_files: the commit record of " + staging +
                            " cannot be read");
            return false;
        }
    }
    // The folders are flushed before the record is unlinked, since otherwise the record's removal
    // could reach the disk ahead of the renames. The set names each folder once.
    for (const std::string& folder : touched) sync_path(folder, true);
    if (!whole) return false;
    ::unlink((staging + "/" + std::string(kCommitRecordName)).c_str());
    return true;
}

}  // namespace

bool has_commit_record(const std::string& staging) { return !record_fields(staging).empty(); }

bool commit_file_set(const std::string& staging_in, const FileSetPlan& plan, std::string& error) {
    const std::string staging = fs::path(staging_in).lexically_normal().string();
    const fs::path base(staging);
    // With base "/d/s", "/d/s/a/b.dat" becomes "a/b.dat" and "/d/x.dat" becomes "../x.dat"; place
    // in carry_out turns them back.
    const auto relative = [&](const std::string& path) {
        return fs::path(path).lexically_normal().lexically_relative(base).string();
    };

    // 1. The staged files and their folders on disk.
    std::set<std::string> folders{staging};
    for (const StagedMove& m : plan.moves) {
        if (!sync_path(m.staged, false)) {
            error = "cannot flush " + m.staged + ": " + errno_text();
            return false;
        }
        // Climbs from the file's folder up to staging, comparing lengths: for "/d/s/a/b/f" under
        // "/d/s" it adds "/d/s/a/b" and "/d/s/a", then stops at "/d/s", which the set already
        // holds.
        for (fs::path p = fs::path(m.staged).parent_path(); p.string().size() > staging.size();
             p = p.parent_path())
            folders.insert(p.string());
    }
    for (const std::string& folder : folders) sync_path(folder, true);

    // 2. The record, through a temporary name.
    std::string record;
    put_field(record, kHeader);
    for (const std::string& r : plan.removals) {
        put_field(record, "R");
        put_field(record, relative(r));
    }
    for (const StagedMove& m : plan.moves) {
        put_field(record, "M");
        put_field(record, relative(m.staged));
        put_field(record, relative(m.target));
    }
    put_field(record, kEnd);
    const std::string path = staging + "/" + std::string(kCommitRecordName);
    // record_fields does not look at this name, so a half-written record is never taken for a
    // commit. O_TRUNC drops what an earlier attempt left in it.
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && write_all(fd, record.data(), record.size()) && ::fsync(fd) == 0;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    // Up to this rename no target has been touched, so a failure leaves the old set as it was.
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        error = "cannot write " + path + ": " + errno_text();
        ::unlink(temporary.c_str());
        return false;
    }
    // Flushes the record's folder entry before the first target changes; a power cut could
    // otherwise keep some changes and lose the record that explains them.
    sync_path(staging, true);

    // 3.
    if (!carry_out(staging, record_fields(staging))) {
        // The fields were read back from the file, so a commit and a later finish work from the
        // same data.
        error = "not every file of " + staging + " is in its place yet";
        return false;
    }
    return true;
}

bool finish_committed_files(const std::string& staging) {
    const std::vector<std::string> fields = record_fields(staging);
    if (fields.empty()) return false;
    write_debug_log("Finishing the interrupted replacement of the files staged in " + staging);
    // Begins again at the first entry; a move already made is recognised by its staged file being
    // gone.
    return carry_out(staging, fields);
}

}  // namespace vorna
