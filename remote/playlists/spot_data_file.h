// Customers.dat and Sequences.dat as both programs read them: the one reader behind the main program's
// import of the commercials (breaks_import) and the spot program's loaders.
//
// A file is the 4-byte f32 version, then raw customer_record (40,524 bytes) or sequence_record (39,880
// bytes) images up to the end of the file, without a count: the number of records is the file's length
// in whole records. A version outside 8.43..8.81 is refused. A last record that the file cuts short is
// not read (the result tells how many bytes were ignored).
//
// The table is replaced only once the file has been opened and its version accepted; it is then
// resized in place to the size the caller asks for a file of n whole records (all entries zero) and the
// records are read straight into it, so that a load never holds two tables at once: a table of 5,000
// customers is about 200 MB. A read that fails part way leaves what was read (the rest zero).
//
// Threading: plain functions on the caller's table; the programs call them on the user-interface
// thread, which owns the tables (break_tables.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "remote/records/spot_records.h"

namespace vorna {

enum class SpotFileStatus {
    read,           // the table holds the file's records
    missing,        // no such file: the table is as it was
    unreadable,     // the file could not be opened or read (error): untouched unless read part way
    wrong_version,  // version outside 8.43..8.81: the table is as it was
};

struct SpotFileRead {
    SpotFileStatus status = SpotFileStatus::missing;
    float version = 0.0f;
    std::uint64_t length = 0;       // the file's length, version included
    std::size_t whole_records = 0;  // whole records after the version
    std::size_t records_read = 0;   // of them, read into the table (at most the table's size)
    std::size_t tail_bytes = 0;     // bytes after the last whole record, not read
    bool replaced = false;          // the table was resized (its old contents are gone)
    ErrorInfo error;
};

// The number of entries the table gets for the file (its length, version and whole records are known
// when this is asked); at least 1. Empty: one entry per whole record.
using SpotTableSize = std::function<std::size_t(const SpotFileRead& file)>;

SpotFileRead read_customers_file(const std::string& path, std::vector<customer_record>& table,
                                 const SpotTableSize& size);
SpotFileRead read_sequences_file(const std::string& path, std::vector<sequence_record>& table,
                                 const SpotTableSize& size);

// Resizes a table to n zero entries without ever holding the old and the new storage at once.
template <class Record>
void reset_table(std::vector<Record>& table, std::size_t n) {
    if (n > table.capacity()) {
        table.clear();
        table.shrink_to_fit();
    }
    table.assign(n, Record{});
}

}  // namespace vorna
