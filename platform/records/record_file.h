// Whole-file reads, atomic writes, and arrays of fixed-size records behind a 4-byte f32 version.
//
// Writes never leave a half-written file behind: the bytes go to a temporary file in the target's
// folder, which is flushed to the disk and then renamed over the target; on any failure the
// temporary file is removed and the old file stays as it was. A target that is a symbolic link stays
// one: the file it leads to is replaced. The new file keeps the permission bits (and, where the
// process may, the owner) of the file it replaces; a new file gets 0644 less the umask. A file that
// holds a secret (FileAccess::owner_only) is never readable by others: 0600 when new, and an
// existing file's bits without those of the group and the others.
//
// Failures come back as an ErrorInfo (run-time error numbers 53 file not found, 76 path not found,
// 75 path/file access error, 61 disk full, 57 device I/O error, 62 input past end of file, with the
// errno in last_os_error) so that each caller reports them with its own texts. Bad content that can
// still be read (a file that ends inside a record) is read as far as it is whole and logged here.
//
// Threading: every function opens, uses and closes its own file descriptors; any thread may call
// them for different files. Two writers of the same target at once each produce a whole file; the
// last rename wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/records/byte_io.h"

namespace vorna {

// The file's bytes, or nullopt with the error.
std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::string& path, ErrorInfo* error = nullptr);

// Skips `skip` bytes, then fills the blocks in order with what the file holds: each block gets
// min(its size, bytes left); a short file fills only the beginning and leaves the rest of the
// blocks untouched. Returns the bytes copied (not counting the skip), or nullopt with the error.
std::optional<std::size_t> read_file_into(const std::string& path, std::size_t skip,
                                          std::span<const std::span<std::uint8_t>> blocks,
                                          ErrorInfo* error = nullptr);

// Who may read a file that is written.
enum class FileAccess { usual, owner_only };

// Replaces the target with the given bytes as one atomic step.
bool write_file_atomic(const std::string& path, std::span<const std::uint8_t> bytes,
                       ErrorInfo* error = nullptr, FileAccess access = FileAccess::usual);
// The same for a file made of several parts written one after the other (version + records).
bool write_file_atomic(const std::string& path, std::span<const std::span<const std::uint8_t>> parts,
                       ErrorInfo* error = nullptr, FileAccess access = FileAccess::usual);

// A file being written in pieces that replaces its target only at commit(). Destroying it without
// a successful commit() removes the temporary file and leaves the target as it was.
class AtomicFile {
public:
    explicit AtomicFile(std::string target_path, FileAccess access = FileAccess::usual);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside the target (the file behind a symbolic link), with the
    // permissions the header comment tells.
    bool open();
    // Appends bytes; false once any step has failed.
    bool write(std::span<const std::uint8_t> bytes);
    // Flushes to the disk, renames over the target and flushes the folder entry.
    bool commit();
    // Removes the temporary file; the target is untouched.
    void discard();

    const ErrorInfo& error() const { return error_; }
    bool failed() const { return failed_; }
    const std::string& temporary_path() const { return temp_path_; }

private:
    bool fail(int os_error, const char* step);

    std::string target_;
    FileAccess access_;
    std::string temp_path_;
    int fd_ = -1;
    bool failed_ = false;
    bool committed_ = false;
    ErrorInfo error_;
};

// Whether a record file starts with the 4-byte f32 version.
enum class VersionHeader { none, f32 };

template <FixedRecord T>
struct RecordArray {
    float version = 0.0f;  // 0 for files without a version
    std::vector<T> records;
    std::size_t ignored_bytes = 0;  // bytes of a last record that the file cuts short
};

namespace detail {
// The common part of read_record_array: version, size checks and the log line for a cut record.
struct RecordFileShape {
    float version = 0.0f;
    std::size_t count = 0;
    std::size_t ignored = 0;
};
// grow(records, n) makes room for n records in the caller's array and returns where they start.
using GrowRecords = void* (*)(void* records, std::size_t count);
std::optional<RecordFileShape> read_record_file(const std::string& path, VersionHeader header,
                                                std::size_t record_size, GrowRecords grow, void* records,
                                                ErrorInfo* error);
}  // namespace detail

// Every whole record of a file; a last record that the file cuts short is left out (and logged).
// A versioned file shorter than its version is an error (62, input past end of file). The version
// is returned as found: the caller decides whether it accepts it (VersionRange).
template <FixedRecord T>
std::optional<RecordArray<T>> read_record_array(const std::string& path, VersionHeader header,
                                                ErrorInfo* error = nullptr) {
    static_assert(sizeof(T) > 0);
    RecordArray<T> out;
    detail::GrowRecords grow = [](void* target, std::size_t count) -> void* {
        auto* v = static_cast<std::vector<T>*>(target);
        v->resize(count);
        return v->data();
    };
    const auto shape = detail::read_record_file(path, header, sizeof(T), grow, &out.records, error);
    if (!shape) return std::nullopt;
    out.version = shape->version;
    out.ignored_bytes = shape->ignored;
    return out;
}

// Writes the version (when given) and the records' images as one atomic replacement of the file.
template <FixedRecord T>
bool write_record_array(const std::string& path, std::optional<float> version, std::span<const T> records,
                        ErrorInfo* error = nullptr) {
    const auto head = version_bytes(version.value_or(0.0f));
    const std::span<const std::uint8_t> parts[2] = {
        version ? std::span<const std::uint8_t>(head) : std::span<const std::uint8_t>(),
        records_bytes(records)};
    return write_file_atomic(path, std::span<const std::span<const std::uint8_t>>(parts), error);
}
template <FixedRecord T>
bool write_record_array(const std::string& path, std::optional<float> version, const std::vector<T>& records,
                        ErrorInfo* error = nullptr) {
    return write_record_array<T>(path, version, std::span<const T>(records), error);
}

}  // namespace vorna
