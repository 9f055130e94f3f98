// The search while typing, on its own thread.
#include "remote/songs/song_search_worker.h"

#include <shared_mutex>

#include "platform/core/errors.h"
#include "platform/core/log.h"

namespace vorna {

// Runs searches one at a time on a thread that the first start creates. A call to start stores its
// job in the single slot next_ and wakes run, which takes it out and searches without holding
// mutex_. Raising generation_ stops a pass under way, so the destructor raises it after setting
// stopping_, and its join waits only for the next check.
SongSearchWorker::~SongSearchWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        next_.reset();
    }
    ++generation_;
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::uint64_t SongSearchWorker::start(SongSearchCriteria criteria, std::int32_t today, Done done) {
    const std::uint64_t generation = ++generation_;
    criteria.available_only = false;
    {
        std::lock_guard lock(mutex_);
        // Overwrites a job not yet taken, so at most one waits.
        next_ = Job{generation, std::move(criteria), today, std::move(done)};
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
    return generation;
}

void SongSearchWorker::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || next_.has_value(); });
            if (stopping_) return;
            job = std::move(*next_);
            next_.reset();
        }
        try {
            SongSearchContext context;
            context.today = job.today;
            context.cancelled = [this, g = job.generation] { return generation_.load() != g; };
            std::vector<std::int32_t> found;
            {
                std::shared_lock table(archive_.mutex);  // read only: the change count stays
                found = search_song_table(archive_, job.criteria, index_, context);
            }
            // A stopped pass returns a partial list, so the generation is compared again: if
            // cancel has raised it from 5 to 6, job 5's result is dropped.
            if (generation_.load() == job.generation && job.done) job.done(job.generation, std::move(found));
        } catch (...) {
            write_debug_log("Error on search_songs (while typing) " +
                            error_report_text(error_info_of(std::current_exception()), ""));
        }
    }
}

}  // namespace vorna
