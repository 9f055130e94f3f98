// The song archive's slice of a program's state: the mirror of the studio's songs with its work
// records, the hit-play history, the genre names, the holiday table of the validity rules and the
// working arrays that have one entry per song.
//
// Threading contract: the user-interface thread owns the slice. Every writer of songs, song_count
// and song_work takes `mutex` around its change (the archive loader, the studio's commands, the
// statistics, a song deleted by the studio), and so does the song-import worker, the one reader off
// the user-interface thread, around its scans and around adding a song; a reader on the
// user-interface thread needs no lock unless it must not see a song appear during its scan. Other
// subsystems read the table and change it only through SongArchive. The other tables belong to the
// user-interface thread alone.
//
// The table counts its changes (mutex.changes()), so that what is made from the songs (the search's
// folded texts) knows when to look at them again: a lock of `mutex` taken to write counts one when it
// is released, and so does taking a song through the non-const song_at (the pre-listen window edits
// the song it shows in place). A reader that changes nothing takes the mutex shared
// (std::shared_lock; readers still take it one at a time) and leaves the count alone. A writer that
// does neither calls songs_changed().
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "remote/records/fixed_table.h"
#include "remote/records/record_table.h"
#include "remote/records/song_record.h"

namespace vorna {

inline constexpr std::size_t kSongTableSize = 20481;  // songs 0..20480 at start-up

// The song table's mutex, which counts the changes of the table: each release of a lock taken to
// write (lock) counts one; a lock taken to read (lock_shared) does not. Only one holder at a time
// either way.
class SongTableMutex {
public:
    void lock() { mutex_.lock(); }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() {
        count_change();
        mutex_.unlock();
    }
    void lock_shared() { mutex_.lock(); }
    bool try_lock_shared() { return mutex_.try_lock(); }
    void unlock_shared() { mutex_.unlock(); }

    void count_change() { changes_.fetch_add(1, std::memory_order_release); }
    // The number of changes so far; any thread.
    std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

private:
    std::mutex mutex_;
    std::atomic<std::uint64_t> changes_{0};
};

struct SongTables {
    SongTables();

    // Records 0..song_count (re-dimensioned by the archive loader): record 0 is the pre-listen
    // window's work record. Zero records take no memory until written (see RecordTable). The table
    // never holds fewer records than at start-up: after an archive of fewer songs the records beyond
    // song_count stay empty, free for the songs the program adds (take_record).
    RecordTable<song_record> songs;
    std::int32_t song_count = 0;
    FixedTable<song_record, 3> song_work;  // 0 the blank record, 1 the spare, 2 the receive buffer
    mutable SongTableMutex mutex;          // taken by every writer of the three above
    // A change made without `mutex` and without song_at.
    void songs_changed() { mutex.count_change(); }
    // Counts the changes of which file name stands at which index (a new table, a record from the
    // studio, a song deleted or added), for lookups built from the names: one built at this count
    // still holds. Changed by the same writers; read by any thread.
    std::atomic<std::uint64_t> names_version{0};
    void names_changed() { names_version.fetch_add(1, std::memory_order_relaxed); }

    FixedTable<song_statistics_entry, 1025> song_statistics;  // hit-play history, newest first
    FixedTable<std::string, 513> song_genre_names;
    FixedTable<std::int32_t, 16> holiday_table;

    // Working arrays with one entry per song 0..song_count, erased and re-dimensioned with the table
    // (resize_work_arrays): the rotation's candidate and score lists and the import's new songs.
    std::vector<std::int32_t> rotation_candidates;
    std::vector<std::int32_t> rotation_scores;
    std::vector<std::int32_t> imported_songs;

    // The song at index 1..song_count, nullptr for any other index. The non-const form is a writer's
    // and counts a change.
    song_record* song_at(std::int64_t index);
    // A new song's record at index 1..songs.size()-1: an index beyond song_count (an empty record
    // after the loaded songs) joins the table, song_count growing to it. nullptr for any other index.
    // The caller holds `mutex` and calls names_changed once the record holds its file name.
    song_record* take_record(std::int64_t index);
    const song_record* song_at(std::int64_t index) const;

    // The table as start-up creates it: 20,481 zero records (song count 20,480), the three work
    // records zero and the working arrays at the table's size. The records are a fresh zero block,
    // so that the start-up writes none of the table's 21 MB.
    void create();
    // Erases the working arrays and dimensions them to 0..count (all entries zero).
    void resize_work_arrays(std::int32_t count);
};

}  // namespace vorna
