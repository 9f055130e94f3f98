// A table of plain records whose size its loader sets (the song table, its spare), kept in one zeroed
// block (zeroed_memory.h): a table made zero costs no memory until records are written into it.
//
// It behaves as a std::vector of the records would for what the tables do: size, indexing, the
// contiguous data (spans take it), swap, copies, resize keeping the records that stay and giving zero
// records after them, assign. Only records that are plain bytes are held (no constructor, no
// destructor), so zero bytes are an empty record.
//
// Threading contract: as a std::vector; the table that holds it states who writes it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "remote/records/record_bytes.h"
#include "remote/records/zeroed_memory.h"

namespace vorna {

template <class T>
class RecordTable {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T> &&
                      std::is_trivially_destructible_v<T>,
                  "a RecordTable holds plain records");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    RecordTable() = default;
    // n zero records.
    explicit RecordTable(std::size_t n) : items_(zeroed(n), Free{n}), size_(n) {}
    // n zero records that the caller overwrites whole at once (a file read into the table).
    static RecordTable for_overwrite(std::size_t n) {
        RecordTable t;
        t.items_ = Block(zeroed(n, ZeroedUse::written_whole), Free{n});
        t.size_ = n;
        return t;
    }
    RecordTable(const RecordTable& other)
        : items_(zeroed(other.size_), Free{other.size_}), size_(other.size_) {
        copy_in(other.data(), size_);
    }
    RecordTable& operator=(const RecordTable& other) {
        if (this != &other) RecordTable(other).swap(*this);
        return *this;
    }
    RecordTable(RecordTable&& other) noexcept
        : items_(std::move(other.items_)), size_(std::exchange(other.size_, 0)) {}
    RecordTable& operator=(RecordTable&& other) noexcept {
        items_ = std::move(other.items_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return items_.get(); }
    const T* data() const { return items_.get(); }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }

    void swap(RecordTable& other) noexcept {
        items_.swap(other.items_);
        std::swap(size_, other.size_);
    }
    void clear() {
        items_.reset();
        size_ = 0;
    }
    // n records: those below min(n, size()) as they were, zero records after them. A new block is
    // taken whenever the size changes, so that the records added are zero without being written.
    void resize(std::size_t n) {
        if (n == size_) return;
        RecordTable next(n);
        next.copy_in(data(), n < size_ ? n : size_);
        swap(next);
    }
    // n zero records: the same block when the size stays (its written pages are given back), else a
    // fresh one.
    void assign_zero(std::size_t n) {
        if (n == size_)
            zero_block(data(), n * sizeof(T));
        else
            RecordTable(n).swap(*this);
    }
    // n copies of the record (a zero record as assign_zero).
    void assign(std::size_t n, const T& value) {
        assign_zero(n);
        if (!all_zero_bytes(value))
            for (std::size_t i = 0; i < n; ++i) items_[i] = value;
    }

    friend bool operator==(const RecordTable& a, const RecordTable& b) {
        return a.size_ == b.size_ &&
               (a.size_ == 0 || std::memcmp(a.data(), b.data(), a.size_ * sizeof(T)) == 0);
    }

private:
    struct Free {
        std::size_t count = 0;
        void operator()(T* p) const { free_zeroed(p, count * sizeof(T)); }
    };
    using Block = std::unique_ptr<T[], Free>;

    static T* zeroed(std::size_t n, ZeroedUse use = ZeroedUse::sparse) {
        return n ? static_cast<T*>(allocate_zeroed(n * sizeof(T), use)) : nullptr;
    }
    void copy_in(const T* from, std::size_t n) {
        if (n) std::memcpy(data(), from, n * sizeof(T));
    }

    Block items_;
    std::size_t size_ = 0;
};

}  // namespace vorna
