// The list files of the main program: playlists (".vornap") and minilists (".mpl") with their header
// lines, live-list groups (".grp"), m3u lists (".m3u", ".m3u8", read only), the folders and transfer
// kinds they belong to, the names the editor gives playlists, and the readers that repair every element
// for this machine (leggi_playlist) before it goes into an element list.
//
// Files are written whole to a temporary file and renamed over the old one. A reader checks a file
// (version, header lines, whole records) before it changes a list or a header; an element list never
// gets a hole, and a name joined onto a folder never leaves that folder.
//
// Threading: user-interface thread only (the editor's commands, the live list, the message hub, the
// podcast renderer), like the element lists and tables in RemoteState that these functions change.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "remote/playlists/breaks_import.h"
#include "remote/playlists/minilist_lengths.h"
#include "remote/playlists/playlist_tables.h"
#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"

namespace vorna {

class ElementListDisplay;
class ElementListEdits;
class LanguageTexts;
class ExpectedTimes;
class RandomDraw;
class SongPlayStatistics;
class StudioUploads;

// ---- folders and transfer kinds -----------------------------------------------------------------------

// The transfer kind a list file is sent to the studio with, by its folder; 19 for a playlist's picture.
namespace list_transfer_kind {
inline constexpr int playlist = 2;
inline constexpr int picture = 19;
inline constexpr int archive = 26;
inline constexpr int generator = 27;
inline constexpr int group = 28;
}  // namespace list_transfer_kind

// <App>/Download/Playlist/, .../Playlist/Archives/, .../Playlist/Generator/ and <App>/Download/Grp/.
std::string playlist_folder();
std::string playlist_archive_folder();
std::string playlist_generator_folder();
std::string group_folder();
// The transfer kind of a local folder (compared ignoring letter case; 2 for any other folder), and the
// folder of a transfer kind (2, 26, 27, 28; empty for any other kind).
int transfer_kind_of_folder(std::string_view folder);
std::string folder_of_transfer_kind(int kind);

// ".vornap" anywhere in the name, and the extensions ".mpl", ".m3u" and ".m3u8" (letter case ignored).
bool is_playlist_name(std::string_view name);
bool is_minilist_name(std::string_view name);
bool is_m3u_name(std::string_view name);
// A name that is joined onto a folder, as the file name it may be there: its file-name part (after the
// last "\" or "/"); empty when that names no file ("", "." or "..").
std::string list_file_name_part(std::string_view name);

// ---- file images ----------------------------------------------------------------------------------------

inline constexpr int kListLastPlace = 512;  // places 1..512 of an element list
inline constexpr std::size_t kGroupReservedBytes = 28;

// What the front of a playlist or minilist file holds.
struct PlaylistImage {
    float version = 0.0f;
    std::string title;
    std::string subtitle;
    std::int32_t options = 0;
    std::int32_t total_seconds = 0;
    std::size_t records_offset = 0;  // the first record starts here
    std::size_t record_count = 0;    // whole records after the header lines
    std::size_t ignored_bytes = 0;   // bytes of a last record the file cuts short
};

// The version, the three header lines and the record area of a playlist or minilist file; nullopt when
// the file is shorter than its version or a header line has no line end. The version is returned as
// found: the caller decides whether it accepts it.
std::optional<PlaylistImage> parse_playlist_image(std::span<const std::uint8_t> bytes);

// A playlist or minilist file: version 8.81, the line of the two texts in double quotes, the options
// line, the total-length line, then the 972 bytes of every place that holds an element. A double quote
// in a text is written as "'" and CR and LF are left out, so that the lines read back as written and the
// records start where the reader looks for them.
std::vector<std::uint8_t> playlist_file_bytes(std::string_view title, std::string_view subtitle,
                                              std::int32_t options, std::int32_t total_seconds,
                                              std::span<const playout_element> places);
// A group file: version 8.81, the 28 reserved bytes, the 972 bytes of every place holding an element.
std::vector<std::uint8_t> group_file_bytes(std::span<const std::uint8_t, kGroupReservedBytes> reserved,
                                           std::span<const playout_element> places);

// The records of an open list file, one after the other.
class ListRecordReader {
public:
    ListRecordReader(std::span<const std::uint8_t> bytes, std::size_t offset);
    // No whole record left.
    bool at_end() const { return bytes_.size() - pos_ < sizeof(playout_element); }
    // The next whole record; false at the end.
    bool next(playout_element& element);
    // Bytes after the last whole record.
    std::size_t tail_bytes() const { return bytes_.size() - pos_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_;
};

// The lines of an m3u list. An ".m3u8" file, and any file that starts with the UTF-8 byte-order mark, is
// UTF-8 text and is converted to the ANSI code page; other files keep their bytes. Lines end with CR LF
// or LF.
class M3uReader {
public:
    M3uReader(std::string_view file_bytes, bool utf8);
    bool at_end() const { return pos_ >= text_.size(); }
    // The next line without its line end; empty at the end.
    std::string next_line();

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// ---- playlist names -------------------------------------------------------------------------------------

// What the editor's controls give a playlist's name.
struct PlaylistNameParts {
    int start_hour = 0;  // 0..23
    int end_hour = 23;
    std::array<bool, 7> days{};  // Sunday .. Saturday
    // Exclusion pairs: odd/even days, odd/even weeks, not on holidays/holidays only.
    std::array<std::array<bool, 2>, 3> pairs{};
    std::string title;
    std::optional<std::pair<std::int32_t, std::int32_t>> date_range;  // first and last day number
};

// The two-letter code of a weekday (0 Sunday .. 6 Saturday): the first two letters of its short name.
std::string weekday_code(int weekday);
// The two-character code of box 0 or 1 of pair 0..2: UI texts 508, 509 (days), 511, 687 (weeks), the
// bytes 0x80 0x80 and "++" (holidays). A code is always two characters long (cut, or filled with "-"),
// so that the codes of a name stay at their positions.
std::string pair_code(const LanguageTexts& texts, int pair, int box);
// hh hh "-" 14 weekday characters, 6 pair characters, "_", the cleaned title, the date range
// "__ddmmyy__ddmmyy" when there is one, ".vornap".
std::string playlist_file_name(const PlaylistNameParts& parts, const LanguageTexts& texts);
// The cleaned, trimmed title + ".mpl"; empty when nothing is left of the title.
std::string minilist_file_name(std::string_view title);

// The fields of a name made by playlist_file_name (any of them empty when the name is shorter).
struct PlaylistNameFields {
    std::string hours;          // characters 1-4
    std::string weekday_codes;  // characters 6-19
    std::string pair_codes;     // characters 20-25
    std::string title;          // after the first "_" up to the date range or the extension
    std::string first_day;      // ddmmyy of the date range
    std::string last_day;
};
PlaylistNameFields split_playlist_file_name(std::string_view name);

// The whole seconds of the elements' durations (at most the largest 32-bit number).
std::int32_t list_total_seconds(std::span<const playout_element> places);

// ---- the readers and writers ----------------------------------------------------------------------------

// What the playlist files take beyond the list-file ports: the rotation's draw of random-file requests
// read from a file, the song statistics of the songs a save schedules, the studio's upload list for
// saved files, and the element lists they read into (null: the places of a list move down one for an
// insert and nothing is redrawn) with their times (null: a saved list's length is the sum of its
// elements' lengths).
struct PlaylistFileParts {
    RandomDraw& draw;
    SongPlayStatistics& statistics;
    StudioUploads& uploads;
    ElementListEdits* edits = nullptr;
    ElementListDisplay* display = nullptr;
    ExpectedTimes* times = nullptr;
};

// What the playlist editor hears of the list files (implemented by the editor, which hands itself to
// the files once it is made).
class ListFileEvents {
public:
    virtual ~ListFileEvents() = default;
    // A playlist was read into list 1: the editor shows its properties.
    virtual void playlist_loaded() = 0;
    // A list file was saved: the editor reads its file lists again (pltab_Click).
    virtual void list_file_saved() = 0;
};

// Which save of the editor: the list written, the folder (empty: the playlist folder), whether the
// saved name is taken over (not on the editor's fifth page), the playlist's picture file (a local path;
// empty: none).
struct PlaylistSaveRequest {
    int list = 1;
    std::string folder;
    bool take_saved_name = true;
    std::string picture_file;
};

struct GroupSaveResult {
    int result = 0;    // -1 written
    std::string name;  // the cleaned name, for the group-name box
};

class PlaylistFiles final : public MinilistLengths {
public:
    PlaylistFiles(PlaylistTables state, CommercialBreaks& breaks, ListFilePorts ports, PlaylistFileParts parts);
    PlaylistFiles(const PlaylistFiles&) = delete;
    PlaylistFiles& operator=(const PlaylistFiles&) = delete;

    // The editor, once it is made (nullptr: nobody hears of loads and saves).
    void set_events(ListFileEvents* events) { events_ = events; }
    const ListFilePorts& ports() const { return ports_; }

    // Reads a playlist, minilist or m3u file of the folder (a local folder; empty: the playlist folder)
    // into element list 0, 1 or 2 and the header of list 0 or 1. The file is checked first: a missing
    // file does nothing, a refused one (version, header) leaves list and header as they were. The
    // number of elements placed, nullopt when nothing was read.
    std::optional<int> load_playlist_file(int list, const std::string& folder, const std::string& file_name);
    // A playlist the studio sent (transfer kind 2, 26 or 27) into the edit list.
    std::optional<int> open_received_playlist(int kind, const std::string& file_name);
    // A local playlist, minilist or m3u file (full path) into the edit list.
    std::optional<int> open_local_playlist(const std::string& path);

    // Reads the next record and repairs it; -1 when it is kept, 0 when it is to be skipped (and at the
    // end of the file).
    int leggi_playlist(ListRecordReader& file, playout_element& element);
    // Makes an element of the next entry of an m3u list; -1 when one was made, 0 otherwise. copy_date is
    // the number of the list the element goes to.
    int leggi_m3u(M3uReader& file, playout_element& element, int copy_date);

    // Expands the minilist element at the place of list 0 into the elements of its file, inserted right
    // after it; the number of elements inserted.
    int load_minilist(const std::string& name, int place);
    // Mode 0: the total length stored in the minilist's header; modes 1 and 2: that length plus one for
    // each nested minilist and (mode 1) media file that checks out, 0 when one fails (mode 1).
    std::int32_t check_minilist(const std::string& name, int mode, double date);
    // MinilistLengths: check_minilist of mode 0.
    std::int32_t minilist_length(const std::string& name, double date) override {
        return check_minilist(name, 0, date);
    }

    // Writes the header and list of the request as the file named by the header's playlist_name and
    // offers it to the studio. False when nothing was written (the old file stays).
    bool save_playlist_file(const PlaylistSaveRequest& request);

    // Writes the live list as group file <name>.grp; result -1 when written.
    GroupSaveResult save_live_group(std::string_view name_text);
    // Reads group <name>.grp into the live list; the group's base name, nullopt when nothing was read.
    std::optional<std::string> load_live_group(std::string_view name);

    // The 28 reserved bytes of the last group read, written back by the next save.
    std::array<std::uint8_t, kGroupReservedBytes> group_reserved{};

private:
    using ListPlaces = std::span<playout_element>;
    ListPlaces list_places(int list);
    playlist_header* header_of(int list);
    std::int32_t find_song(const playout_element& element);
    void build_song_names(std::int32_t last);
    std::int32_t check_minilist_at(const std::string& name, int mode, double date,
                                   std::vector<std::string>& open);
    void insert_into_list(int list, int place, const playout_element& element);

    bool open_media(playout_element& element, int options);
    void display_list(int list);

    PlaylistTables state_;
    CommercialBreaks& breaks_;
    ListFilePorts ports_;
    PlaylistFileParts parts_;
    ListFileEvents* events_ = nullptr;
    // Song base names (lower case) to the first song index, built on the first search after the song
    // table changed (another table, or its names_version moved) and kept for every read after it.
    struct SongNames {
        std::unordered_map<std::string, std::int32_t> index;
        std::uint64_t version = 0;
        const song_record* table = nullptr;
        std::int32_t last = -1;
    };
    SongNames song_names_;
};

}  // namespace vorna
