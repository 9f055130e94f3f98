/*
 * Copies ticked properties of one song record into another song or into a random-file entry. A
 * bitset of row numbers drives both copy functions: they walk the rows in ascending order, skip
 * the unticked ones and let a switch pick the field. Unticked rows leave the target as it was, so
 * a caller can pass a record already in use. The row numbers are the link between the page, the
 * bitset and the switch cases, so a renumbered row has to change in all of these places.
 */
#include "remote/prelisten/property_copy.h"

#include <algorithm>
#include <cstring>

namespace vorna {

namespace {

// N is deduced from both arrays, so two fields of different widths don't compile instead of being
// cut or overrun.
template <std::size_t N>
void copy_text(char (&to)[N], const char (&from)[N]) {
    // The whole field is copied, bytes after a terminating zero included, so nothing of a longer
    // earlier text stays behind. An empty source field clears the target too.
    std::memcpy(to, from, N);
}

}  // namespace

// A ticked row copies its value even when that value is 0 or empty: the tick decides, not the
// content. Ticking row 9 for a song without a comment therefore erases the target's comment.
void copy_song_rows(const CopyRows& rows, const song_record& from, float fade_out, song_record& to) {
    // Rows count from 1 and bit 0 has no row. The bitset holds 31 bits, so test(30) is still in
    // range; test throws for a position beyond the last bit.
    for (int r = 1; r <= kCopyRows; ++r) {
        if (!rows.test(static_cast<std::size_t>(r))) continue;
        switch (r) {
            case 1:
                copy_text(to.artist, from.artist);
                break;
            case 2:
                to.language = from.language;
                break;
            case 3:
                copy_text(to.genre1, from.genre1);
                break;
            case 4:
                copy_text(to.genre2, from.genre2);
                break;
            case 5:
                copy_text(to.genre3, from.genre3);
                break;
            case 6:
                to.year = from.year;
                break;
            case 7:
                to.rate = from.rate;
                break;
            case 8:
                to.weight = from.weight;
                break;
            case 9:
                copy_text(to.comment, from.comment);
                break;
            case 10:
                to.artist_distance = from.artist_distance;
                break;
            case 11:
                to.title_distance = from.title_distance;
                break;
            // The validity rule is copied member by member (rows 12, 16, 17, 18 and 24). With row
            // 12 alone ticked the target gets a new first day but keeps its own last day, hours,
            // days and months.
            case 12:
                to.validity_rule.first_day = from.validity_rule.first_day;
                break;
            case 13:
                to.music_line_flag = from.music_line_flag;
                break;
            case 14:
                to.hit_value = from.hit_value;
                break;
            case 15:
                to.hit_end_day = from.hit_end_day;
                break;
            case 16:
                to.validity_rule.hour_mask = from.validity_rule.hour_mask;
                break;
            case 17:
                to.validity_rule.day_flags = from.validity_rule.day_flags;
                break;
            case 18:
                to.validity_rule.month_mask = from.validity_rule.month_mask;
                break;
            case 19:
                copy_text(to.album, from.album);
                break;
            case 20:
                copy_text(to.composers, from.composers);
                break;
            case 21:
                copy_text(to.label, from.label);
                break;
            case 22:
                copy_text(to.artist_alias, from.artist_alias);
                break;
            // This value comes from the parameter, not from from.cue_points. The target's other
            // cue points stay, since they belong to its own audio.
            case 23:
                to.cue_points.fade_out = fade_out;
                break;
            case 24:
                to.validity_rule.last_day = from.validity_rule.last_day;
                break;
            // The switch and the percent travel together, so the target can't end up with the
            // tempo switched on at its own old percent.
            case 25:
                to.tempo_on = from.tempo_on;
                to.tempo_percent = from.tempo_percent;
                break;
            case 26:
                copy_text(to.custom_text1, from.custom_text1);
                break;
            case 27:
                copy_text(to.custom_text2, from.custom_text2);
                break;
            case 28:
                copy_text(to.custom_text3, from.custom_text3);
                break;
            case 29:
                copy_text(to.title_alias, from.title_alias);
                break;
            case 30:
                to.daypart_flag = from.daypart_flag;
                break;
            default:
                break;
        }
    }
}

void copy_random_file_rows(const CopyRows& rows, const song_record& from, random_category_record& to) {
    // The list, not the range 1..30, decides what is looked at. A new row needs both an entry in
    // the list and a case below: with the entry alone it would reach default and copy nothing,
    // while copies_to_random_file would still count it.
    for (int r : kRandomFileCopyRows) {
        if (!rows.test(static_cast<std::size_t>(r))) continue;
        switch (r) {
            // The three genres fill slots 0, 1 and 2 of the category codes. The length is that of
            // the song's field, so a slot must be at least that wide; unlike copy_text, memcpy
            // doesn't let the compiler check it.
            case 3:
                std::memcpy(to.category_codes[0], from.genre1, sizeof from.genre1);
                break;
            case 4:
                std::memcpy(to.category_codes[1], from.genre2, sizeof from.genre2);
                break;
            case 5:
                std::memcpy(to.category_codes[2], from.genre3, sizeof from.genre3);
                break;
            case 12:
                to.entry_rule.first_day = from.validity_rule.first_day;
                break;
            case 16:
                to.entry_rule.hour_mask = from.validity_rule.hour_mask;
                break;
            case 17:
                to.entry_rule.day_flags = from.validity_rule.day_flags;
                break;
            case 18:
                to.entry_rule.month_mask = from.validity_rule.month_mask;
                break;
            case 24:
                to.entry_rule.last_day = from.validity_rule.last_day;
                break;
            default:
                break;
        }
    }
}

// With only row 1 ticked the answer is false; with rows 1 and 24 it is true because of 24.
bool copies_to_random_file(const CopyRows& rows) {
    return std::any_of(kRandomFileCopyRows.begin(), kRandomFileCopyRows.end(),
                       [&](int r) { return rows.test(static_cast<std::size_t>(r)); });
}

}  // namespace vorna
