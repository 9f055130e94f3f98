// Reading Customers.dat and Sequences.dat into their tables.
#include "remote/playlists/spot_data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/fd_io.h"
#include "platform/records/byte_io.h"

namespace vorna {

namespace {

// Loads a binary file of fixed-size records into a caller's vector, with one template serving both
// record types. It opens the file, checks that it is a regular file, reads and checks the version,
// sizes the table, then reads the records straight into the vector's storage. Each early return
// comes with its status set, and Descriptor closes the file on all of these paths. Up to the call
// of reset_table the caller's table is untouched.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

template <class Record>
SpotFileRead read_records(const std::string& path, std::vector<Record>& table, const SpotTableSize& size) {
    SpotFileRead r;
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        r.status = errno == ENOENT ? SpotFileStatus::missing : SpotFileStatus::unreadable;
        r.error = file_error_info(errno, "open");
        return r;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        r.status = SpotFileStatus::unreadable;
        r.error = file_error_info(S_ISDIR(st.st_mode) ? EISDIR : errno, "open");
        return r;
    }
    r.length = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t head[kVersionSize] = {};
    if (r.length < kVersionSize || !pread_all(fd.get(), head, kVersionSize, 0)) {
        r.status = SpotFileStatus::unreadable;
        r.error.number = 62;
        r.error.description = "Input past end of file";
        return r;
    }
    r.version = decode_le<float>(head);
    if (!kArchiveVersions.contains(r.version)) {
        r.status = SpotFileStatus::wrong_version;
        return r;
    }
    const std::uint64_t body = r.length - kVersionSize;
    // A customers file of 81,152 bytes has a body of 81,148, which gives 2 whole records of 40,524
    // and a tail of 100.
    r.whole_records = static_cast<std::size_t>(body / sizeof(Record));
    r.tail_bytes = static_cast<std::size_t>(body % sizeof(Record));
    // A file with nothing but its version still gives one zero entry, so the table is not left
    // empty.
    reset_table(table, std::max<std::size_t>(size ? size(r) : r.whole_records, 1));
    // Set before the read, so a read that fails still reports that the old contents are gone.
    r.replaced = true;
    // A table smaller than the file limits the read; in a larger one the remaining entries stay
    // zero.
    r.records_read = std::min(r.whole_records, table.size());
    if (r.records_read > 0 && !pread_all(fd.get(), table.data(), r.records_read * sizeof(Record),
                                         static_cast<off_t>(kVersionSize))) {
        r.status = SpotFileStatus::unreadable;
        r.error = errno != 0 ? file_error_info(errno, "read") : ErrorInfo{62, "Input past end of file"};
        return r;
    }
    r.status = SpotFileStatus::read;
    return r;
}

}  // namespace

SpotFileRead read_customers_file(const std::string& path, std::vector<customer_record>& table,
                                 const SpotTableSize& size) {
    return read_records(path, table, size);
}

SpotFileRead read_sequences_file(const std::string& path, std::vector<sequence_record>& table,
                                 const SpotTableSize& size) {
    return read_records(path, table, size);
}

}  // namespace vorna
