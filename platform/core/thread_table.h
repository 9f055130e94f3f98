// The table of worker-thread handles: finished threads are reaped when a slot is taken, and the
// program's end waits for the running ones (at most 10 s each).
//
// Threading contract: ThreadTable, thread_is_running and wait_thread_end are used on the
// user-interface thread only (threads are started there). The workers never touch the table: each
// only sets its own "finished" mark, which the table reads through the handle.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vorna {

// The handle of one worker thread. Closing it joins the ended thread; a handle destroyed while its
// thread still runs lets the thread go on by itself (it owns everything it uses).
class ThreadHandle {
public:
    ThreadHandle() = default;
    ThreadHandle(ThreadHandle&&) noexcept = default;
    ThreadHandle& operator=(ThreadHandle&& other) noexcept;
    ~ThreadHandle();

    // Whether the handle is open (not null).
    explicit operator bool() const { return static_cast<bool>(shared_); }
    // Whether the thread has returned from its start routine.
    bool finished() const;
    // The system's id of the thread (0 until the thread has started).
    long thread_id() const;

private:
    friend ThreadHandle start_worker(std::string name, std::function<void(std::int32_t)> entry,
                                     std::int32_t argument);
    friend bool thread_is_running(ThreadHandle& handle);

    struct Shared {
        std::atomic<bool> finished{false};
        std::atomic<long> thread_id{0};
    };
    void close();   // joins; the thread has ended
    void let_go();  // detaches a thread that still runs

    std::thread thread_;
    std::shared_ptr<Shared> shared_;
};

// Starts a worker thread running entry(argument). The start routine is guarded: an exception is
// logged as "Error on <name> ..." and ends the thread normally.
ThreadHandle start_worker(std::string name, std::function<void(std::int32_t)> entry, std::int32_t argument);

// True while the thread of the handle runs; otherwise closes the handle, clears it and returns false.
// A null handle gives false.
bool thread_is_running(ThreadHandle& handle);

// Waits until the thread has ended, pausing 1 ms and running process_events on every turn; after 10 s
// of the monotonic clock it logs "Timeout Thread " and the thread's id and stops waiting (the thread
// is left running).
void wait_thread_end(ThreadHandle& handle, const std::function<void()>& process_events);

class ThreadTable {
public:
    static constexpr int kEntries = 51;

    // Reaps every finished thread, then returns the first free entry. With none free it logs
    // "No free thread!" and returns 0.
    int take_thread_slot();

    // Stores the handle of a thread just started at the entry take_thread_slot gave. A thread still
    // running in that entry (the table was full) stays tracked and is waited for at the end too.
    void store(int entry, ThreadHandle handle);

    // The handle in entry i (0..50).
    ThreadHandle& entry(int i) { return entries_.at(static_cast<std::size_t>(i)); }

    // At program end: waits for every entry 0..50 in order, then for the displaced threads, and again
    // for the threads those waits' events started, until none is left running (one that outlasts its
    // time-out is left).
    void wait_for_all(const std::function<void()>& process_events);

private:
    std::array<ThreadHandle, kEntries> entries_;
    std::vector<ThreadHandle> displaced_;
};

}  // namespace vorna
