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
template <class T>
class MpmcQueue {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit MpmcQueue(std::size_t capacity_pow2)
        : mask_(capacity_pow2 - 1), cells_(new Cell[capacity_pow2]) {
        for (std::size_t i = 0; i < capacity_pow2; ++i) cells_[i].seq.store(i, std::memory_order_relaxed);
    }
    bool try_push(const T& value) {
        std::size_t pos = tail_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[pos & mask_];
            std::size_t seq = cell.seq.load(std::memory_order_acquire);
            auto diff = static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos);
            if (diff == 0) {
                if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    cell.value = value;
                    cell.seq.store(pos + 1, std::memory_order_release);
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
            std::size_t seq = cell.seq.load(std::memory_order_acquire);
            auto diff = static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos + 1);
            if (diff == 0) {
                if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    value = cell.value;
                    cell.seq.store(pos + mask_ + 1, std::memory_order_release);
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
        std::atomic<std::size_t> seq;
        T value;
    };
    std::size_t mask_;
    std::unique_ptr<Cell[]> cells_;
    alignas(64) std::atomic<std::size_t> tail_{0};
    alignas(64) std::atomic<std::size_t> head_{0};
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
