// Lock-free building blocks of the audio kit: a wake-up signal, a bounded multi-producer queue, a
// single-producer/single-consumer sample ring and an intrusive stack.
//
// None of them allocates after construction and none takes a lock, so the mixing thread, decoding
// workers and sound-system callbacks can use them freely.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace vorna::audio::lockfree {

// `bytes` zero bytes on pages of their own (throws std::bad_alloc), and their release.
void* map_zero_pages(std::size_t bytes);
void unmap_zero_pages(void* block, std::size_t bytes) noexcept;

// A counter that threads can sleep on (futex). notify() from any thread, including sound callbacks;
// wait() sleeps until the counter moves past the value taken before checking the condition.
class Signal {
public:
    std::uint32_t token() const { return seq_.load(std::memory_order_acquire); }
    void notify();
    // Sleeps while the counter still equals `token`, at most `timeout` (negative = no limit).
    void wait(std::uint32_t token, std::chrono::nanoseconds timeout);

private:
    std::atomic<std::uint32_t> seq_{0};
    std::atomic<std::uint32_t> waiters_{0};
};

// A bounded queue for many producers and many consumers (Vyukov). T must be trivially copyable.
// Each cell keeps its sequence number less its own index, so that the zero pages it starts on are
// the empty queue and a cell's page is written first when a value passes through it.
template <class T>
class MpmcQueue {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit MpmcQueue(std::size_t capacity_pow2)
        : mask_(capacity_pow2 - 1),
          cells_(static_cast<Cell*>(map_zero_pages(capacity_pow2 * sizeof(Cell))), Unmap{capacity_pow2}) {}
    bool try_push(const T& value) {
        std::size_t pos = tail_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[pos & mask_];
            std::size_t seq = load_seq(cell, pos);
            auto diff = static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos);
            if (diff == 0) {
                if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    cell.value = value;
                    store_seq(cell, pos, pos + 1);
                    return true;
                }
            } else if (diff < 0) {
                return false;
            } else {
                pos = tail_.load(std::memory_order_relaxed);
            }
        }
    }
    bool try_pop(T& value) {
        std::size_t pos = head_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[pos & mask_];
            std::size_t seq = load_seq(cell, pos);
            auto diff = static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos + 1);
            if (diff == 0) {
                if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    value = cell.value;
                    store_seq(cell, pos, pos + mask_ + 1);
                    return true;
                }
            } else if (diff < 0) {
                return false;
            } else {
                pos = head_.load(std::memory_order_relaxed);
            }
        }
    }

private:
    struct Cell {
        std::size_t seq;  // the cell's sequence number less its index; read and written atomically
        T value;
    };
    struct Unmap {
        std::size_t count = 0;
        void operator()(Cell* cells) const { unmap_zero_pages(cells, count * sizeof(Cell)); }
    };
    std::size_t load_seq(Cell& cell, std::size_t pos) const {
        return std::atomic_ref<std::size_t>(cell.seq).load(std::memory_order_acquire) + (pos & mask_);
    }
    void store_seq(Cell& cell, std::size_t pos, std::size_t seq) const {
        std::atomic_ref<std::size_t>(cell.seq).store(seq - (pos & mask_), std::memory_order_release);
    }
    std::size_t mask_;
    std::unique_ptr<Cell[], Unmap> cells_;
    alignas(64) std::atomic<std::size_t> tail_{0};
    alignas(64) std::atomic<std::size_t> head_{0};
};

// A table of up to N records of T that are made in index order as they are first needed: claim()
// constructs the next one on its zero page. Records below made() exist; those above are zero pages
// that cost nothing. Any thread, lock-free but for one case: a claim that overtakes another waits
// for the other's record to be made (a few instructions) before its own counts as made.
template <class T>
class FreshArray {
public:
    explicit FreshArray(std::uint32_t n)
        : n_(n), items_(static_cast<T*>(map_zero_pages(static_cast<std::size_t>(n) * sizeof(T)))) {}
    FreshArray(const FreshArray&) = delete;
    FreshArray& operator=(const FreshArray&) = delete;
    ~FreshArray() {
        for (std::uint32_t i = 0; i < made(); ++i) items_[i].~T();
        unmap_zero_pages(items_, static_cast<std::size_t>(n_) * sizeof(T));
    }
    // The next record never used before, made as T() (its index in `index`); false when all N were.
    bool claim(std::uint32_t& index) {
        std::uint32_t next = claimed_.load(std::memory_order_relaxed);
        do {
            if (next >= n_) return false;
        } while (!claimed_.compare_exchange_weak(next, next + 1, std::memory_order_relaxed));
        new (&items_[next]) T();
        for (std::uint32_t expected = next;
             !made_.compare_exchange_weak(expected, next + 1, std::memory_order_release, std::memory_order_relaxed);
             expected = next) {
        }
        index = next;
        return true;
    }
    // How many records exist: every index below was claimed and its record made.
    std::uint32_t made() const { return made_.load(std::memory_order_acquire); }
    T& operator[](std::uint32_t i) const { return items_[i]; }

private:
    std::uint32_t n_;
    T* items_;
    std::atomic<std::uint32_t> claimed_{0};
    std::atomic<std::uint32_t> made_{0};
};

// A ring of float samples for one producer thread and one consumer thread. Sizes are in samples.
class SpscRing {
public:
    explicit SpscRing(std::size_t min_capacity = 0) { reset_capacity(min_capacity); }
    // Not thread-safe: only before both sides start.
    void reset_capacity(std::size_t min_capacity) {
        std::size_t cap = 1;
        while (cap < min_capacity) cap <<= 1;
        buffer_.reset(new float[cap]);
        capacity_ = cap;
        mask_ = cap - 1;
        head_.store(0);
        tail_.store(0);
    }
    std::size_t capacity() const { return capacity_; }
    std::size_t available() const {
        return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
    }
    std::size_t free_space() const { return capacity_ - available(); }

    // Producer side: writes what fits, returns samples written.
    std::size_t write(const float* data, std::size_t count) {
        std::size_t head = head_.load(std::memory_order_relaxed);
        std::size_t tail = tail_.load(std::memory_order_acquire);
        std::size_t space = capacity_ - (head - tail);
        if (count > space) count = space;
        copy_in(head, data, count);
        head_.store(head + count, std::memory_order_release);
        return count;
    }
    // Producer side: writes zeros.
    std::size_t write_zeros(std::size_t count) {
        std::size_t head = head_.load(std::memory_order_relaxed);
        std::size_t tail = tail_.load(std::memory_order_acquire);
        std::size_t space = capacity_ - (head - tail);
        if (count > space) count = space;
        for (std::size_t i = 0; i < count; ++i) buffer_[(head + i) & mask_] = 0.0f;
        head_.store(head + count, std::memory_order_release);
        return count;
    }
    // Consumer side: reads up to count samples, returns samples read.
    std::size_t read(float* out, std::size_t count) {
        std::size_t tail = tail_.load(std::memory_order_relaxed);
        std::size_t head = head_.load(std::memory_order_acquire);
        std::size_t have = head - tail;
        if (count > have) count = have;
        std::size_t first = std::min(count, capacity_ - (tail & mask_));
        std::memcpy(out, buffer_.get() + (tail & mask_), first * sizeof(float));
        if (count > first) std::memcpy(out + first, buffer_.get(), (count - first) * sizeof(float));
        tail_.store(tail + count, std::memory_order_release);
        return count;
    }
    // Consumer side: drops everything buffered now.
    void clear_from_consumer() {
        tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release);
    }

private:
    void copy_in(std::size_t head, const float* data, std::size_t count) {
        std::size_t first = std::min(count, capacity_ - (head & mask_));
        std::memcpy(buffer_.get() + (head & mask_), data, first * sizeof(float));
        if (count > first) std::memcpy(buffer_.get(), data + first, (count - first) * sizeof(float));
    }
    std::unique_ptr<float[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t mask_ = 0;
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

// An intrusive stack: any number of producers push, one consumer takes everything at once (in the
// order pushed). Node must have a member `Node* stack_next`.
template <class Node>
class IntrusiveStack {
public:
    void push(Node* node) {
        Node* top = top_.load(std::memory_order_relaxed);
        do {
            node->stack_next = top;
        } while (
            !top_.compare_exchange_weak(top, node, std::memory_order_release, std::memory_order_relaxed));
    }
    // Returns the nodes oldest first, linked through stack_next.
    Node* take_all() {
        Node* list = top_.exchange(nullptr, std::memory_order_acquire);
        Node* reversed = nullptr;
        while (list) {
            Node* next = list->stack_next;
            list->stack_next = reversed;
            reversed = list;
            list = next;
        }
        return reversed;
    }
    bool empty() const { return top_.load(std::memory_order_acquire) == nullptr; }

private:
    std::atomic<Node*> top_{nullptr};
};

}  // namespace vorna::audio::lockfree
