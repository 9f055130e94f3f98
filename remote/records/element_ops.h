// The small operations on single playout elements: the empty element, clearing run-time handles,
// filling a song element from the archive, the overlay-volume default, the clipboard reset, the
// event code of a name and the media-kind tests of a name.
//
// Threading: plain functions on caller-owned records; the main program calls them on the
// user-interface thread, where its element lists and song table live.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"
#include "remote/records/song_record.h"

namespace vorna {

// What the element operations read of the song archive: records 0..N (record 0 is not a song) and
// the song count N. A count larger than the table is treated as the table's last index.
struct SongTableView {
    std::span<const song_record> songs;
    std::int32_t song_count = 0;

    // The highest song index that is both counted and inside the table.
    std::int32_t last_index() const;
};

// The empty element: all 972 bytes zero, then item date today (00:00), play mode 0, start point 0,
// stop point 5 (End), volume 1.0, validity rule "always" from today, break index -1.
void init_object(playout_element& e);

// A video-site link as an element: a stream (kind 9, no URL entry) with as_stream, else a video-site
// element (kind 10); the link as its file name, no second text, the URL-audio byte 255 with
// audio_only (0 without).
void set_video_site_link(playout_element& e, std::string_view link, bool audio_only, bool as_stream);

// Which run-time fields reset_object_handles clears: the spot program clears +320 as well.
enum class ElementHandles { studio, spot };
// Clears the run-time fields (stream, mixer channel, video player, video card, channel type, bitrate,
// sync handle and byte +524) without freeing anything; the caller frees open streams first.
void reset_object_handles(playout_element& e, ElementHandles handles = ElementHandles::studio);

// Fills a song element (kind 3) from song n of the archive; nothing happens when n is not in
// 1..song count. copy_date 1 (an element meant for list 1) also copies the song's scheduled time.
void element_from_song(std::int32_t n, playout_element& e, std::int32_t copy_date,
                       const SongTableView& songs);

// Looks for the first song not deleted (record state not -1) whose file name equals the element's
// file name, ignoring case and surrounding blanks, and fills the element from it. An empty file name
// or no match leaves the element unchanged. Errors are logged "Error on dammicanzonedaoggetto ".
void dammicanzonedaoggetto(playout_element& e, std::int32_t copy_date, const SongTableView& songs);

// For an element in an overlay play mode (3, 4, 5, 7, 8): start point 0 and stop point 5; a media
// file (kind 4) among them whose volume is exactly 0.0 or 1.0 takes the given overlay volume.
void apply_default_overlay_volume(playout_element& e, float volume);

// Copies the empty element into clipboard slots 0..512 (all slots of a shorter clipboard, such as the
// spot program's 40); slot 513 is not touched.
void clear_object_clipboard(std::span<playout_element> clipboard, const playout_element& empty_element);

// Sets the song index to 0 when it is below 0 or above the song count.
void check_object_song_index(playout_element& e, std::int32_t song_count);

// The event code of an event name (compared in lower case and trimmed): 1..4 for "ext<d>", 6 refrain,
// 7 reload, 8 delay, 9 commercial break, 10, 11, 12 live stream, 14, 15 agenda, 16 hour and 17 date
// announcement; 254 when nothing matches. A language text that is empty matches no name.
std::int32_t event_code_of_name(std::string_view name, const LanguageTexts& texts);

// Whether the element's file name has the extension ".vornas" (the program's media container); the
// spot program accepts ".vornas" anywhere in the name (letter case ignored).
enum class VornasTest { extension, anywhere };
bool is_vornas_object(const playout_element& e, VornasTest test = VornasTest::extension);

// Whether the path's extension, in lower case, is ".m3u".
bool is_m3u_file(std::string_view path);

}  // namespace vorna
