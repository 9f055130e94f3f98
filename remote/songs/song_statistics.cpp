// Song statistics: dates and counters of a scheduled, played or refrain song and of the songs that
// share its artist or title stem; the studio's relayed plays (CMD_SONG_PLAYED).
#include <cstring>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "remote/records/command_codes.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

// Records one event of a song in the song table and spreads its date to related songs.
// aggiornastatcanzone classifies the event, updates the song's own dates and counters, adds a hit
// to the history, then walks the table and dates every song in use whose artist or title stem
// matches directly or by alias. The table stays locked throughout; the list row and the studio are
// told afterwards. handle_song_played turns a received record into an element and feeds it through
// the same method.
enum class StatEvent { refrain, scheduled, played };

std::string lower_text(const char* field, std::size_t width) {
    return ansi_lower_case(song_text(field, width));
}

}  // namespace

void SongArchive::aggiornastatcanzone(const playout_element& e, std::int32_t kind) {
    const std::int64_t started = app_clock().monotonic_ms();
    int lastsub = 0;
    std::int32_t index_handled = 0;
    try {
        // The element's modes take precedence over kind: start mode 2 with stop mode 3 is a
        // refrain even when kind is 1. Otherwise 1 means scheduled and any other value played.
        const StatEvent event = (e.element_properties.start_mode == 2 && e.element_properties.stop_mode == 3)
                                    ? StatEvent::refrain
                                    : (kind == 1 ? StatEvent::scheduled : StatEvent::played);
        lastsub = 1;
        const double t = e.item_date;
        const std::int32_t i = e.song_index;
        index_handled = i;
        if (i < 1 || i > archive_.song_count || static_cast<std::size_t>(i) >= archive_.songs.size()) return;

        // Exclusive, because dates and counters are written below while the search thread may be
        // reading the table under a shared lock.
        std::unique_lock lock(archive_.mutex);
        song_record& s = archive_.songs[static_cast<std::size_t>(i)];
        const std::string artist = lower_text(s.artist, sizeof s.artist);
        // Without this test, a song lacking an artist would match every other song lacking one and
        // date them all.
        if (artist.empty()) return;
        std::string title = lower_text(s.title, sizeof s.title);
        if (title.empty()) return;
        title = title_stem(title);
        const std::string artist_aliases = lower_text(s.artist_alias, sizeof s.artist_alias);
        const std::string title_aliases = lower_text(s.title_alias, sizeof s.title_alias);
        lastsub = 2;

        const std::string parts = vb_format_date(t, "General Date") + " to " + artist + " - " + title;
        std::string log;
        bool send = false;
        switch (event) {
            case StatEvent::refrain:
                // The same-minute test in each case returns before anything is changed, so a
                // repeated event is not counted twice. For a refrain, the date compared is the one
                // the loop below writes, since the loop also visits song i itself.
                if (date_diff_minutes(t, s.title_last_refrain) == 0) return;
                log = "Set stat refrain " + parts;
                break;
            case StatEvent::scheduled:
                if (date_diff_minutes(app_clock().now(), t) < 0 ||
                    date_diff_minutes(t, s.scheduled_time) == 0)
                    return;
                log = "Set stat scheduled " + parts;
                s.scheduled_time = t;
                // Counts down to 0 and stays there, while schedule_count keeps rising.
                if (s.hit_schedules_left > 0) --s.hit_schedules_left;
                ++s.schedule_count;
                // handle_song_played builds its elements as any_file, so a relayed event is not
                // sent back to the studio.
                send = e.kind != element_kind::any_file;
                break;
            case StatEvent::played:
                if (date_diff_minutes(t, s.last_play) == 0) return;
                log = "Set stat play " + parts;
                s.last_play = t;
                if (s.plays_left > 0) --s.plays_left;
                ++s.play_count;
                break;
        }
        const bool refresh_row = event != StatEvent::refrain && s.record_state == 0;
        lastsub = 3;
        if (song_is_hit(s, today_day_number())) {
            auto history = archive_.song_statistics.all();
            // Entry 0 is the newest: old entry 0 moves to 1, 1 to 2, and the last one drops out.
            // The ranges overlap, hence memmove.
            std::memmove(history.data() + 1, history.data(),
                         (history.size() - 1) * sizeof(song_statistics_entry));
            history[0] = song_statistics_entry{i, t};
        }

        const std::int32_t last = last_used_locked();
        for (std::int32_t j = 1; j <= last; ++j) {
            lastsub = 4;
            index_handled = j;
            song_record& o = archive_.songs[static_cast<std::size_t>(j)];
            if (!song_in_use(o)) continue;
            // (The record is packed: its dates are set by member, never through a pointer.)
            auto set_artist_date = [&] {
                if (event == StatEvent::refrain)
                    o.artist_last_refrain = t;
                else if (event == StatEvent::scheduled)
                    o.artist_scheduled_time = t;
                else
                    o.artist_last_play = t;
            };
            auto set_title_date = [&] {
                if (event == StatEvent::refrain)
                    o.title_last_refrain = t;
                else if (event == StatEvent::scheduled)
                    o.title_scheduled_time = t;
                else
                    o.title_last_play = t;
            };
            const std::string other_artist = lower_text(o.artist, sizeof o.artist);
            if (other_artist == artist) set_artist_date();
            // A result of 0 counts as a match. A song that matches both directly and by alias is
            // set twice to the same date, which changes nothing.
            if (checkalias(artist, other_artist, lower_text(o.artist_alias, sizeof o.artist_alias),
                           artist_aliases) == 0)
                set_artist_date();
            lastsub = 8;
            const std::string other_title = title_stem(lower_text(o.title, sizeof o.title));
            if (other_title == title) set_title_date();
            if (checkalias(title, other_title, lower_text(o.title_alias, sizeof o.title_alias),
                           title_aliases) == 0)
                set_title_date();
        }
        // Released before the calls below, so that neither the list refresh nor the studio link
        // runs while other threads wait for the table.
        lock.unlock();

        if (refresh_row && rows_) rows_->refresh_song_list_item(kSongListAll, i);
        if (send && ports_.studio) {
            // The record travels as its raw bytes after the two code bytes, and handle_song_played
            // copies the same struct back, so a change to its layout changes the message format.
            const song_play_record record{0, 1, i, 0, t};
            std::string payload;
            payload += static_cast<char>(CMD_COMMAND);
            payload += static_cast<char>(CMD_SONG_PLAYED);
            payload.append(reinterpret_cast<const char*>(&record), sizeof record);
            ports_.studio->send_to_studio(std::move(payload));
        }
        write_debug_log(log + " - Elapsed " + std::to_string(app_clock().monotonic_ms() - started) + " ms");
    } catch (...) {
        write_debug_log("Error on aggiornastatcanzone " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}) +
                        " - lastsub=" + std::to_string(lastsub) +
                        " - indexcanzone=" + std::to_string(index_handled));
    }
}

void SongArchive::handle_song_played(std::string_view parameters) {
    // Only a record that is too short is refused; bytes beyond its size are ignored.
    if (parameters.size() < sizeof(song_play_record)) {
        write_debug_log("Short record CMD_SONG_PLAYED: " + std::to_string(parameters.size()) + " of " +
                        std::to_string(sizeof(song_play_record)) + " bytes, ignored");
        return;
    }
    std::memcpy(&play_scratch_, parameters.data(), sizeof play_scratch_);
    const song_record* s = song(play_scratch_.song_index);
    if (!s) return;
    // A date within the minute of the song's scheduled_time is taken as already recorded, whatever
    // the event kind.
    if (date_diff_minutes(play_scratch_.date, s->scheduled_time) == 0) return;
    playout_element e{};
    e.kind = element_kind::any_file;
    e.song_index = play_scratch_.song_index;
    e.item_date = play_scratch_.date;
    aggiornastatcanzone(e, play_scratch_.event_kind);
}

}  // namespace vorna
