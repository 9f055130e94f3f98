// Port: the song rotation as the playlist editor, the podcast renderer and the random-song window ask
// of it (provided by the rotation's engine).
//
// Lists: 0 the player and podcast list, 1 the list edited for the studio, 2 the live list; places
// 1..512.
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class SongRotation {
public:
    virtual ~SongRotation() = default;
    // CanzoneTrasformaGenere: the request at that place becomes a song of the archive (count_flag 0:
    // result 0; a folder request: -1 when a file was found, 0 when not), or, with a count_flag other
    // than 0, the number of songs the random-song window's request (element template 2) matches at
    // that place.
    virtual std::int32_t CanzoneTrasformaGenere(int list, int position, int count_flag) = 0;
    // Count mode for a request the caller holds.
    virtual std::int32_t count_matching_songs(int list, int position, const playout_element& request) = 0;
    // A song the rotation chose (kind 3 with item flag bit 0) becomes its request again.
    virtual void revert_rotation_song(playout_element& element) = 0;
    // The editor's two commands on a list: every chosen song back to its request; and the fill: the
    // same, then every request in list order becomes a song (marked with item flag bit 0), one request
    // per turn of the event loop under the progress window, which stops the fill when closed. done
    // gets the number of requests that became songs.
    virtual void revert_rotation(int list) = 0;
    virtual void fill_rotation(int list, std::function<void(int chosen)> done) = 0;
    // The podcast renderer's play history (entry 0 the newest) for list 0's language alternation; it
    // must stay valid until replaced (an empty span: none).
    virtual void set_play_history(std::span<const playout_element> history) = 0;
    // count_songs: the hit-list counters again (after a load, after the hit-list controls changed).
    virtual void count_songs() = 0;
    // The hour of the last request run (0..23), which the archive window's availability test reads.
    virtual std::int32_t current_hour() const = 0;
};

}  // namespace vorna
