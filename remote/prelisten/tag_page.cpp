/*
 * Turns typed tag values and catalogue matches into the fixed-size fields of a song. A match takes
 * three steps: lookup_row_text joins its values into one ";" row, lookup_row_columns cuts such a
 * row into columns again, and apply_lookup_columns copies the chosen ones into the song. Column
 * numbers start at 1 and follow the order in which the row was joined, so both ends must change
 * together. No state is kept between calls.
 */
#include "remote/prelisten/tag_page.h"

#include <cmath>
#include <cstdlib>

#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/media/catalogue_client.h"

namespace vorna {

namespace {

// Trimming comes after the filter, so blanks left at either end by the filtering go too.
std::string clean(std::string text) {
    return cut_and_trim(filtrapunteggiatura(std::move(text), {";", "\"", "\n", "\r"}));
}

}  // namespace

std::string tag_box_value(const std::string& text) { return clean(text).substr(0, 60); }

// strtod reads the leading number and the cast drops the fraction, so "12.7" gives 12. Text such
// as "inf" parses but is not finite, and gives 0 like text without a number.
long combo_number(const std::string& text) {
    const std::string t = cut_and_trim(text);
    if (t.empty()) return 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(v)) return 0;
    return static_cast<long>(v);
}

// The range is tested before the value is narrowed; otherwise 257 would wrap to 1 and pass as a
// rating.
std::uint8_t rating_value(long value) {
    return value >= 0 && value <= 10 ? static_cast<std::uint8_t>(value) : 0;
}

bool store_genre(song_record& song, int genre, const std::string& text) {
    char* genres[3] = {song.genre1, song.genre2, song.genre3};
    if (genre < 1 || genre > 3) return false;
    // Cut to the field's 10 characters before comparing, so that two long genres which would be
    // stored alike count as duplicates.
    const std::string t = cut_and_trim(text).substr(0, 10);
    // The slot being written is skipped, so storing its present value again succeeds. An empty
    // text is never a duplicate and clears the slot.
    for (int g = 0; g < 3; ++g)
        if (g != genre - 1 && !t.empty() && read_field(genres[g], 10) == t) return false;
    write_field(genres[genre - 1], 10, t);
    return true;
}

std::string lookup_row_text(const catalogue_result& r) {
    const int seconds = static_cast<int>(std::lround(r.duration_seconds));
    const std::string duration = nascondizeri(sectotime(static_cast<float>(seconds)), true);
    const std::string values[9] = {read_field(r.artist),
                                   read_field(r.other_artists),
                                   read_field(r.title),
                                   read_field(r.album),
                                   read_field(r.year, sizeof r.year),
                                   duration,
                                   read_field(r.isrc, sizeof r.isrc),
                                   read_field(r.album_id),
                                   read_field(r.cover_address)};
    std::string row;
    // Each value loses its own ";" first; one left inside a title would shift all later columns.
    for (int i = 0; i < 9; ++i) row += (i ? ";" : "") + filtrapunteggiatura(values[i], {";"});
    return row;
}

std::vector<std::string> lookup_row_columns(const std::string& row_text) {
    std::vector<std::string> columns = split_on_chars(row_text, ";");
    // Pads a nine-value row with an empty tenth column and drops anything beyond the tenth.
    columns.resize(kLookupColumns);
    return columns;
}

bool lookup_length_matches(float media_seconds, float match_seconds) {
    return std::fabs(static_cast<double>(media_seconds) - static_cast<double>(match_seconds)) <= 3.0 + 1e-4;
}

// Bit n of the mask stands for column n, and bit 0 is not used. A mask of 0 or below copies
// nothing. A chosen column that is missing is written as an empty text, except the year, which
// then stays as it was.
void apply_lookup_columns(std::int32_t mask, const std::vector<std::string>& columns, song_record& song) {
    auto column = [&](int n) {
        return n >= 1 && n <= static_cast<int>(columns.size())
                   ? clean(columns[static_cast<std::size_t>(n - 1)])
                   : std::string();
    };
    auto on = [mask](int bit) { return mask > 0 && ((mask >> bit) & 1) != 0; };
    if (on(1)) write_field(song.artist, column(1));
    if (on(2)) write_field(song.artist_alias, column(2));
    if (on(3)) write_field(song.title, column(3));
    if (on(4)) write_field(song.album, column(4));
    if (on(5)) {
        const long year = combo_number(column(5));
        if (year > 0 && year < 10000) song.year = static_cast<std::int16_t>(year);
    }
    if (on(7)) write_field(song.isrc, column(7));
}

}  // namespace vorna
