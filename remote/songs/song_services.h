// What the song archive, the tag trailer and the tag readers ask of the rest of the program: the
// message window, the archive window's lists, the rotation's per-song arrays, the studio link and the
// media opener. Each member may be left empty; the step that needs it is then skipped (window
// refreshes) or done in the plain form its comment names.
//
// Threading: show_message, send_to_studio, find_in_folder_list, open_media and the two tag helpers are
// also called from the song-import worker (nuova_canzone, the trailer writers), so they must be safe
// on any thread (show_message posts to the main window when called off it). The window and rotation
// members are called on the user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "remote/records/list_numbers.h"
#include "remote/records/song_record.h"
#include "remote/records/tag_trailer.h"

namespace vorna {

// Tag values that the import window may impose on new songs (bit 1 of the import's tag options).
struct ImportTagValues {
    std::int32_t language = 0;
    std::string genre;
    std::int32_t year = 0;
    std::int32_t rate = 0;
};

// List numbers of the song archive window in the shared list-view array.
inline constexpr int kSongListAll = list_number::songs;
inline constexpr int kSongListFound = list_number::song_search;

struct SongServices {
    // The message window: title, text, kind (0 an error). Empty: the text goes to the debug log.
    std::function<void(const std::string& title, const std::string& text, int kind)> show_message;
    // The shared wrong-version message for a data file. Empty: logged.
    std::function<void(const std::string& path, float version)> report_wrong_file_version;

    // The song archive window.
    std::function<void()> refresh_genre_filters;  // aggiorna_cbgenere
    std::function<void()> rebuild_song_list;      // listacanzoniricarica
    std::function<void(int list, std::int32_t index)> add_song_list_item;
    std::function<void(int list, std::int32_t index)> refresh_song_list_item;
    std::function<void(int list, std::int32_t index)> remove_song_list_item;
    std::function<void()> restart_song_list_timer;  // the 250 ms one-shot aggiornalistacanzoni

    // The rotation: its per-song arrays follow the table's new size; count_songs recounts the hit
    // list (empty: the archive counts itself, see SongArchive::count_songs).
    std::function<void(std::int32_t song_count)> song_table_resized;
    std::function<void()> count_songs;

    // Slot 0 of the studio link: sends one payload (0xF8, code, parameters; no closing zero byte)
    // when the slot is connected and ready, nothing otherwise, and paces the link as it needs.
    std::function<void(std::string payload)> send_to_studio;

    // sound_header1 for a file element (folder, file name) with the given flags (0x101 open and read
    // the tags, 0x141 without tags): fills the 879-byte tag record (cue points from the analysis,
    // the rest from the file's trailer or standard tags). False when the media cannot be opened.
    std::function<bool(const std::string& folder, const std::string& file_name, std::uint32_t flags,
                       tag_trailer& tag)>
        open_media;
    // tags_from_file_name and assegnatagacanzone of the pre-listen window; empty: the plain forms of
    // tags_from_file_name_plain and trailer_to_song_plain below.
    std::function<void(tag_trailer& tag, const std::string& file_name)> tags_from_file_name;
    std::function<void(const tag_trailer& tag, song_record& song)> assegnatagacanzone;
    // The import window's tag values; false when it supplies none.
    std::function<bool(ImportTagValues& values)> import_tag_values;
    // The folder list: the stored folder (ending with "\") that holds the file, "" when none does.
    std::function<std::string(const std::string& file_name)> find_in_folder_list;
};

// An empty artist and title of the record from the file's base name split at the first " - " (else
// "_-_"): artist before, title after; without a separator both get the base name (the artist its first
// 60 characters, the title its last 60).
void tags_from_file_name_plain(tag_trailer& tag, const std::string& file_name);
// The trailer's values into the song record: artist and title when not empty, cue points, year (the
// trailer's when above 1900, else the current year), language when set, genres, texts, numbers when not
// 0, validity rule and flag byte; ";" removed from the copied texts.
void trailer_to_song_plain(const tag_trailer& tag, song_record& song);

}  // namespace vorna
