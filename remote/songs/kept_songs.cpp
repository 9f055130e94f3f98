// Keeping the song import's new songs across a newly loaded song archive.
#include "remote/songs/kept_songs.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/core/log.h"

namespace vorna {

// Copies whole records under the table lock, so the result stays usable after a load swaps the
// table out. An index without a record, or whose record names no file, is skipped; the order
// follows indices.
std::vector<KeptSong> songs_to_keep(const SongArchive& archive, const std::vector<std::int32_t>& indices) {
    std::vector<KeptSong> kept;
    std::lock_guard lock(archive.table_mutex());
    for (std::int32_t index : indices) {
        const song_record* s = archive.tables().song_at(index);
        if (s && song_in_use(*s)) kept.push_back({index, *s});
    }
    return kept;
}

std::vector<std::int32_t> keep_songs(SongArchive& archive, const std::vector<KeptSong>& songs,
                                     std::vector<std::int32_t>& put_back) {
    std::vector<std::int32_t> now;
    if (songs.empty()) return now;
    std::lock_guard lock(archive.table_mutex());
    SongTables& t = archive.tables();
    // File name to index, built once for the whole run. emplace keeps the lowest index when two
    // records share a name. Records in state -1 are left out, so a kept song whose only namesake
    // is in that state is put back.
    std::unordered_map<std::string, std::int32_t> by_name;
    for (std::int32_t i = 1; i <= t.song_count; ++i) {
        const song_record* s = t.song_at(i);
        if (s && song_in_use(*s) && s->record_state != -1) by_name.emplace(song_text(s->file_name), i);
    }
    for (const KeptSong& k : songs) {
        const std::string name = song_text(k.record.file_name);
        if (const auto held = by_name.find(name); held != by_name.end()) {
            now.push_back(held->second);
            continue;
        }
        const song_record* own = t.song_at(k.index);
        const std::int32_t index = own && !song_in_use(*own) ? k.index : archive.free_song_index();
        song_record* target = t.song_at(index);
        if (!target) {
            write_debug_log("The new song " + name + " is not kept in the loaded archive: no free record");
            continue;
        }
        *target = k.record;
        // The record may land at another index than it was copied from, and send_song_record and
        // handle_song_record identify a song by this field.
        target->own_index = index;
        // A second kept song of the same name now finds this index instead of taking another
        // record.
        by_name.emplace(name, index);
        put_back.push_back(index);
        now.push_back(index);
    }
    if (!put_back.empty()) t.names_changed();
    return now;
}

}  // namespace vorna
