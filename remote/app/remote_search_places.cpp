// The main program's side of the remote search: the hit's file in the archive and here, and its place.
#include "remote/app/remote_search_places.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/main/main_pages.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/playlist_files.h"
#include "remote/records/element_ops.h"
#include "remote/rotation/random_files_list.h"
#include "remote/rotation/random_files_selection.h"
#include "remote/songs/song_tables.h"
#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/link_host.h"
#include "remote/studiolink/record_senders.h"

namespace vorna {

void ArchiveHitSources::fill_from_song(playout_element& element) {
    dammicanzonedaoggetto(element, 6, SongTableView{archive_.songs, archive_.song_count});
}

bool ArchiveHitSources::open_local_media(playout_element& element) {
    return media_ && media_->sound_header1(element, 1, false) != 0;
}

void PageHitDestination::place_hit(const playout_element& element, const std::string& name,
                                   std::function<void(HitPlacement)> then) {
    switch (pages_.shown_page()) {
        case 2:
            if (lists_) lists_->oggetto_inserisci(1, insert_position_, element);
            break;
        case 5:
            if (lists_) lists_->oggetto_inserisci(2, insert_position_, element);
            break;
        case 3:
            add_random_category(element, name);
            break;
        default:
            break;
    }
    then(HitPlacement::placed);
}

void PageHitDestination::add_random_category(const playout_element& e, const std::string& name) {
    const std::size_t last = std::min<std::size_t>(random_table_.size(), 5001);
    for (std::size_t i = 1; i < last; ++i) {
        const random_category_record& r = random_table_[i];
        if (r.entry_kind != 0 && r.entry_state != -1 && cut_and_trim(read_field(r.entry_name)) == name) {
            LinkHost& host = link_.host();
            host.show_message(host.text(5), name + "\r\n" + host.text(320), 0);
            return;
        }
    }
    for (std::size_t i = 1; i < last; ++i) {
        random_category_record& r = random_table_[i];
        if (r.entry_kind != 0 || r.entry_state == -1) continue;
        const bool minilist = is_minilist_name(name);
        r.entry_kind = minilist ? 2 : 4;
        write_field(r.entry_name, name);
        r.entry_cue = e.cue_points;
        r.entry_duration = e.cue_points.end - e.cue_points.start;
        r.reserved_164 = 0;
        r.entry_rule.hour_mask = 0x7FFFFFFF;
        r.entry_rule.day_flags = 127;
        r.entry_rule.month_mask = 4095;
        r.entry_rule.first_day = today_day_number();
        r.entry_state = 0;
        r.new_entry_mark = -1;
        const auto index = static_cast<std::int32_t>(i);
        if (random_rows_) random_rows_->add_selected_row(index, minilist ? 10 : (media_kind(name) == 1 ? 50 : 1));
        RecordTables tables{{}, 0, random_table_, {}};
        RemoteUpdate(link_, tables, index, 6);
        if (random_list_) random_list_->casuali_display(false);
        return;
    }
    write_debug_log("Remote search: no free random-file category for " + name);
}

}  // namespace vorna
