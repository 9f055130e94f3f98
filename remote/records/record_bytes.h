// Whole-record copies between byte buffers and records, and checked access to table entries: a short
// buffer or an index outside its table gives a defined result and a log line, never a stray access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/log.h"

namespace vorna {

// The record's image as bytes.
template <class R>
std::string record_bytes(const R& record) {
    static_assert(std::is_trivially_copyable_v<R>);
    return std::string(reinterpret_cast<const char*>(&record), sizeof(R));
}

// Whether every byte of the record is zero (a table of such records may be cleared in place of
// written).
template <class R>
bool all_zero_bytes(const R& record) {
    static_assert(std::is_trivially_copyable_v<R>);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof(R); ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// Copies a whole record from the buffer. A buffer shorter than the record leaves the record as it was
// and logs "Short record <what>: <n> of <size> bytes"; bytes beyond the record are ignored.
template <class R>
bool record_from_bytes(std::string_view bytes, R& record, std::string_view what) {
    static_assert(std::is_trivially_copyable_v<R>);
    if (bytes.size() < sizeof(R)) {
        write_debug_log("Short record " + std::string(what) + ": " + std::to_string(bytes.size()) + " of " +
                        std::to_string(sizeof(R)) + " bytes");
        return false;
    }
    std::memcpy(&record, bytes.data(), sizeof(R));
    return true;
}

// Copies what the buffer holds over the start of the record (at most the record's size) and returns
// the number of bytes copied: the studio's single-record commands and the settings files fill a
// record this way, the rest keeping its previous bytes.
template <class R>
std::size_t overlay_record_prefix(std::string_view bytes, R& record) {
    static_assert(std::is_trivially_copyable_v<R>);
    const std::size_t n = bytes.size() < sizeof(R) ? bytes.size() : sizeof(R);
    std::memcpy(&record, bytes.data(), n);
    return n;
}

// The entry at index, or nullptr with the log line "Index <i> outside <table> 0..<last>".
template <class T>
T* table_entry(std::span<T> table, std::int64_t index, std::string_view table_name) {
    if (index >= 0 && static_cast<std::uint64_t>(index) < table.size())
        return &table[static_cast<std::size_t>(index)];
    write_debug_log("Index " + std::to_string(index) + " outside " + std::string(table_name) + " 0.." +
                    std::to_string(static_cast<std::int64_t>(table.size()) - 1));
    return nullptr;
}

}  // namespace vorna
