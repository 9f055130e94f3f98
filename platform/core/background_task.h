// A piece of work on a thread of its own, polled by its owner: finished, percentage done, cancel,
// and the result (a download, an unpacking, ...).
//
// Threading contract: start (the derived class's, through launch), result() and the destructor are
// called on the owner's thread; finished(), wait_for(), percent_done() and cancel() on any thread. The work
// runs on the task's thread and shares with the owner only the percentage and the cancel flag (atomics) and
// its result, which the owner reads after the thread has ended (result() waits for it).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace vorna {

template <class Result>
class BackgroundTask {
public:
    ~BackgroundTask() {  // cancels running work and waits for its thread
        cancel_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    bool finished() const { return finished_.load(); }
    // Waits until the work has finished or ms milliseconds have passed; whether it has finished.
    bool wait_for(int ms) {
        std::unique_lock lock(done_mutex_);
        return done_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return finished_.load(); });
    }
    int percent_done() const { return percent_.load(); }
    void cancel() { cancel_.store(true); }
    // The outcome; valid once finished() is true (waits for the thread when called earlier).
    const Result& result() {
        if (thread_.joinable()) thread_.join();
        return result_;
    }

protected:
    BackgroundTask() = default;

    // Runs work(percent, cancel) -> Result on the task's thread; an exception it throws becomes the
    // result failed(exception) makes. false when the task has been started before or its thread
    // could not start.
    template <class Work, class Failed>
    bool launch(Work work, Failed failed) {
        if (started_) return false;
        try {
            thread_ = std::thread([this, work = std::move(work), failed = std::move(failed)]() mutable {
                try {
                    result_ = work(percent_, static_cast<const std::atomic<bool>&>(cancel_));
                } catch (const std::exception& e) {
                    result_ = failed(e);
                }
                {
                    std::lock_guard lock(done_mutex_);
                    finished_.store(true);
                }
                done_.notify_all();
            });
        } catch (const std::system_error&) {
            return false;
        }
        started_ = true;
        return true;
    }

private:
    std::thread thread_;
    std::atomic<bool> finished_{false};
    std::mutex done_mutex_;
    std::condition_variable done_;
    std::atomic<bool> cancel_{false};
    std::atomic<int> percent_{0};
    bool started_ = false;
    Result result_;
};

}  // namespace vorna
