// The main program's side of the remote search: the hit's file in the archive and here, and its place.
#include "remote/app/remote_search_places.h"

#include "remote/audio/element_media.h"
#include "remote/main/main_pages.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/records/element_ops.h"
#include "remote/rotation/random_category_adds.h"
#include "remote/songs/song_tables.h"

namespace vorna {

// Looks a remote search hit up in the song archive, tests whether the audio engine opens its file,
// and puts it in the list or the random categories that belong to the main tab strip's page.
void ArchiveHitSources::fill_from_song(playout_element& element) {
    dammicanzonedaoggetto(element, 6, SongTableView{archive_.songs, archive_.song_count});
}

bool ArchiveHitSources::open_local_media(playout_element& element) {
    // Without an audio engine the null test ends this with false; otherwise a non-zero result
    // counts as opened.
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
            if (categories_) categories_->add_random_category(element, name);
            break;
        default:
            break;
    }
    // Runs on every path, also when the page took nothing, and must hold a callable.
    then(HitPlacement::placed);
}

}  // namespace vorna
