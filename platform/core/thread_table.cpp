// The table of worker-thread handles.
#include "platform/core/thread_table.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"

namespace vorna {

// Runs worker threads behind movable handles and keeps those handles in a fixed table. A worker
// and its handle share one small block: the worker sets its finished mark as its last step, and
// thread_is_running polls that mark, joining the thread and emptying the handle once it is set. An
// empty handle is what makes a table entry free, so take_thread_slot sweeps first and searches
// afterwards. An overwritten or destroyed handle joins an ended thread and detaches a running one,
// because std::thread terminates the program if it is dropped while joinable.
ThreadHandle& ThreadHandle::operator=(ThreadHandle&& other) noexcept {
    if (this != &other) {
        if (shared_) {
            if (finished()) {
                close();
            } else {
                let_go();
            }
        }
        thread_ = std::move(other.thread_);
        shared_ = std::move(other.shared_);
    }
    return *this;
}

ThreadHandle::~ThreadHandle() {
    if (!shared_) return;
    if (finished()) {
        close();
    } else {
        let_go();
    }
}

// The acquire load pairs with the release store in start_worker, so whoever sees true also sees
// what the worker wrote before it. An empty handle counts as finished.
bool ThreadHandle::finished() const { return !shared_ || shared_->finished.load(std::memory_order_acquire); }

long ThreadHandle::thread_id() const { return shared_ ? shared_->thread_id.load() : 0; }

void ThreadHandle::close() {
    if (thread_.joinable()) thread_.join();
    shared_.reset();
}

void ThreadHandle::let_go() {
    if (thread_.joinable()) thread_.detach();
    shared_.reset();
}

ThreadHandle start_worker(std::string name, std::function<void(std::int32_t)> entry, std::int32_t argument) {
    ThreadHandle h;
    auto shared = std::make_shared<ThreadHandle::Shared>();
    h.shared_ = shared;
    // The lambda holds its own reference to the block, so a detached worker can still set its
    // marks after the handle is gone.
    h.thread_ = std::thread([shared, name = std::move(name), entry = std::move(entry), argument] {
        shared->thread_id.store(static_cast<long>(::gettid()));
        guarded(name, [&] { entry(argument); });
        shared->finished.store(true, std::memory_order_release);
    });
    return h;
}

bool thread_is_running(ThreadHandle& handle) {
    if (!handle) return false;
    if (!handle.finished()) return true;
    handle.close();
    return false;
}

void wait_thread_end(ThreadHandle& handle, const std::function<void()>& process_events) {
    const std::int64_t start = app_clock().monotonic_ms();
    while (thread_is_running(handle)) {
        // The limit is tested between turns, so a long process_events call can stretch the wait
        // past 10 s. On time-out the handle stays open, which is how wait_for_all notices it.
        if (app_clock().monotonic_ms() - start >= 10'000) {
            write_debug_log("Timeout Thread " + std::to_string(handle.thread_id()));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (process_events) process_events();
    }
}

int ThreadTable::take_thread_slot() {
    // Called only for its side effect of emptying finished handles.
    for (ThreadHandle& h : entries_) thread_is_running(h);
    std::erase_if(displaced_, [](ThreadHandle& h) { return !thread_is_running(h); });
    for (int i = 0; i < kEntries; ++i) {
        if (!entries_[static_cast<std::size_t>(i)]) return i;
    }
    write_debug_log("No free thread!");
    return 0;
}

void ThreadTable::store(int entry, ThreadHandle handle) {
    if (entry < 0 || entry >= kEntries) {
        write_debug_log("Error on thread table entry " + std::to_string(entry) + " outside 0..50");
        displaced_.push_back(std::move(handle));
        return;
    }
    ThreadHandle& slot = entries_[static_cast<std::size_t>(entry)];
    if (thread_is_running(slot)) displaced_.push_back(std::move(slot));
    slot = std::move(handle);
}

void ThreadTable::wait_for_all(const std::function<void()>& process_events) {
    // The events processed while one thread is waited for may start another (a transfer the studio
    // answered just now), in an entry already passed: the rounds go on until one finds nothing new.
    // A thread that outlasted its time-out is not waited for again.
    std::vector<long> given_up;
    const auto wait_for = [&](ThreadHandle& h) {
        if (!thread_is_running(h) ||
            std::find(given_up.begin(), given_up.end(), h.thread_id()) != given_up.end())
            return false;
        wait_thread_end(h, process_events);
        if (h) given_up.push_back(h.thread_id());
        return true;
    };
    for (bool waited = true; waited;) {
        waited = false;
        // wait_for stands first in the || so that it runs for each entry even when waited is
        // already true.
        for (ThreadHandle& h : entries_) waited = wait_for(h) || waited;
        // By index: a thread displaced meanwhile is added to the list.
        for (std::size_t i = 0; i < displaced_.size(); ++i) waited = wait_for(displaced_[i]) || waited;
    }
}

}  // namespace vorna
