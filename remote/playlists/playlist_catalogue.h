// The playlist editor's file lists: which files each page lists and from which folder, the columns a
// file name fills, the row colours, the name and day filters, the test whether a playlist applies to
// a day (verificaplaylist), the titles of the view choice, the generator's day choices, the expired
// entries and the CSV text of a list.
//
// Everything here is read-only on the folders and keeps no state.
//
// Threading: any thread; the editor calls it on the user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/errors.h"
#include "platform/text/language_texts.h"

namespace vorna {

// The pages of the editor's tab strip pltab, counted from 1.
namespace editor_page {
inline constexpr int playlists = 1;
inline constexpr int minilists = 2;
inline constexpr int archive = 3;
inline constexpr int generator = 4;
inline constexpr int podcast = 5;
}  // namespace editor_page

// The folder of a page (a local folder ending in "/"): the playlist folder for pages 1, 2 and 5, the
// archive for 3, the generator's templates for 4.
std::string editor_page_folder(int page);
// The transfer kind the files of a page go to the studio with: 2, 26 or 27.
int editor_page_transfer_kind(int page);
// Colours are Windows colour values (red in the low byte).
// The text colour of a page's rows (9920583, 6563880, 1457709, 180); 0 for the podcast page.
std::uint32_t editor_page_text_colour(int page);

inline constexpr std::uint32_t kFileRowBack = 16777215;  // every row's background
inline constexpr std::uint32_t kFutureText = 180;        // the first day is still to come
inline constexpr std::uint32_t kExpiredBack = 11184810;  // the last day has passed (text 0)

struct FileRowColours {
    std::uint32_t text = 0;
    std::uint32_t back = kFileRowBack;
};

// What the test of a playlist's days reads besides the name.
struct PlaylistDayContext {
    const LanguageTexts* texts = nullptr;  // the captions of the pair boxes (texts 508, 509, 511, 687)
    std::span<const std::int32_t> holidays;
    // The studio's text that m3u names are checked against (empty: every m3u applies), and its
    // %placeholders% expanded for a day number.
    std::string m3u_text;
    std::function<std::string(std::string_view text, std::int32_t day)> expand_placeholders;
};

// -1 when the playlist of that name applies on the day, else 0. colours is changed only when the
// date range rules the day out: 180 on white before the first day, 0 on grey after the last.
int verificaplaylist(std::string_view name, std::int32_t day, FileRowColours& colours,
                     const PlaylistDayContext& context);

// The first and last day of a name's date range ("__ddmmyy__ddmmyy"), each dd mm 20yy; nullopt when
// the name has none or a part is not a date.
std::optional<std::pair<std::int32_t, std::int32_t>> playlist_date_range(std::string_view name);

// The playlist's title: the base name of the second "_"-separated part of the name; the base name of
// the whole name when that is empty.
std::string dammitioloplaylist(std::string_view name);

inline constexpr int kFileListColumns = 7;

// One row of a file list: the file's name (the row's text) and its columns.
struct PlaylistFileRow {
    std::string file_name;
    std::array<std::string, kFileListColumns> columns;
    FileRowColours colours;
};

// The columns a page's row shows for a file name (see the editor's file lists).
std::array<std::string, kFileListColumns> playlist_file_columns(int page, std::string_view file_name);

// The day filter of the file lists (the index of cbfiltroplaylist on the playlists page).
namespace day_filter {
inline constexpr int all = 0;
inline constexpr int applies = 1;
inline constexpr int does_not_apply = 2;
inline constexpr int first_weekday = 3;  // 3..9: applies on the next Sunday..Saturday from today on
inline constexpr int still_to_come = 10;
}  // namespace day_filter

// refresh_playlist_files without the list: the files of the page's folder that match
// pattern + "*.vornap" (page 2: "*.mpl"), then (every page but 2) pattern + "*.m3u", kept by the day
// filter for the day given, with their colours and columns, in the order of their column 0 (names
// first sorted by name, as the listing gives them). pattern is "*" + a search text or "*_" + a
// title, matched ignoring letter case.
std::vector<PlaylistFileRow> list_playlist_files(int page, std::string_view pattern, int filter,
                                                 std::int32_t day, const PlaylistDayContext& context);

// The name pattern of pltab_Click: "*" + the trimmed search text on the minilist page or with no
// title chosen, else "*_" + the title.
std::string playlist_name_pattern(int page, std::string_view search_text, std::string_view chosen_title);

// refresh_playlist_titles without the combo: the distinct titles of the page's ".vornap" and ".m3u"
// files (at most 1025 files are looked at), sorted; empty for the minilist page.
std::vector<std::string> playlist_titles(int page);

// The generator's day choices: the 14 days from tomorrow.
std::vector<std::int32_t> generator_days(std::int32_t today);

// A "from" and "to" cell (ddmmyy, empty = today) of a file list row: expired when both lie before
// today.
bool file_row_expired(std::string_view from, std::string_view to, std::int32_t today);

// The CSV file of a file list: for each captioned column (in order) its caption, then each row's
// texts of those columns; UTF-8 with the byte-order mark, ";"-separated. Texts are in the ANSI code
// page. False with the error when the file could not be written (the old file stays).
bool write_file_list_csv(const std::string& path, const std::vector<std::string>& captions,
                         const std::vector<std::vector<std::string>>& rows, ErrorInfo* error = nullptr);
// The CSV file's name: <App>/CSV/<base>_<ddmmyyyy of today>.csv.
std::string file_list_csv_path(std::string_view base, double today);

}  // namespace vorna
