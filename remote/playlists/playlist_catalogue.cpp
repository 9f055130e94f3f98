// The playlist editor's file lists, the day test of a playlist's name and the CSV text of a list.
#include "remote/playlists/playlist_catalogue.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/csv_writer.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/playlist_files.h"
#include "remote/settings/file_helpers.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

// Builds the editor's file lists from file names and folder listings, without opening a listed
// file. A pattern selects names from a page's folder, the day test decides whether a name applies
// and may recolour its row, and the surviving names are cut into columns. Both the day test and
// the columns rely on fixed character positions in a coded name, so a change to how names are
// built must be matched here. Nothing is remembered between calls; holidays, captions and the m3u
// text arrive in the context argument.
constexpr std::size_t kMostTitleFiles = 1025;

// The cast to unsigned char is required: std::tolower is undefined for the negative values that
// bytes above 127 have where char is signed.
std::string ascii_lower_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ascii_lower_text(a) == ascii_lower_text(b);
}

// Characters from position `from` (counted from 1), at most count of them; empty past the end.
std::string_view mid(std::string_view text, std::size_t from, std::size_t count) {
    // Position 0 is refused because from - 1 would wrap round. mid("abcdef", 5, 4) gives "ef", the
    // part that is there.
    if (from < 1 || from > text.size()) return {};
    return text.substr(from - 1, count);
}

// std::all_of is true for an empty range, so the separate empty test is what keeps a blank text
// from passing as a number.
bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// dd mm 20yy of a "ddmmyy" text; nullopt when it is no date.
std::optional<std::int32_t> ddmmyy_day(std::string_view text) {
    // Six digits are guaranteed from here on, so the substr calls stay in range and std::stoi
    // cannot throw.
    if (text.size() != 6 || !all_digits(text)) return std::nullopt;
    const int d = std::stoi(std::string(text.substr(0, 2)));
    const int m = std::stoi(std::string(text.substr(2, 2)));
    const int y = 2000 + std::stoi(std::string(text.substr(4, 2)));
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    // 310424 passes the range test above; converting to a day number and back exposes a day that
    // the month does not have.
    const std::int32_t day = ole_day_from_civil(y, m, d);
    const CivilDateTime back = civil_from_ole(day);
    if (back.day != d || back.month != m) return std::nullopt;  // 31 April and the like
    return day;
}

// 0 is Sunday and 6 Saturday. Day 45000 gives 44999 % 7 = 3, a Wednesday; adding 7 before the
// second remainder keeps days below 1 in range, so day 0 gives 6.
int weekday_of(std::int32_t day) { return static_cast<int>(((day - 1) % 7 + 7) % 7); }

// The names of a folder's regular files, sorted, matching the pattern.
std::vector<std::string> matching_files(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error-code overloads make a missing folder an empty list instead of an exception; an
    // error on the way ends the loop with the names found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so that a file whose type cannot be read is skipped without
        // ending the loop through ec.
        std::error_code type_error;
        if (!it->is_regular_file(type_error)) continue;
        std::string name = it->path().filename().string();
        if (wildcard_match(name, pattern)) names.push_back(std::move(name));
    }
    // Directory order is unspecified; sorting here gives the later stable sort and the title limit
    // a repeatable starting order.
    std::sort(names.begin(), names.end());
    return names;
}

// The playlists then (every page but the minilists) the m3u lists of a page, by the name pattern.
std::vector<std::string> page_files(int page, std::string_view pattern) {
    const std::string folder = editor_page_folder(page);
    const std::string p(pattern);
    std::vector<std::string> names =
        matching_files(folder, p + (page == editor_page::minilists ? "*.mpl" : "*.vornap"));
    if (page != editor_page::minilists) {
        // The result is two sorted runs, playlists then m3u lists, and not one sorted list.
        for (std::string& m3u : matching_files(folder, p + "*.m3u")) names.push_back(std::move(m3u));
    }
    return names;
}

// The next day from `from` on whose weekday is w.
std::int32_t next_weekday(std::int32_t from, int w) {
    // Takes at most six steps, and returns from itself when its weekday already fits.
    std::int32_t d = from;
    while (weekday_of(d) != w) ++d;
    return d;
}

}  // namespace

std::string editor_page_folder(int page) {
    switch (page) {
        case editor_page::archive:
            return playlist_archive_folder();
        case editor_page::generator:
            return playlist_generator_folder();
        default:
            return playlist_folder();
    }
}

// Must stay in step with editor_page_folder: moving and deleting files use both for the same page.
int editor_page_transfer_kind(int page) {
    switch (page) {
        case editor_page::archive:
            return list_transfer_kind::archive;
        case editor_page::generator:
            return list_transfer_kind::generator;
        default:
            return list_transfer_kind::playlist;
    }
}

std::uint32_t editor_page_text_colour(int page) {
    switch (page) {
        case editor_page::playlists:
            return 9920583;
        case editor_page::minilists:
            return 6563880;
        case editor_page::archive:
            return 1457709;
        case editor_page::generator:
            return 180;
        default:
            return 0;
    }
}

// Both days must be readable, otherwise the name counts as having no range. The fields 010124 and
// 310124 give 1 and 31 January 2024.
std::optional<std::pair<std::int32_t, std::int32_t>> playlist_date_range(std::string_view name) {
    const PlaylistNameFields f = split_playlist_file_name(name);
    const auto first = ddmmyy_day(f.first_day), last = ddmmyy_day(f.last_day);
    if (!first || !last) return std::nullopt;
    return std::make_pair(*first, *last);
}

// Tests in turn the m3u text, the date range, the weekday letters or single date, and the
// exclusion codes; the first test that fails gives 0. An m3u name is decided by its text alone and
// skips the rest.
int verificaplaylist(std::string_view name, std::int32_t day, FileRowColours& colours,
                     const PlaylistDayContext& context) {
    try {
        if (is_m3u_name(name)) {
            if (context.m3u_text.empty()) return -1;
            const std::string expected = context.expand_placeholders
                                             ? context.expand_placeholders(context.m3u_text, day)
                                             : context.m3u_text;
            // The expected text may stand anywhere in the name, but letter case must agree.
            return name.find(expected) != std::string_view::npos ? -1 : 0;
        }
        if (name.find("__") != std::string_view::npos) {
            // A name with "__" but no readable range goes on to the weekday test as if it had
            // none.
            if (auto range = playlist_date_range(name)) {
                std::int32_t first = range->first, last = range->second;
                yearless_range_to_this_year(first, last);
                // Both ends of the range are included: neither comparison rejects the first or the
                // last day itself.
                if (first > day) {
                    colours = {kFutureText, kFileRowBack};
                    return 0;
                }
                if (last < day) {
                    colours = {0, kExpiredBack};
                    return 0;
                }
            }
        }
        const int w = weekday_of(day);
        const std::string day_letters = std::string(weekday_name(w + 1)).substr(0, 2);
        // Each weekday has two letters at its own place, Sunday at 6, Wednesday at 12, Saturday at
        // 18. Alternatively the eight characters from 6 hold one date as ddmmyyyy. The name is
        // rejected when neither fits.
        if (!same_ignoring_case(mid(name, 6 + 2 * static_cast<std::size_t>(w), 2), day_letters) &&
            mid(name, 6, 8) != format_date_serial(day, "ddmmyyyy"))
            return 0;
        if (context.texts) {
            // An exclusion code only counts where the box has a caption of its own.
            auto coded = [&](std::size_t position, int pair, int box) {
                // Compared with letter case, unlike the weekday letters above.
                const std::string code = pair_code(*context.texts, pair, box);
                return code != "--" && mid(name, position, 2) == code;
            };
            const CivilDateTime c = civil_from_ole(day);
            const bool odd_day = c.day % 2 == 1;
            // A code found in the name excludes the days it stands for. On the 15th, an odd day,
            // the code of pair 0, box 0 at position 20 rules the playlist out; on the 16th it is
            // that of box 1.
            if (coded(20, 0, odd_day ? 0 : 1)) return 0;
            const bool odd_week = static_cast<int>(vb_val(vb_format_date(day, "ww"))) % 2 == 1;
            if (coded(22, 1, odd_week ? 0 : 1)) return 0;
            std::array<std::int32_t, kHolidayEntries> holidays{};
            // dimmifesta gets an array of fixed size: missing entries stay 0 and surplus ones are
            // dropped.
            std::copy_n(context.holidays.begin(), std::min(context.holidays.size(), holidays.size()),
                        holidays.begin());
            const bool holiday = dimmifesta(day, holidays) == 1;
            if (coded(24, 2, holiday ? 0 : 1)) return 0;
        }
        return -1;
    } catch (...) {
        // A name whose test fails with an exception counts as applying, so it stays in the list
        // instead of vanishing.
        log_procedure_error("verificaplaylist");
        return -1;
    }
}

// From "ab_News__010124__310124.vornap" the part after the first underscore is cut at the next
// one, which leaves "News".
std::string dammitioloplaylist(std::string_view name) {
    const std::size_t first = name.find('_');
    std::string_view part;
    if (first != std::string_view::npos) {
        part = name.substr(first + 1);
        const std::size_t next = part.find('_');
        if (next != std::string_view::npos) part = part.substr(0, next);
    }
    std::string title = path_base_name(part);
    // Reached without an underscore, and also when two underscores follow each other at once and
    // enclose nothing.
    if (title.empty()) title = path_base_name(name);
    return title;
}

std::array<std::string, kFileListColumns> playlist_file_columns(int page, std::string_view file_name) {
    std::array<std::string, kFileListColumns> c;
    const std::string n = path_base_name(file_name);
    // A dash as fifth character marks a coded name, whose first four characters become column 0
    // outside the minilist page.
    const bool coded = n.size() >= 5 && n[4] == '-';
    if (coded && page != editor_page::minilists) {
        c[0] = n.substr(0, 4);
    } else if (page == editor_page::generator || is_m3u_name(file_name)) {
        c[0] = n.substr(0, 4);
    } else {
        c[0] = n;
    }
    const std::size_t underscore = n.find('_');
    if (!coded) {
        c[1] = n;
    } else if (underscore != std::string::npos) {
        const std::string rest = n.substr(underscore + 1);
        // Without "__" the find returns npos, and substr then keeps the whole rest.
        c[1] = rest.substr(0, rest.find("__"));
    }
    // Looks at the six characters just before the first underscore; 150324 becomes 15.03.24,
    // anything but digits is shown as it is. The length test keeps the start index from wrapping.
    if (underscore != std::string::npos && underscore >= 6) {
        const std::string six = n.substr(underscore - 6, 6);
        c[2] = all_digits(six) ? six.substr(0, 2) + "." + six.substr(2, 2) + "." + six.substr(4, 2) : six;
    }
    const PlaylistNameFields f = split_playlist_file_name(n);
    if (!f.first_day.empty()) {
        c[3] = f.first_day;
        c[4] = f.last_day;
        // Turns 310124 into 240131, so that comparing columns 5 and 6 as text gives date order.
        auto yymmdd = [](const std::string& d) {
            return d.size() == 6 ? d.substr(4, 2) + d.substr(2, 2) + d.substr(0, 2) : d;
        };
        c[5] = yymmdd(f.first_day);
        c[6] = yymmdd(f.last_day);
    }
    return c;
}

std::vector<PlaylistFileRow> list_playlist_files(int page, std::string_view pattern, int filter,
                                                 std::int32_t day, const PlaylistDayContext& context) {
    std::vector<PlaylistFileRow> rows;
    for (std::string& name : page_files(page, pattern)) {
        PlaylistFileRow row;
        // Set before the day test, which overwrites it for a range that is over or not yet begun.
        row.colours = {editor_page_text_colour(page), kFileRowBack};
        bool keep = true;
        if (filter >= day_filter::first_weekday && filter < day_filter::still_to_come) {
            // Filter 5 means weekday 2, so the name is tested for the next Tuesday, or for the
            // given day if that is one. The row's colours then refer to that date too.
            const std::int32_t next = next_weekday(day, filter - day_filter::first_weekday);
            keep = verificaplaylist(name, next, row.colours, context) == -1;
        } else {
            // Runs even when the filter keeps everything, because the test also colours the row.
            const bool applies = verificaplaylist(name, day, row.colours, context) == -1;
            switch (filter) {
                case day_filter::applies:
                    keep = applies;
                    break;
                case day_filter::does_not_apply:
                    keep = !applies;
                    break;
                case day_filter::still_to_come:
                    keep = !applies && row.colours.text == kFutureText;
                    break;
                default:
                    break;
            }
        }
        if (!keep) continue;
        // The columns must be made before the name is moved out on the next line.
        row.columns = playlist_file_columns(page, name);
        row.file_name = std::move(name);
        rows.push_back(std::move(row));
    }
    // Stability matters: rows with an equal column 0 keep the order of page_files, playlists
    // before m3u lists.
    std::stable_sort(rows.begin(), rows.end(), [](const PlaylistFileRow& a, const PlaylistFileRow& b) {
        return ascii_lower_text(a.columns[0]) < ascii_lower_text(b.columns[0]);
    });
    return rows;
}

// "news" gives "*news", which page_files extends to "*news*.vornap". A chosen title takes
// precedence over the search text.
std::string playlist_name_pattern(int page, std::string_view search_text, std::string_view chosen_title) {
    if (page == editor_page::minilists || chosen_title.empty())
        return "*" + std::string(trim_blanks(search_text));
    return "*_" + std::string(chosen_title);
}

std::vector<std::string> playlist_titles(int page) {
    std::vector<std::string> titles;
    if (page == editor_page::minilists) return titles;
    std::vector<std::string> names = page_files(page, "*");
    // The limit falls on files, before titles are merged; the m3u names stand last and are cut
    // first.
    if (names.size() > kMostTitleFiles) names.resize(kMostTitleFiles);
    for (const std::string& name : names) titles.push_back(dammitioloplaylist(name));
    // std::unique drops only neighbours, so the sort has to come first.
    std::sort(titles.begin(), titles.end());
    titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
    return titles;
}

std::vector<std::int32_t> generator_days(std::int32_t today) {
    std::vector<std::int32_t> days;
    for (std::int32_t d = today + 1; d <= today + 14; ++d) days.push_back(d);
    return days;
}

// A blank or unreadable cell counts as today, so such a row is not expired whatever its other cell
// says.
bool file_row_expired(std::string_view from, std::string_view to, std::int32_t today) {
    auto day_of = [today](std::string_view cell) -> std::int32_t {
        const std::string text(trim_blanks(cell));
        if (text.empty()) return today;
        return ddmmyy_day(text).value_or(today);
    };
    return day_of(from) < today && day_of(to) < today;
}

bool write_file_list_csv(const std::string& path, const std::vector<std::string>& captions,
                         const std::vector<std::vector<std::string>>& rows, ErrorInfo* error) {
    CsvWriter csv;
    std::vector<std::string> fields;
    for (const std::string& caption : captions) fields.push_back(ansi_to_utf8(trim_blanks(caption)));
    csv.add_row(fields);
    for (const auto& row : rows) {
        fields.clear();
        for (const std::string& text : row) fields.push_back(ansi_to_utf8(trim_blanks(text)));
        csv.add_row(fields);
    }
    std::error_code ec;
    // The error is not looked at here; if the folder could not be made, the result of save reports
    // it.
    std::filesystem::create_directories(path_folder(path), ec);
    return csv.save(path, error);
}

std::string file_list_csv_path(std::string_view base, double today) {
    return app_path("CSV\\") + std::string(trim_blanks(base)) + "_" + format_date(today, "ddmmyyyy") + ".csv";
}

}  // namespace vorna
