// A table of N entries allocated once on the heap at its full size and never grown: the program's
// fixed tables (element lists, cards, slots, ...) are of this kind.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "remote/records/record_bytes.h"

namespace vorna {

template <class T, std::size_t N>
class FixedTable {
public:
    FixedTable() : items_(std::make_unique<std::array<T, N>>()) {}  // value-initialised: records zero
    FixedTable(const FixedTable&) = delete;
    FixedTable& operator=(const FixedTable&) = delete;

    static constexpr std::size_t size() { return N; }

    // Entry i for indexes the caller knows to be inside 0..N-1 (loops over the table).
    T& operator[](std::size_t i) {
        assert(i < N);
        return (*items_)[i];
    }
    const T& operator[](std::size_t i) const {
        assert(i < N);
        return (*items_)[i];
    }

    // Entry i for an index from outside (a record, a command, a file): nullptr and a log line when it
    // lies outside the table.
    T* entry(std::int64_t i, std::string_view table_name) {
        return table_entry(std::span<T>(*items_), i, table_name);
    }

    std::span<T, N> all() { return std::span<T, N>(*items_); }
    std::span<const T, N> all() const { return std::span<const T, N>(*items_); }
    void fill(const T& value) { items_->fill(value); }
    T* data() { return items_->data(); }
    const T* data() const { return items_->data(); }

private:
    std::unique_ptr<std::array<T, N>> items_;
};

// One record on the heap, created zero.
template <class T>
class Boxed {
public:
    Boxed() : item_(std::make_unique<T>()) {}
    Boxed(const Boxed&) = delete;
    Boxed& operator=(const Boxed&) = delete;
    T& operator*() { return *item_; }
    const T& operator*() const { return *item_; }
    T* operator->() { return item_.get(); }
    const T* operator->() const { return item_.get(); }

private:
    std::unique_ptr<T> item_;
};

}  // namespace vorna
