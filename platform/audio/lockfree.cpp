// The futex-backed wake-up signal of the audio kit's lock-free pieces.
#include "platform/audio/lockfree.h"

#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <new>

namespace vorna::audio::lockfree {

void* map_zero_pages(std::size_t bytes) {
    // mmap refuses a length of zero, so one byte is asked for; unmap_zero_pages() makes the same
    // adjustment.
    if (bytes == 0) bytes = 1;
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return block;
}

void unmap_zero_pages(void* block, std::size_t bytes) noexcept {
    if (block) ::munmap(block, bytes == 0 ? 1 : bytes);
}

void Signal::notify() {
    // The counter moves before the waiters are looked at, and the system call is skipped when none
    // is registered.
    seq_.fetch_add(1, std::memory_order_acq_rel);
    if (waiters_.load(std::memory_order_acquire) > 0) {
        syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&seq_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
                nullptr, 0);
    }
}

// Can return early, for instance when a system signal interrupts it, so callers check their
// condition again in a loop. The kernel compares the counter with the token once more before
// sleeping.
void Signal::wait(std::uint32_t token, std::chrono::nanoseconds timeout) {
    waiters_.fetch_add(1, std::memory_order_acq_rel);
    if (seq_.load(std::memory_order_acquire) == token) {
        if (timeout.count() < 0) {
            syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&seq_), FUTEX_WAIT_PRIVATE, token, nullptr,
                    nullptr, 0);
        } else {
            timespec ts{};
            // The nanosecond part must stay below one billion: 1.5 s becomes 1 s and 500,000,000
            // ns.
            ts.tv_sec = static_cast<time_t>(timeout.count() / 1'000'000'000);
            ts.tv_nsec = static_cast<long>(timeout.count() % 1'000'000'000);
            syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&seq_), FUTEX_WAIT_PRIVATE, token, &ts,
                    nullptr, 0);
        }
    }
    waiters_.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace vorna::audio::lockfree
