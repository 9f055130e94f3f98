// Reading, repairing and writing playlist, minilist, group and m3u files.
#include "remote/playlists/playlist_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/byte_io.h"
#include "platform/records/date_value.h"
#include "platform/records/record_file.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/playlists/element_describer.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/expected_times.h"
#include "remote/playlists/playlist_tables.h"
#include "remote/records/element_ops.h"
#include "remote/rotation/random_draw.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/songs/song_play_statistics.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

// Records go between file and memory as raw bytes of playout_element, so the struct's size and
// layout are the file format itself. Changing a member shifts every record in the files already
// saved.
constexpr std::size_t kRecordSize = sizeof(playout_element);
// The highest slot insert_into_list writes when it moves elements up, so the list behind it needs
// indexes 0 to 513.
constexpr int kSpareSlot = 513;
constexpr int kTextEmptyList = 1774;  // the live list's Save with nothing in it

// The media extensions an m3u entry may have.
constexpr std::string_view kMediaExtensions[] = {
    ".mp3", ".wav", ".ogg", ".wma", ".vornas", ".flac", ".mp2", ".opus", ".m4a",  ".aac", ".aif",
    ".mp4", ".avi", ".mpg", ".wmv", ".mpeg",   ".mkv",  ".m4v", ".mov",  ".webm", ".jpg", ".png"};

std::string lower(std::string_view text) { return ansi_lower_case(text); }

// The whole extension of the file name (".vornap", ".vornas"), in lower case; empty without one.
std::string lower_extension(std::string_view name) {
    // The folder is taken off first, so that a dot in a folder name is not mistaken for the start
    // of an extension.
    const std::string file = path_file_name(name);
    const std::size_t dot = file.rfind('.');
    // The last dot decides and stays part of the result: "Show.vornap.bak" gives ".bak".
    return dot == std::string::npos ? std::string() : lower(std::string_view(file).substr(dot));
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    // With the error code the test does not throw; a folder, a missing file or a path that cannot
    // be examined all give false.
    return std::filesystem::is_regular_file(path, ec);
}

std::string with_separator(std::string folder) {
    // An empty folder stays empty. With a separator added it would become "/", the root of the
    // file system.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

void make_folder(const std::string& folder) {
    std::error_code ec;
    // A failure is not reported here. It shows up in the write that follows, whose error the
    // callers pass to the operator.
    std::filesystem::create_directories(folder, ec);
}

std::string crlf_to_blank(std::string text) {
    // Each line end becomes a blank, so that a description of several lines stays on one line of
    // the log.
    return filtraqualcosa(std::move(text), "\r\n", " ", kReplaceAll);
}

std::string file_closed(int number) { return std::to_string(number) + "File closed"; }

// A number line of a playlist file's head as a Long; a number out of range is logged and counts as 0.
std::int32_t whole_number(std::string_view text) {
    if (const auto value = vb_val_long(text)) return *value;
    // The text is cut to 40 characters because a damaged head can hold a line of any length.
    write_debug_log("Playlist file: number out of range, taken as 0: " + std::string(text.substr(0, 40)));
    return 0;
}

// One line of values as the runtime's comma-separated input reads it: a field in double quotes is the
// text between them, any other field runs to the next "," and is trimmed. nullopt when the line has
// no line end; `pos` then moves past the line end (CR LF, or a lone CR or LF).
std::optional<std::vector<std::string>> read_value_line(std::span<const std::uint8_t> bytes,
                                                        std::size_t& pos) {
    std::size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    // A head line must be closed by a line end. Reaching the end of the bytes first means the file
    // is cut short, and pos stays where it was.
    if (end >= bytes.size()) return std::nullopt;
    const std::string_view line(reinterpret_cast<const char*>(bytes.data()) + pos, end - pos);
    // CR LF counts as one line end. After the third head line pos is the offset of the first
    // record, so a miscount by one byte would shift every element.
    pos = end + ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);

    std::vector<std::string> fields;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // Inside quotes a comma belongs to the text: the line "Morning, part 1","News" with its
        // quotes gives the two fields Morning, part 1 and News.
        if (i < line.size() && line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            // Without a closing quote the field takes the rest of the line, and the search for a
            // comma from there ends the loop.
            const std::size_t stop = close == std::string_view::npos ? line.size() : close;
            fields.emplace_back(line.substr(i + 1, stop - i - 1));
            // Whatever stands between the closing quote and the next comma is dropped.
            const std::size_t comma = line.find(',', stop);
            if (comma == std::string_view::npos) break;
            i = comma + 1;
        } else {
            // A field without quotes may be empty: a blank line gives one empty field, and "5,"
            // gives "5" and an empty one.
            const std::size_t comma = line.find(',', i);
            const std::size_t stop = comma == std::string_view::npos ? line.size() : comma;
            fields.emplace_back(trim_blanks(line.substr(i, stop - i)));
            if (comma == std::string_view::npos) break;
            i = comma + 1;
        }
    }
    return fields;
}

// A text as it goes between the double quotes of a header line.
std::string line_text(std::string_view text) {
    // Line ends are left out because the reader takes the title line up to the first one. A double
    // quote becomes an apostrophe because read_value_line would end the field there: Say "go" is
    // stored as Say 'go'.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r' || c == '\n') continue;
        out += c == '"' ? '\'' : c;
    }
    return out;
}

void append_text(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

void append_places(std::vector<std::uint8_t>& out, std::span<const playout_element> places) {
    for (const playout_element& e : places) {
        // Empty places are not written, so gaps close up: elements at places 1, 2 and 5 come back
        // at places 1, 2 and 3 after a save and a load.
        if (e.kind == element_kind::empty) continue;
        // The bytes include the handles the element has at this moment. They mean nothing to a
        // later run, which is why the readers call reset_object_handles on what they load.
        const auto* p = reinterpret_cast<const std::uint8_t*>(&e);
        out.insert(out.end(), p, p + kRecordSize);
    }
}

std::string two_digits(int value) {
    char text[8];
    // The clamp keeps the result at exactly two characters, which the fixed positions in a
    // playlist file name depend on.
    std::snprintf(text, sizeof text, "%02d", std::clamp(value, 0, 99));
    return text;
}

// Day, month and year in two digits each, so 5 March 2024 gives "050324". The century is lost.
std::string ddmmyy(std::int32_t day_number) {
    const CivilDateTime d = civil_from_ole(static_cast<double>(day_number));
    return two_digits(d.day) + two_digits(d.month) + two_digits(d.year % 100);
}

bool is_full_path(std::string_view name) {
    // Three forms count as a full path: a drive (":\"), a network path (two backslashes) and a
    // leading slash. The first two are searched for in the whole name, not just at its start.
    return name.find(":\\") != std::string_view::npos || name.find("\\\\") != std::string_view::npos ||
           (!name.empty() && name.front() == '/');
}

void set_field_logged(char* field, std::size_t width, std::string_view text, std::string_view what) {
    if (text.size() > width) {
        // The log gets the text in full, since the record keeps no more than the field's width of
        // it.
        write_debug_log(std::string(what) + " longer than " + std::to_string(width) +
                        " characters is cut: " + std::string(text));
    }
    write_field(field, width, text);
}

// Takes the width from the array itself, so that a caller cannot pass a width that does not belong
// to the field.
template <std::size_t N>
void set_field_logged(char (&field)[N], std::string_view text, std::string_view what) {
    set_field_logged(field, N, text, what);
}

}  // namespace

// ---- folders and names --------------------------------------------------------------------------------

std::string playlist_folder() { return app_path("Download\\Playlist\\"); }
std::string playlist_archive_folder() { return app_path("Download\\Playlist\\Archives\\"); }
std::string playlist_generator_folder() { return app_path("Download\\Playlist\\Generator\\"); }
std::string group_folder() { return app_path("Download\\Grp\\"); }

// The inverse of folder_of_transfer_kind, used after a save to tell the upload what the file is.
// The given folder is brought to lower case, forward slashes and a closing separator before it is
// compared. The program's own folders are just put in lower case, so a match relies on app_path
// giving forward slashes.
int transfer_kind_of_folder(std::string_view folder) {
    std::string f = lower(with_separator(std::string(folder)));
    std::replace(f.begin(), f.end(), '\\', '/');
    if (f == lower(playlist_archive_folder())) return list_transfer_kind::archive;
    if (f == lower(playlist_generator_folder())) return list_transfer_kind::generator;
    if (f == lower(group_folder())) return list_transfer_kind::group;
    // Any folder that is not one of the three above counts as the playlist folder, including one
    // the operator chose elsewhere.
    return list_transfer_kind::playlist;
}

std::string folder_of_transfer_kind(int kind) {
    switch (kind) {
        case list_transfer_kind::playlist:
            return playlist_folder();
        case list_transfer_kind::archive:
            return playlist_archive_folder();
        case list_transfer_kind::generator:
            return playlist_generator_folder();
        case list_transfer_kind::group:
            return group_folder();
        default:
            // An unknown kind gives an empty folder, which load_playlist_file and
            // save_playlist_file would take as the default playlist folder. A caller therefore has
            // to check the kind first, as open_received_playlist does.
            return {};
    }
}

// The text may stand anywhere in the name, so "a.vornap.bak" counts too, whereas the minilist and
// m3u tests look at the last extension alone.
bool is_playlist_name(std::string_view name) { return lower(name).find(".vornap") != std::string::npos; }
bool is_minilist_name(std::string_view name) { return lower_extension(name) == ".mpl"; }
bool is_m3u_name(std::string_view name) {
    const std::string ext = lower_extension(name);
    return ext == ".m3u" || ext == ".m3u8";
}

// Reduces a name from a file, a list or another station to its last part, so that folder plus name
// stays inside the folder. Callers treat an empty result as "no file name".
std::string list_file_name_part(std::string_view name) {
    std::string part = path_file_name(name);
    // These two name folders, not files, and path_file_name has nothing to cut off them.
    if (part == "." || part == "..") return {};
    return part;
}

// ---- file images --------------------------------------------------------------------------------------

std::optional<PlaylistImage> parse_playlist_image(std::span<const std::uint8_t> bytes) {
    // Reads the head in the order playlist_file_bytes writes it: version, a line with title and
    // subtitle, a line with the options, a line with the total seconds, then the records. A head
    // that is cut short gives nullopt. The version is passed on unjudged, so each caller compares
    // it with kPlaylistVersions before it uses the records.
    const auto version = read_version(bytes);
    if (!version) return std::nullopt;
    PlaylistImage image;
    image.version = *version;
    std::size_t pos = kVersionSize;
    const auto texts = read_value_line(bytes, pos);
    if (!texts) return std::nullopt;
    const auto options = read_value_line(bytes, pos);
    if (!options) return std::nullopt;
    const auto total = read_value_line(bytes, pos);
    if (!total) return std::nullopt;
    image.title = texts->empty() ? std::string() : (*texts)[0];
    // A line with one field is accepted and leaves the subtitle empty.
    image.subtitle = texts->size() < 2 ? std::string() : (*texts)[1];
    image.options = options->empty() ? 0 : whole_number((*options)[0]);
    image.total_seconds = total->empty() ? 0 : whole_number((*total)[0]);
    image.records_offset = pos;
    // Whole records count and the rest is reported separately: three records followed by 10 stray
    // bytes give a count of 3 and 10 ignored bytes.
    image.record_count = (bytes.size() - pos) / kRecordSize;
    image.ignored_bytes = (bytes.size() - pos) % kRecordSize;
    return image;
}

// Builds the whole file in memory, so that the writer can put it on disk in one go. The total goes
// into the head because check_minilist takes a minilist's length from there without adding up its
// elements.
std::vector<std::uint8_t> playlist_file_bytes(std::string_view title, std::string_view subtitle,
                                              std::int32_t options, std::int32_t total_seconds,
                                              std::span<const playout_element> places) {
    std::vector<std::uint8_t> out;
    // The 64 bytes are an estimate for the head. A longer title just makes the vector grow.
    out.reserve(64 + places.size() * kRecordSize);
    // The version written is the program's present one, whatever version the list was loaded from.
    const auto version = version_bytes(kStudioDataVersion);
    out.insert(out.end(), version.begin(), version.end());
    append_text(out, "\"" + line_text(title) + "\",\"" + line_text(subtitle) + "\"\r\n");
    append_text(out, std::to_string(options) + "\r\n");
    append_text(out, std::to_string(total_seconds) + "\r\n");
    append_places(out, places);
    return out;
}

// A group has no text lines: its version is followed by a reserved block of fixed size and then
// the records, which therefore start at the same offset in every group file. save_live_group
// passes in the block load_live_group last read.
std::vector<std::uint8_t> group_file_bytes(std::span<const std::uint8_t, kGroupReservedBytes> reserved,
                                           std::span<const playout_element> places) {
    std::vector<std::uint8_t> out;
    out.reserve(kVersionSize + kGroupReservedBytes + places.size() * kRecordSize);
    const auto version = version_bytes(kStudioDataVersion);
    out.insert(out.end(), version.begin(), version.end());
    out.insert(out.end(), reserved.begin(), reserved.end());
    append_places(out, places);
    return out;
}

// An offset beyond the end is pulled back to it, so the reader starts out with no bytes left
// instead of pointing outside the data.
ListRecordReader::ListRecordReader(std::span<const std::uint8_t> bytes, std::size_t offset)
    : bytes_(bytes), pos_(std::min(offset, bytes.size())) {}

bool ListRecordReader::next(playout_element& element) {
    // The copy below takes a full record, so at_end() has to be true as soon as fewer than
    // kRecordSize bytes are left.
    if (at_end()) return false;
    // The record is copied rather than viewed in place, because after text lines of varying length
    // it may start at an address that does not suit the struct's alignment.
    std::memcpy(&element, bytes_.data() + pos_, kRecordSize);
    pos_ += kRecordSize;
    return true;
}

M3uReader::M3uReader(std::string_view file_bytes, bool utf8) {
    // A UTF-8 byte order mark outweighs the flag the caller derived from the extension, so an .m3u
    // with the mark is converted as well. The mark itself is removed, or it would become part of
    // the first entry.
    if (file_bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        file_bytes.remove_prefix(3);
        utf8 = true;
    }
    // The records hold ANSI text, so the conversion is made once for the whole file and the lines
    // can go into the fields as they are.
    text_ = utf8 ? utf8_to_ansi(file_bytes) : std::string(file_bytes);
}

std::string M3uReader::next_line() {
    // An empty result also stands for a blank line, so callers loop on at_end() and not on the
    // text returned.
    if (at_end()) return {};
    std::size_t end = text_.find('\n', pos_);
    // The last line needs no line end: "a\r\nb" gives "a" and then "b".
    if (end == std::string::npos) end = text_.size();
    std::string line = text_.substr(pos_, end - pos_);
    // After a last line without a line end this is one past the size of the text, so at_end() has
    // to accept a position beyond the end.
    pos_ = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// ---- playlist names -----------------------------------------------------------------------------------

std::string weekday_code(int weekday) {
    // Days count from 0 to 6 here and from 1 to 7 in weekday_name. Another number gives the same
    // two dashes as a day that is not chosen, which keeps the width at two.
    if (weekday < 0 || weekday > 6) return "--";
    return std::string(weekday_name(weekday + 1)).substr(0, 2);
}

std::string pair_code(const LanguageTexts& texts, int pair, int box) {
    std::string code;
    // Three pairs of two boxes are numbered through from 0 to 5: pair 1, box 1 gives 3 and so text
    // 687.
    switch (pair * 2 + box) {
        case 0:
            code = texts.text(508);
            break;
        case 1:
            code = texts.text(509);
            break;
        case 2:
            code = texts.text(511);
            break;
        case 3:
            code = texts.text(687);
            break;
        case 4:
            code = "\x80\x80";
            break;
        case 5:
            code = "++";
            break;
        default:
            break;
    }
    // Translated texts vary in length, so the code is cut or filled up with dashes to exactly two
    // characters. split_playlist_file_name finds the parts by position and would read a longer or
    // shorter code as part of its neighbour.
    code = code.substr(0, 2);
    while (code.size() < 2) code += '-';
    return code;
}

// Builds a name whose first 25 characters have fixed places: four digits of hours and a dash (0 to
// 4), seven weekday codes (5 to 18) and three pair codes (19 to 24). The title after "_" and the
// optional dates after "__" vary in length. From 8 to 12 the name starts with "0812-".
// split_playlist_file_name takes the name apart again, so the two have to change together.
std::string playlist_file_name(const PlaylistNameParts& parts, const LanguageTexts& texts) {
    std::string name =
        two_digits(std::clamp(parts.start_hour, 0, 23)) + two_digits(std::clamp(parts.end_hour, 0, 23)) + "-";
    for (int d = 0; d < 7; ++d) name += parts.days[static_cast<std::size_t>(d)] ? weekday_code(d) : "--";
    for (int p = 0; p < 3; ++p) {
        const auto& pair = parts.pairs[static_cast<std::size_t>(p)];
        // If both boxes of a pair are ticked, the first one wins, as there is room for one code
        // per pair.
        name += pair[0] ? pair_code(texts, p, 0) : pair[1] ? pair_code(texts, p, 1) : "--";
    }
    // The title as the header keeps it (32 characters), so that the name fits the header's name field.
    std::string title(trim_blanks(parts.title));
    // Cleaning comes before the cut, so the 32 characters are counted in the title as it will
    // stand in the name.
    clean_file_name(title);
    name += "_" + title.substr(0, sizeof(playlist_header{}.playlist_title));
    // A range from 1 to 31 March 2024 adds "__010324__310324".
    if (parts.date_range)
        name += "__" + ddmmyy(parts.date_range->first) + "__" + ddmmyy(parts.date_range->second);
    return name + ".vornap";
}

std::string minilist_file_name(std::string_view title) {
    std::string name(trim_blanks(title));
    clean_file_name(name);
    // An empty title gives an empty name instead of a bare ".mpl", so that the caller can tell
    // there is nothing to save under.
    return name.empty() ? std::string() : name + ".mpl";
}

// Takes apart a name built by playlist_file_name. The parts stay text and are not checked, so a
// file named by hand gives odd or empty parts but no error.
PlaylistNameFields split_playlist_file_name(std::string_view name) {
    PlaylistNameFields f;
    auto part = [&](std::size_t from, std::size_t count) {
        // The start is tested first because substr throws when it lies beyond the end; a name that
        // is too short yields empty parts.
        return from < name.size() ? std::string(name.substr(from, count)) : std::string();
    };
    f.hours = part(0, 4);
    f.weekday_codes = part(5, 14);
    f.pair_codes = part(19, 6);
    // The first underscore closes the fixed part. Without one there is neither title nor date, and
    // the fixed parts alone are returned.
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return f;
    std::string_view rest = name.substr(underscore + 1);
    // The last dot is the one of the extension, so dots inside the title are kept.
    const std::size_t dot = rest.rfind('.');
    if (dot != std::string_view::npos) rest = rest.substr(0, dot);
    // The title runs to the first double underscore: "News__010324__310324" gives the title
    // "News", first day "010324" and last day "310324".
    const std::size_t range = rest.find("__");
    f.title = std::string(rest.substr(0, range));
    if (range != std::string_view::npos) {
        const std::string_view dates = rest.substr(range + 2);
        f.first_day = std::string(dates.substr(0, 6));
        const std::size_t second = dates.find("__");
        if (second != std::string_view::npos) f.last_day = std::string(dates.substr(second + 2, 6));
    }
    return f;
}

// Adds up in double and drops the fraction once at the end, so 1.6 and 1.6 seconds give 3 and not
// 2. Durations of zero or less do not count, and a sum too large for a Long stops at its highest
// value instead of overflowing.
std::int32_t list_total_seconds(std::span<const playout_element> places) {
    double sum = 0;
    for (const playout_element& e : places)
        if (e.kind != element_kind::empty && e.duration > 0) sum += e.duration;
    return static_cast<std::int32_t>(std::min(sum, 2147483647.0));
}

// ---- the readers and writers --------------------------------------------------------------------------

PlaylistFiles::PlaylistFiles(PlaylistTables state, CommercialBreaks& breaks, ListFilePorts ports,
                             PlaylistFileParts parts)
    : state_(state), breaks_(breaks), ports_(ports), parts_(parts) {}

void PlaylistFiles::display_list(int list) {
    // The display, the list edits and the expected times are optional parts. Without the display
    // nothing is drawn, without the edits insert_into_list moves the elements itself, and without
    // the times a save adds up the durations with list_total_seconds.
    if (parts_.display) parts_.display->display_playlist(list);
}

bool PlaylistFiles::open_media(playout_element& element, int options) {
    return ports_.media.sound_header1(element, static_cast<std::uint32_t>(options), false) != 0;
}

// Gives access to the list itself, not to a copy: writing to a place changes the player list (0),
// the edit list (1) or the live list (2). For another number the result is empty, which callers
// have to test before they index it.
PlaylistFiles::ListPlaces PlaylistFiles::list_places(int list) {
    switch (list) {
        case 0:
            return state_.lists.player_list.all();
        case 1:
            return state_.lists.edit_list.all();
        case 2:
            return state_.lists.live_list.all();
        default:
            write_debug_log("No element list " + std::to_string(list));
            return {};
    }
}

playlist_header* PlaylistFiles::header_of(int list) {
    // The live list has no header. For it a load leaves the header steps out and
    // save_playlist_file refuses, since groups have their own writer.
    return list == 0 || list == 1 ? &state_.lists.playlist_headers[static_cast<std::size_t>(list)] : nullptr;
}

// The elements from the place onwards move up by one. With the list edits present they do the
// work; the code below is the plain form without them, and it overwrites what stood in the spare
// slot.
void PlaylistFiles::insert_into_list(int list, int place, const playout_element& element) {
    if (parts_.edits) {
        parts_.edits->oggetto_inserisci(list, place, element);
        return;
    }
    ListPlaces places = list_places(list);
    if (places.empty() || element.kind == element_kind::empty || place < 1 || place > kListLastPlace) return;
    // Runs from the top down, so that each element is copied before its slot is overwritten. For
    // place 5 the last copy is 5 to 6, and then the new element goes to 5.
    for (int i = kSpareSlot; i > place; --i)
        places[static_cast<std::size_t>(i)] = places[static_cast<std::size_t>(i - 1)];
    places[static_cast<std::size_t>(place)] = element;
}

// Finds the archive song whose file name matches the element's, compared by base name in lower
// case. It tries the index stored in the element, then a lookup by name kept between calls, and
// gives 0 when neither fits. The stored index cannot be relied on alone, because the archive may
// have changed since the playlist was saved.
std::int32_t PlaylistFiles::find_song(const playout_element& element) {
    const SongTableView songs{std::span<const song_record>(state_.archive.songs), state_.archive.song_count};
    const std::int32_t last = songs.last_index();
    const std::string wanted = lower(path_base_name(read_field(element.file_name)));
    // Without this, an element that has no file name would match a song whose name is empty as
    // well.
    if (wanted.empty()) return 0;
    const auto base_of = [&](std::int32_t i) {
        return lower(path_base_name(read_field(state_.archive.songs[static_cast<std::size_t>(i)].file_name)));
    };
    // The range is tested before base_of, which indexes the song table without a check of its own.
    if (element.song_index >= 1 && element.song_index <= last && base_of(element.song_index) == wanted) {
        return element.song_index;
    }
    const auto found = [&]() -> std::int32_t {
        const auto it = song_names_.index.find(wanted);
        return it == song_names_.index.end() ? 0 : it->second;
    };
    // The lookup is still good if the names' version, the table's address and its last index are
    // those it was built with. The address notices a table that was moved, the last index one that
    // grew or shrank.
    const bool current =
        song_names_.version == state_.archive.names_version.load(std::memory_order_relaxed) &&
        song_names_.table == state_.archive.songs.data() && song_names_.last == last;
    if (!current) build_song_names(last);
    std::int32_t index = found();
    // A song renamed behind the table's writers (none should) is found again through a new lookup.
    if (index > 0 && base_of(index) != wanted && current) {
        build_song_names(last);
        index = found();
    }
    // The name is compared once more, so that an index is returned only for a song that really
    // carries it.
    return index > 0 && base_of(index) == wanted ? index : 0;
}

void PlaylistFiles::build_song_names(std::int32_t last) {
    // The old names go first, because emplace keeps an existing entry and would leave a name
    // pointing to its former index.
    song_names_.index.clear();
    // These three values are what find_song later compares to decide whether the lookup can still
    // be used.
    song_names_.version = state_.archive.names_version.load(std::memory_order_relaxed);
    song_names_.table = state_.archive.songs.data();
    song_names_.last = last;
    for (std::int32_t i = 1; i <= last; ++i) {
        const song_record& s = state_.archive.songs[static_cast<std::size_t>(i)];
        if (s.record_state == -1) continue;
        std::string key = lower(path_base_name(read_field(s.file_name)));
        if (!key.empty()) song_names_.index.emplace(std::move(key), i);  // the first song of a name wins
    }
}

// Reads one record and brings it up to date with this station's archive, breaks and stream table.
// It gives -1 for an element to keep and 0 both at the end of the file and for a record to leave
// out, so callers have to loop on at_end() and not on the result.
int PlaylistFiles::leggi_playlist(ListRecordReader& file, playout_element& e) {
    if (!file.next(e)) return 0;
    int result = 0;
    guarded("leggi_playlist -", [&] {
        const double now = app_clock().now();
        // The handles in the record come from the run that saved it. They have to be cleared
        // before any step below opens media for the element.
        reset_object_handles(e);
        e.item_date = today();
        // 0x20202020 is four blank characters: the colour was filled like a text field, and it
        // counts as no colour.
        if (e.colour == 0x20202020) e.colour = 0;
        // Returning here leaves the result at 0, so the caller drops empty elements and those of
        // studio_file_12 or a higher kind.
        if (e.kind == element_kind::empty || e.kind >= element_kind::studio_file_12) return;
        if (!element_keeps_second_text(e)) write_field(e.second_text, "");
        // A stored volume of 0 counts as not set and becomes 1.
        if (e.element_properties.volume == 0.0f) e.element_properties.volume = 1.0f;
        if (e.kind != element_kind::song) e.item_flags = 0;

        switch (e.kind) {
            case element_kind::minilist: {
                // The file name may hold placeholders, expanded here for the present moment. The
                // expanded name serves to find the length and is not written back, so a later use
                // can expand the original again.
                const std::string name =
                    ports_.placeholders.expand_placeholders(path_file_name(read_field(e.file_name)), now);
                // Mode 0 takes the length from the minilist's head. A file that is missing or
                // cannot be read gives 0.
                const auto length = static_cast<float>(check_minilist(name, 0, now));
                e.cue_points.end = length;
                e.cue_points.original_length = length;
                e.duration = length;
                break;
            }
            case element_kind::song: {
                // The song is found again by name, and its cue points are taken from the archive,
                // so later changes to them replace those saved in the playlist.
                const std::int32_t found = find_song(e);
                if (found > 0) {
                    e.song_index = found;
                    e.cue_points = state_.archive.songs[static_cast<std::size_t>(found)].cue_points;
                } else {
                    write_debug_log("Song not in the archive, read as a file: " + read_field(e.file_name));
                    // A song the archive does not know stays in the list as an ordinary media
                    // file. Its index is cleared, as it would point to some other song.
                    e.kind = element_kind::media_file;
                    e.song_index = 0;
                    open_media(e, 13);
                    write_field(e.title, "");
                }
                break;
            }
            case element_kind::media_file:
                // The result is not used: an element whose file cannot be opened remains in the
                // list.
                open_media(e, 15);
                write_field(e.title, "");
                break;
            case element_kind::event: {
                e.cue_points.end = 0.0f;
                // An event without a code gets it from its name in the file name field, trimmed
                // and in lower case.
                if (e.sub_type == event_code::none) {
                    e.sub_type = static_cast<std::uint8_t>(
                        event_code_of_name(lower(trim_blanks(read_field(e.file_name))), state_.config.texts));
                }
                if (e.sub_type == event_code::commercial_break) {
                    // The stored index belongs to the break table at the time of saving. It stays
                    // -1 unless a break is found for the element's time, and a negative time is
                    // not looked up at all.
                    e.break_index = -1;
                    write_field(e.title, "");
                    e.element_properties.timer_mode = 0;
                    if (e.break_time >= 0) {
                        const std::int32_t found = breaks_.SequenzaTrovaDaOrario(e.break_time, false);
                        if (found >= 0) {
                            const sequence_record& s =
                                state_.breaks.sequence_table[static_cast<std::size_t>(found)];
                            e.break_index = found;
                            // Slot 0 of the sequence supplies the title and comment, slot 1 the
                            // timer mode.
                            write_field(e.title, read_field(s.slots[0].element_properties.log_title) + " - " +
                                                     read_field(s.slots[0].element_properties.log_comment));
                            e.element_properties.timer_mode = s.slots[1].element_properties.timer_mode;
                            // The length depends on the day, so the whole day number of the date
                            // set above is passed, which is today.
                            const float length = breaks_.sequence_duration(
                                found, static_cast<std::int32_t>(std::floor(e.item_date)));
                            e.cue_points.end = length;
                            e.cue_points.original_length = length;
                            e.duration = length;
                        }
                    }
                } else if (e.sub_type == event_code::studio_random_file) {
                    // Just the kind changes. The switch has already chosen the event case, so the
                    // steps for random files below do not run for this element.
                    e.kind = element_kind::random_file;
                }
                break;
            }
            case element_kind::random_file: {
                if (e.sub_type == random_sub_type::studio_category) break;
                // Here the file name field holds two codes of ten characters each, so it is read
                // by position: "ROCK", six blanks and "SLOW" give code A1 "ROCK" and code A2
                // "SLOW".
                const std::string codes(cut_at_zero(std::string_view(e.file_name, sizeof e.file_name)));
                if (!trim_blanks(codes).empty()) {
                    // A code the element already has is kept; the old position fills a gap and
                    // does not overwrite.
                    if (read_field(e.code_a1).empty())
                        write_field(e.code_a1, trim_blanks(codes.substr(0, 10)));
                    if (read_field(e.code_a2).empty() && codes.size() > 10) {
                        write_field(e.code_a2, trim_blanks(codes.substr(10, 10)));
                    }
                    // The mark is set and the old field emptied, so that the codes are not taken
                    // for a file name and another reading finds nothing to move.
                    e.codes_moved = 1;
                    write_field(e.file_name, "");
                }
                const float length = parts_.draw.genera_casuale(e, 2);
                e.cue_points.end = length;
                e.cue_points.original_length = length;
                e.duration = length;
                break;
            }
            case element_kind::stream: {
                // The index comes from the file and is checked before it is used on the table.
                // Outside 1 to 255, or with an empty entry, the element keeps the address it was
                // saved with.
                if (e.table_index < 1 || e.table_index > 255) break;
                const url_entry& u = state_.media.url_table[static_cast<std::size_t>(e.table_index)];
                const std::string address = read_field(u.address);
                if (address.empty()) break;
                set_field_logged(e.file_name, address, "Stream address");
                e.channel_type = u.channel_type;
                e.bitrate = u.bitrate;
                write_field(e.title, "");
                break;
            }
            default:
                break;
        }
        // Set as the last step, so a record whose handling breaks off halfway is not reported as
        // usable.
        result = -1;
    });
    return result;
}

// Reads the next entry of an m3u file into an element: a stream for a web address, otherwise a
// media file that may turn out to be an archive song. Blank lines and entries without a known
// extension give 0, and the caller simply goes on to the next.
int PlaylistFiles::leggi_m3u(M3uReader& file, playout_element& e, int copy_date) {
    int result = 0;
    guarded("leggi_m3u -", [&] {
        std::string line;
        while (!file.at_end()) {
            line = std::string(trim_blanks(file.next_line()));
            if (line.empty() || line.front() != '#') break;
            // Emptied so that a comment on the file's last line is not taken for an entry when the
            // loop ends there.
            line.clear();
        }
        // The element starts from the empty template because an m3u line supplies no more than a
        // path or an address.
        e = state_.lists.element_template[0];
        e.item_date = today();
        if (line.empty()) return;
        const std::string lowered = lower(line);
        // rfind with position 0 tests the start of the line and nothing else.
        if (lowered.rfind("http:", 0) == 0 || lowered.rfind("https:", 0) == 0) {
            e.kind = element_kind::stream;
            set_field_logged(e.file_name, line, "Stream address");
            result = -1;
            return;
        }
        const std::string ext = lower_extension(line);
        const bool media = !ext.empty() && std::find(std::begin(kMediaExtensions), std::end(kMediaExtensions),
                                                     ext) != std::end(kMediaExtensions);
        if (!media) {
            write_debug_log("m3u entry without a media extension left out: " + line);
            return;
        }
        e.kind = element_kind::media_file;
        // The path is split as in other media elements: the folder goes to the second text, the
        // bare name to the file name.
        set_field_logged(e.second_text, path_folder(line), "Folder");
        set_field_logged(e.file_name, path_file_name(line), "File name");
        dammicanzonedaoggetto(
            e, copy_date,
            SongTableView{std::span<const song_record>(state_.archive.songs), state_.archive.song_count});
        // The call above may have turned the element into a song, so the kind is tested again and
        // just a remaining media file is opened.
        if (e.kind == element_kind::media_file) open_media(e, 1);
        result = -1;
    });
    return result;
}

// Loads a playlist or m3u file into a list and gives the number of elements placed. nullopt means
// the load did not complete. The list is emptied only after the file was read, its head parsed and
// its version accepted, so a missing, damaged or foreign file leaves the old list as it was. An
// error while the elements are being placed can leave it partly filled.
std::optional<int> PlaylistFiles::load_playlist_file(int list, const std::string& folder,
                                                     const std::string& file_name) {
    ListPlaces places = list_places(list);
    if (places.empty()) return std::nullopt;
    const LanguageTexts& texts = state_.config.texts;
    const std::string name = list_file_name_part(file_name);
    const std::string dir = folder.empty() ? playlist_folder() : with_separator(folder);
    if (name.empty()) {
        write_debug_log("No playlist file name: " + file_name);
        return std::nullopt;
    }
    if (name != trim_blanks(file_name)) write_debug_log("Playlist name " + file_name + " read as " + name);
    const std::string path = dir + name;
    if (!file_exists(path)) return std::nullopt;

    std::optional<int> placed;
    // Tells the handler below whether there is a progress display to take down.
    bool progress_shown = false;
    try {
        write_debug_log(std::string(70, '/'));
        ports_.progress.show_progress(texts.text(25) + " " + name, "", true);
        progress_shown = true;
        ports_.progress.set_progress_value(0, 513);
        write_debug_log(texts.text(25) + " " + dir + name + " - " + std::to_string(list));

        ErrorInfo error;
        const auto bytes = read_file_bytes(path, &error);
        if (!bytes) throw Error(error);
        const bool m3u = is_m3u_name(name);
        PlaylistImage image;
        // An m3u has no version of its own, so it counts as the present one.
        image.version = kStudioDataVersion;
        if (!m3u) {
            const auto parsed = parse_playlist_image(*bytes);
            if (!parsed) throw Error(62, "Input past end of file");
            image = *parsed;
            if (!kPlaylistVersions.contains(image.version)) {
                ports_.messages.report_wrong_file_version(path, image.version);
                // This return does not pass through the handler, so the progress display is taken
                // down here.
                ports_.progress.hide_progress();
                write_debug_log(file_closed(1));
                return std::nullopt;
            }
        }

        if (playlist_header* h = header_of(list)) {
            write_field(h->playlist_name, name);
            write_field(h->playlist_title, m3u ? path_base_name(name) : image.title);
            write_field(h->playlist_subtitle, m3u ? std::string() : image.subtitle);
            // An m3u carries no options, so the header keeps those it had.
            if (!m3u) h->playlist_options = image.options;
            // The edit list takes over the saved name on every load, the player list just when bit
            // 0 of its options is set.
            if (list > 0 || (h->playlist_options & 0x1)) write_field(h->saved_name, name);
        }
        const playout_element& empty = state_.lists.element_template[0];
        for (int p = 1; p <= kListLastPlace; ++p) {
            // Resources are released before the slot is overwritten, since its handles would be
            // lost with it. Place 0 is left alone.
            ports_.media.liberarisorseoggetto(places[static_cast<std::size_t>(p)]);
            places[static_cast<std::size_t>(p)] = empty;
        }

        const SongTableView songs{std::span<const song_record>(state_.archive.songs),
                                  state_.archive.song_count};
        int place = 0;
        bool cancelled = false;
        // Stores one accepted element in the next free place and moves the progress on. The stop
        // request is read after storing, so the element being handled when the operator stops is
        // still in the list.
        const auto accept = [&](playout_element& e) {
            if (e.kind == element_kind::song && e.song_index >= 1 && e.song_index <= songs.last_index()) {
                write_field(
                    e.file_name,
                    read_field(state_.archive.songs[static_cast<std::size_t>(e.song_index)].file_name));
            }
            // The describer gets the element itself before it is stored, so whatever it changes
            // goes into the list too.
            const ElementDescription t = ports_.describer.descrivioggetto(e);
            ++place;
            ports_.progress.set_progress_label(std::to_string(place) + ") " + t.line_text);
            places[static_cast<std::size_t>(place)] = e;
            ports_.progress.set_progress_value(place, 0);
            cancelled = ports_.progress.stop_requested();
        };
        std::size_t left_over = 0;
        if (m3u) {
            const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
            M3uReader reader(text, lower_extension(name) == ".m3u8");
            while (!reader.at_end() && place < kListLastPlace && !cancelled) {
                playout_element e;
                if (leggi_m3u(reader, e, list) == -1) accept(e);
            }
            // The list is full but lines remain. Blank lines and comments are not counted, so the
            // log gives the number of entries left out.
            while (!cancelled && !reader.at_end()) {
                const std::string line(trim_blanks(reader.next_line()));
                if (!line.empty() && line.front() != '#') ++left_over;
            }
        } else {
            ListRecordReader reader(*bytes, image.records_offset);
            while (!reader.at_end() && place < kListLastPlace && !cancelled) {
                playout_element e;
                if (leggi_playlist(reader, e) == -1) accept(e);
            }
            // Not counted after a cancel, because then the rest was left out on purpose and not
            // for want of room.
            if (!cancelled) left_over = reader.tail_bytes() / kRecordSize;
            if (image.ignored_bytes != 0) {
                write_debug_log("Playlist " + path + " ends inside a record: " +
                                std::to_string(image.ignored_bytes) + " bytes ignored");
            }
        }
        if (left_over != 0) {
            write_debug_log("Playlist " + path + " holds more than " + std::to_string(kListLastPlace) +
                            " elements: " + std::to_string(left_over) + " not read");
        }
        if (cancelled)
            write_debug_log("Reading " + path + " cancelled after " + std::to_string(place) + " elements");
        // A cancelled load returns its count as well. From here on an error in the notices or the
        // display no longer turns the result into nullopt.
        placed = place;

        ports_.progress.hide_progress();
        write_debug_log(file_closed(1));
        if (list == 1 && events_) events_->playlist_loaded();
        write_debug_log(std::string(70, '\\'));
        display_list(list);
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        if (progress_shown) ports_.progress.hide_progress();
        ports_.messages.show_message("Playlist", dir + name + "\r\n" + error_report_text(info), 0);
    }
    return placed;
}

std::optional<int> PlaylistFiles::open_received_playlist(int kind, const std::string& file_name) {
    // A group has a different head and no place in the edit list, so it is refused along with
    // unknown kinds, for which the folder would come out empty.
    if (kind != list_transfer_kind::playlist && kind != list_transfer_kind::archive &&
        kind != list_transfer_kind::generator) {
        write_debug_log("Transfer kind " + std::to_string(kind) + " is no playlist: " + file_name);
        return std::nullopt;
    }
    return load_playlist_file(1, folder_of_transfer_kind(kind), file_name);
}

std::optional<int> PlaylistFiles::open_local_playlist(const std::string& path) {
    return load_playlist_file(1, path_folder(path), path_file_name(path));
}

// Expands a minilist of list 0: its elements are inserted after it and the minilist itself stays
// at its place. A minilist at place 10 with three usable elements fills 11, 12 and 13, moves the
// rest up and returns 3.
int PlaylistFiles::load_minilist(const std::string& name, int place) {
    int inserted = 0;
    guarded("load_minilist", [&] {
        ListPlaces list0 = list_places(0);
        if (place < 1 || place > kListLastPlace) {
            write_debug_log("Minilist " + name + " at place " + std::to_string(place) + " outside the list");
            return;
        }
        const std::string file = list_file_name_part(name);
        const std::string path = playlist_folder() + file;
        if (file.empty() || !file_exists(path)) {
            ports_.messages.show_message("Minilist", state_.config.texts.text(558) + "\r\n" + path, 0);
            return;
        }
        write_debug_log(std::string(70, '/'));
        ErrorInfo error;
        const auto bytes = read_file_bytes(path, &error);
        if (!bytes) throw Error(error);
        const auto image = parse_playlist_image(*bytes);
        if (!image) throw Error(62, "Input past end of file");
        if (!kPlaylistVersions.contains(image->version)) {
            ports_.messages.show_message(path, vb_cstr_single(image->version), 0);
            return;
        }
        write_debug_log(state_.config.texts.text(83) + " " + name);

        playout_element& m = list0[static_cast<std::size_t>(place)];
        // Cleared before the flags are copied below, as the new elements have yet to be prepared.
        m.item_flags &= ~item_flag::prepared;
        // The minilist's values are copied before the first insertion, because the insertions work
        // on the same list that m refers to.
        const element_properties mp = m.element_properties;
        const std::uint32_t m_flags = m.item_flags;
        const std::int32_t m_break_index = m.break_index, m_break_time = m.break_time;
        const std::int32_t m_first_day = m.validity_rule.first_day;
        const std::string m_title = read_field(m.element_properties.log_title);
        const std::string m_comment = read_field(m.element_properties.log_comment);
        const std::string self = lower(file);

        ListRecordReader reader(*bytes, image->records_offset);
        int next_place = place;
        bool first = true;
        while (!reader.at_end()) {
            playout_element e;
            if (leggi_playlist(reader, e) != -1) continue;
            // An element that names the same file would bring in the same elements again each time
            // it was expanded.
            if (e.kind == element_kind::minilist &&
                lower(list_file_name_part(read_field(e.file_name))) == self) {
                write_debug_log("Minilist " + name + " names itself: not expanded again");
                continue;
            }
            // Stops while the last place is still empty, since another insertion would push an
            // element off the end. The 1 in the count below is the record already read but not
            // inserted.
            if (next_place + 1 >= kListLastPlace || list0[kListLastPlace].kind != element_kind::empty) {
                write_debug_log("Minilist " + name + ": list 0 is full, " +
                                std::to_string(1 + reader.tail_bytes() / kRecordSize) +
                                " elements not expanded");
                break;
            }
            // What belongs to the start of the minilist passes to the first element inserted: its
            // flags, its inputs and its start signals, of which the mask takes over the lower 15
            // bits.
            if (first) {
                e.element_properties.flags |= mp.flags;
                e.element_properties.input_bits |= mp.input_bits;
                e.element_properties.start_signal_bits |= mp.start_signal_bits & 0x7FFF;
                first = false;
            }
            e.item_flags |= m_flags;
            e.item_flags &= ~item_flag::prepared;
            // The elements belong to the break and the day of the minilist they came from. A
            // commercial break is left out, as leggi_playlist has just linked it to its own.
            if (!(e.kind == element_kind::event && e.sub_type == event_code::commercial_break)) {
                e.break_index = m_break_index;
                e.break_time = m_break_time;
                e.validity_rule.first_day = m_first_day;
            }
            if (read_field(e.element_properties.log_title).empty()) {
                write_field(e.element_properties.log_title, m_title);
                write_field(e.element_properties.log_comment, m_comment);
            }
            ++next_place;
            // Described from a copy, so that the text for the log cannot alter the element about
            // to be inserted.
            playout_element shown = e;
            const ElementDescription t = ports_.describer.descrivioggetto(shown);
            write_debug_log(std::to_string(next_place) + ") " + t.line_text + " - " + sectotime(e.duration) +
                            " - " + crlf_to_blank(t.info_text));
            insert_into_list(0, next_place, e);
            // The marks are set on the element in the list and not on e, after the insertion. They
            // also take away the rotation mark that may have come in with the minilist's flags.
            playout_element& placed = list0[static_cast<std::size_t>(next_place)];
            placed.item_flags &= ~item_flag::rotation_song;
            write_field(placed.minilist_name, name);
            placed.item_flags |= item_flag::from_minilist;
            ++inserted;
        }
        // The end signals go to the last element inserted. With nothing inserted next_place would
        // still be the minilist itself, hence the test.
        if (inserted > 0) {
            list0[static_cast<std::size_t>(next_place)].element_properties.end_signal_bits |=
                mp.end_signal_bits & 0x7FFF;
        }
        write_debug_log(file_closed(1));
        write_debug_log(std::string(70, '\\'));
    });
    return inserted;
}

// Starts the check with an empty chain of open files. The result stays 0 if the check breaks off.
std::int32_t PlaylistFiles::check_minilist(const std::string& name, int mode, double date) {
    std::int32_t result = 0;
    guarded("check_minilist:", [&] {
        std::vector<std::string> open;
        result = check_minilist_at(name, mode, date, open);
    });
    return result;
}

// Mode 0 returns the total seconds from the head. Mode 1 also tries each media file and nested
// minilist and gives 0 at the first that fails. Mode 2 follows nested minilists without failing on
// them, and just for times near enough. In modes 1 and 2 every success adds 1, so 600 seconds with
// two good files gives 602: a sign that the list is usable, not a length.
std::int32_t PlaylistFiles::check_minilist_at(const std::string& name, int mode, double date,
                                              std::vector<std::string>& open) {
    constexpr std::size_t kDeepest = 16;
    const double now = app_clock().now();
    if (mode == 2) {
        // Counted in clock hours, so 10:59 to 11:01 is one hour.
        const double hours = std::floor(date * 24.0) - std::floor(now * 24.0);
        const studio_settings_block& block = *state_.config.studio_settings;
        // The date has to be past, or further off than both distances, to be skipped: with
        // distances of 3 and 5, four hours ahead is still checked and six is not.
        if (hours < 0 || (hours > block.default_artist_distance && hours > block.default_title_distance))
            return 0;
    }
    const std::string file = list_file_name_part(name);
    const std::string path = playlist_folder() + file;
    if (file.empty() || !file_exists(path)) {
        write_debug_log("File not found: " + path);
        return 0;
    }
    // open holds the files being read from the outermost down to this one. The limit bounds the
    // recursion for long chains in which no file repeats.
    if (open.size() >= kDeepest) {
        write_debug_log("Error on check_minilist: " + path + " nested deeper than " +
                        std::to_string(kDeepest));
        return 0;
    }
    write_debug_log("Check Playlist/Minilist " + path + " - Verifiy: " + std::to_string(mode));
    ErrorInfo error;
    const auto bytes = read_file_bytes(path, &error);
    if (!bytes) {
        write_debug_log("Error opening minilist: " + path + " " + error_report_text(error));
        return 0;
    }
    // Used for the log lines alone: the outermost file is 1, a minilist inside it 2.
    const int file_number = static_cast<int>(open.size()) + 1;
    const auto image = parse_playlist_image(*bytes);
    if (!image) {
        ErrorInfo short_file;
        short_file.number = 62;
        short_file.description = "Input past end of file";
        write_debug_log("Error on check_minilist2: " + path + " " + error_report_text(short_file));
        return 0;
    }
    if (!kPlaylistVersions.contains(image->version)) {
        ports_.messages.show_message(path, vb_cstr_single(image->version), 0);
        write_debug_log(file_closed(file_number));
        return 0;
    }
    std::int32_t result = image->total_seconds;
    if (mode == 1 || mode == 2) {
        // The file joins the chain before its elements are read, so that one naming it again is
        // recognised. The breaks below leave just the loop, so the pop_back after it still runs.
        open.push_back(lower(file));
        ListRecordReader reader(*bytes, image->records_offset);
        playout_element e;
        // The records are taken raw, without the repairs of leggi_playlist, which is why the
        // handles are reset below before a file is opened.
        while (reader.next(e)) {
            if (e.kind == element_kind::minilist) {
                const std::string nested = ports_.placeholders.expand_placeholders(read_field(e.file_name), now);
                if (std::find(open.begin(), open.end(), lower(list_file_name_part(nested))) != open.end()) {
                    write_debug_log("Minilist " + path + " contains itself: " + nested +
                                    " not checked again");
                    // A minilist that leads back to an open one is passed over and does not count
                    // as a failure.
                    continue;
                }
                // A nested result of 0 makes the whole list fail in mode 1; mode 2 goes on without
                // it.
                if (check_minilist_at(nested, mode, date, open) != 0) {
                    ++result;
                } else if (mode == 1) {
                    result = 0;
                    break;
                }
            } else if (mode == 1 && e.kind == element_kind::media_file) {
                reset_object_handles(e);
                if (open_media(e, 4)) {
                    ++result;
                } else {
                    result = 0;
                    break;
                }
            }
        }
        open.pop_back();
    }
    write_debug_log(file_closed(file_number));
    return result;
}

// Writes the player or edit list under the name in its header. The result tells whether the file
// was written: an error in a later step, such as the statistics or the upload, is shown to the
// operator but still returns true.
bool PlaylistFiles::save_playlist_file(const PlaylistSaveRequest& request) {
    ListPlaces places = list_places(request.list);
    playlist_header* h = header_of(request.list);
    if (places.empty() || !h) {
        write_debug_log("No playlist header for list " + std::to_string(request.list));
        return false;
    }
    const LanguageTexts& texts = state_.config.texts;
    const std::string name = read_field(h->playlist_name);
    // The name is joined to the folder below, so one that contains a folder is refused rather than
    // shortened; otherwise the file would end up under a name the header does not show.
    if (name.empty() || list_file_name_part(name) != name) {
        ports_.messages.show_message("Playlist", texts.text(236) + " " + name + "\r\n" + "Not a file name", 0);
        return false;
    }
    const std::string dir = request.folder.empty() ? playlist_folder() : with_separator(request.folder);
    bool written = false;
    try {
        const std::int32_t total = parts_.times ? parts_.times->list_seconds(request.list)
                                                : list_total_seconds(places.subspan(1, kListLastPlace));
        write_debug_log("Save " + dir + name);
        ports_.progress.show_progress(texts.text(127), name, true);
        for (int p = 1; p <= kListLastPlace; ++p) {
            const playout_element& e = places[static_cast<std::size_t>(p)];
            if (e.kind == element_kind::empty) continue;
            // The describer wants an element it may write to, so it gets a copy and the list stays
            // as it is.
            playout_element shown = e;
            ports_.progress.set_progress_label(std::to_string(p) + " - " +
                                               ports_.describer.descrivioggetto(shown).line_text);
        }
        // The slice starts at place 1, as place 0 is not part of the saved list.
        const auto bytes =
            playlist_file_bytes(read_field(h->playlist_title), read_field(h->playlist_subtitle),
                                h->playlist_options, total, places.subspan(1, kListLastPlace));
        make_folder(dir);
        ErrorInfo error;
        // A failed write goes to the handler, before the statistics, the saved name and the upload
        // are touched.
        if (!write_file_atomic(dir + name, bytes, &error)) throw Error(error);
        written = true;

        // The scheduling of the saved songs counts only once the file is there.
        if (lower_extension(name) == ".vornap") {
            for (int p = 1; p <= kListLastPlace; ++p) {
                const playout_element& e = places[static_cast<std::size_t>(p)];
                // Applies to playlists alone: saving a minilist does not count its songs as
                // scheduled.
                if (e.kind == element_kind::song && e.element_properties.start_mode < 2) {
                    parts_.statistics.aggiornastatcanzone(e, 1);
                }
            }
        }
        if (request.take_saved_name) {
            write_field(h->saved_name, name);
            // The edit list counts as unchanged once it is saved under its own name. A save
            // without take_saved_name leaves the mark set.
            if (request.list == 1) state_.lists.edit_list_changed = 0;
        }
        ports_.progress.hide_progress();
        write_debug_log(file_closed(1));
        // Offered after the write, with the kind worked out from the folder the file went to.
        parts_.uploads.offer_file(name, transfer_kind_of_folder(dir));
        if (!request.picture_file.empty() && file_exists(request.picture_file)) {
            parts_.uploads.offer_file(request.picture_file, list_transfer_kind::picture);
        }
        if (events_) events_->list_file_saved();
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        ports_.progress.hide_progress();
        ports_.messages.show_message("Playlist", texts.text(236) + " " + name + "\r\n" + error_report_text(info),
                               0);
    }
    return written;
}

// Saves the live list as a group. On success the result is -1; the cleaned name is returned even
// if the write then fails.
GroupSaveResult PlaylistFiles::save_live_group(std::string_view name_text) {
    GroupSaveResult result;
    ListPlaces places = list_places(2);
    // Looks at places 1 to kListLastPlace, the same that are written, so an element in place 0
    // alone does not make the list worth saving.
    const bool any = std::any_of(places.begin() + 1, places.begin() + kListLastPlace + 1,
                                 [](const playout_element& e) { return e.kind != element_kind::empty; });
    const LanguageTexts& texts = state_.config.texts;
    if (!any) {
        ports_.messages.show_message(texts.text(17), texts.text(kTextEmptyList), 0);
        return result;
    }
    result.name = std::string(trim_blanks(name_text));
    // Cleaning can use up the whole name, so the test for an empty one comes after it.
    clean_file_name(result.name);
    if (result.name.empty()) {
        ports_.messages.show_message(texts.text(17), texts.text(411), 0);
        return result;
    }
    const std::string path = group_folder() + result.name + ".grp";
    try {
        write_debug_log("Save " + path);
        // group_reserved holds the block of the group loaded last, so loading and saving a group
        // keeps its reserved bytes.
        const auto bytes = group_file_bytes(group_reserved, places.subspan(1, kListLastPlace));
        make_folder(group_folder());
        ErrorInfo error;
        if (!write_file_atomic(path, bytes, &error)) throw Error(error);
        state_.lists.live_list_changed = 0;
        result.result = -1;
        write_debug_log(file_closed(1));
        parts_.uploads.offer_file(result.name + ".grp", list_transfer_kind::group);
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        ports_.messages.show_message(texts.text(17),
                               path + "\r\n" + texts.text(629) + "\r\n" + error_report_text(info), 0);
    }
    return result;
}

// Loads a group into the live list and gives the name it was read under, without a folder. The
// name comes without ".grp", which is added here. The version and the size are tested before the
// list is touched, so a file refused by either leaves it as it was.
std::optional<std::string> PlaylistFiles::load_live_group(std::string_view name) {
    const LanguageTexts& texts = state_.config.texts;
    const std::string group = list_file_name_part(name);
    if (group.empty()) {
        write_debug_log("No group name: " + std::string(name));
        return std::nullopt;
    }
    if (group != trim_blanks(name)) write_debug_log("Group name " + std::string(name) + " read as " + group);
    const std::string path = group_folder() + group + ".grp";
    std::optional<std::string> loaded;
    try {
        write_debug_log("Load " + path + " - " + general_date_text(file_write_date(path)));
        ErrorInfo error;
        const auto bytes = read_file_bytes(path, &error);
        if (!bytes) throw Error(error);
        const auto version = read_version(*bytes);
        if (!version) throw Error(62, "Input past end of file");
        if (!kPlaylistVersions.contains(*version)) {
            ports_.messages.report_wrong_file_version(path, *version);
            return std::nullopt;
        }
        // Guards the memcpy below, which takes the whole reserved block without looking at the
        // size.
        if (bytes->size() < kVersionSize + kGroupReservedBytes) throw Error(62, "Input past end of file");

        ListPlaces places = list_places(2);
        const playout_element& empty = state_.lists.element_template[0];
        // Starts at place 0, unlike load_playlist_file, so the live list's slot 0 is emptied too.
        for (int p = 0; p <= kListLastPlace; ++p) {
            playout_element& slot = places[static_cast<std::size_t>(p)];
            if (slot.stream != 0) ports_.media.liberarisorseoggetto(slot);
            slot = empty;
        }
        // Kept for save_live_group, which writes it back unchanged.
        std::memcpy(group_reserved.data(), bytes->data() + kVersionSize, kGroupReservedBytes);
        ListRecordReader reader(*bytes, kVersionSize + kGroupReservedBytes);
        int place = 0;
        playout_element e;
        // The room is tested before the reading. The other way round a full list would use up one
        // more record, and the log below would count one too few.
        while (place < kListLastPlace && reader.next(e)) {
            reset_object_handles(e);
            const std::string file_name = read_field(e.file_name);
            if (e.kind == element_kind::empty || (e.kind == element_kind::media_file && file_name.empty())) {
                write_debug_log("Group " + path +
                                ": an empty element or a file element without a file name is left out");
                continue;
            }
            // A full path is split into folder and name, the form in which leggi_m3u stores its
            // files as well.
            if (is_full_path(file_name)) {
                write_field(e.second_text, path_folder(file_name));
                write_field(e.file_name, path_file_name(file_name));
            }
            e.origin_list = 2;
            // The place is raised before it is used, so filling starts at 1 and records left out
            // leave no gap.
            places[static_cast<std::size_t>(++place)] = e;
        }
        if (!reader.at_end()) {
            write_debug_log("Group " + path + " holds more than " + std::to_string(kListLastPlace) +
                            " elements: " + std::to_string(reader.tail_bytes() / kRecordSize) + " not read");
        }
        if (reader.tail_bytes() % kRecordSize != 0) {
            write_debug_log("Group " + path + " ends inside a record: " +
                            std::to_string(reader.tail_bytes() % kRecordSize) + " bytes ignored");
        }
        write_debug_log(file_closed(1));
        // Set before the display is refreshed, so an error there is shown but the group still
        // counts as loaded.
        loaded = group;
        display_list(2);
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        ports_.messages.show_message(texts.text(17),
                               path + "\r\n" + texts.text(84) + "\r\n" + error_report_text(info), 0);
    }
    return loaded;
}

}  // namespace vorna
