// A table of N entries allocated once on the heap at its full size and never grown: the program's
// fixed tables (element lists, cards, slots, ...) are of this kind. A table of plain records is a
// zeroed block (zeroed_memory.h), so that its untouched pages cost no memory and no time.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "remote/records/record_bytes.h"
#include "remote/records/zeroed_memory.h"

namespace vorna {

template <class T, std::size_t N>
class FixedTable {
    // Records that are plain bytes: zero bytes are their value-initialised state.
    static constexpr bool kPlain = std::is_trivially_default_constructible_v<T> &&
                                   std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>;

public:
    FixedTable() : items_(make_items()) {}  // value-initialised: records zero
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
    // Every entry a copy of value; a zero record on a table of plain records is clear(), so that the
    // table's untouched pages stay untouched.
    void fill(const T& value) {
        if constexpr (kPlain)
            if (all_zero_bytes(value)) return clear();
        items_->fill(value);
    }
    // Every entry back to its value-initialised state, where it is (entries keep their addresses); a
    // table of plain records gives its written pages back instead of writing zeros over every page.
    void clear() {
        if constexpr (kPlain)
            zero_block(items_.get(), sizeof(std::array<T, N>));
        else
            items_->fill(T{});
    }
    T* data() { return items_->data(); }
    const T* data() const { return items_->data(); }

private:
    struct Release {
        void operator()(std::array<T, N>* items) const {
            if constexpr (kPlain)
                free_zeroed(items, sizeof(std::array<T, N>));
            else
                delete items;
        }
    };
    using Items = std::unique_ptr<std::array<T, N>, Release>;

    static Items make_items() {
        if constexpr (kPlain)  // an array of plain records lives in zero bytes
            return Items(static_cast<std::array<T, N>*>(allocate_zeroed(sizeof(std::array<T, N>))));
        else
            return Items(new std::array<T, N>());
    }

    Items items_;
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
