// The archive window's search while the operator types, on a thread of its own: each keystroke's
// search replaces the one before it (which stops at its next check, every 1024 songs), and only the
// newest result is handed back. The pass itself is search_song_table with the worker's own folded
// texts; the availability test, which reads the element lists of the user-interface thread, is left
// to the caller (criteria.available_only is ignored here).
//
// Threading contract: start, cancel and generation are called on the user-interface thread. The
// worker reads the song table only while it holds the table's mutex, shared (the rule of SongTables
// for a reader off the user-interface thread); the user-interface thread's writers wait for at most one
// pass. `done` runs on the worker thread with the generation of its search; the caller posts the
// result to its own thread and drops it when a newer search has started meanwhile. The destructor
// stops the thread and waits for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "remote/songs/song_search.h"
#include "remote/songs/song_tables.h"

namespace vorna {

class SongSearchWorker {
public:
    using Done = std::function<void(std::uint64_t generation, std::vector<std::int32_t> found)>;

    explicit SongSearchWorker(SongTables& archive) : archive_(archive) {}
    ~SongSearchWorker();
    SongSearchWorker(const SongSearchWorker&) = delete;
    SongSearchWorker& operator=(const SongSearchWorker&) = delete;

    // Starts a search; the one under way, if any, stops. Returns the new search's generation.
    std::uint64_t start(SongSearchCriteria criteria, std::int32_t today, Done done);
    // Drops the search under way and any waiting one.
    void cancel() { ++generation_; }
    std::uint64_t generation() const { return generation_.load(); }

private:
    struct Job {
        std::uint64_t generation = 0;
        SongSearchCriteria criteria;
        std::int32_t today = 0;
        Done done;
    };
    void run();

    SongTables& archive_;
    std::atomic<std::uint64_t> generation_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> next_;  // guarded by mutex_
    bool stopping_ = false;    // guarded by mutex_
    SongSearchIndex index_;    // the worker thread's alone
    std::thread thread_;
};

}  // namespace vorna
