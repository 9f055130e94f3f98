// The song lists' columns and the texts and looks of their rows.
#include "remote/songs/song_columns.h"

#include <cmath>

#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"

namespace vorna {

namespace {

// Index 0 is unused; 1..47 as the list numbers its columns.
constexpr SongColumnSpec kColumns[kSongColumns + 1] = {
    {},
    {66, "", 3100},
    {67, "", 3100},
    {166, "", 1100},
    {35, "", 1200},
    {35, "2", 1200},
    {35, "3", 1200},
    {37, "", 1000, true},
    {171, "", 1000, true},
    {234, "", 1000, true},
    {832, "", 1000, true},
    {279, "", 1000, true},
    {329, "", 1500, true},
    {0, "", 1, true},
    {292, "", 1500, true},
    {0, "", 1, true},
    {0, "Hits:", 1000, true},
    {313, "", 2000, true},
    {0, "", 1, true},
    {0, "HitList:", 1000, true},
    {292, " HitList", 1500, true},
    {0, "", 1, true},
    {211, "", 1000, true},
    {487, "", 1000, true},
    {781, "", 1000, true},
    {0, "BPM", 1000, true},
    {0, "FadeOut", 1000, true},
    {0, "MusicLine", 1000, true},
    {193, "", 2800},
    {770, "", 2800},
    {771, "", 2800},
    {783, "", 2800},
    {784, "", 2800},
    {1261, "", 2800},
    {1036, "", 2800},
    {0, "Custom 1", 2800},
    {0, "Custom 2", 2800},
    {0, "Custom 3", 2800},
    {900, "", 1000, true},
    {680, "", 1000, true},
    {0, "Opener", 1000, true},
    {0, "Closer", 1000, true},
    {0, "Tempo", 1000, true},
    {1402, "", 1500, true},
    {0, "", 1},
    {0, "Isrc", 1500},
    {412, "", 1000},
    {0, "Daypart", 1000},
};

// Leading zeros of a formatted number shown as blanks ("0007" -> "   7", 0 -> blanks only).
std::string blank_zeros(double value, std::string_view format) {
    // The format pads the number to a fixed width and the zeros in front are then blanked, so a
    // column's numbers stay the same length: 7 under "0000" keeps its four places.
    return nascondizeri(vb_format_number(value, format), false);
}

// In VB the named format gives No for 0 and Yes for other numbers, so a flag need not be exactly
// 1.
std::string yes_no(double value) { return vb_format_number(value, "Yes/No"); }

// The time text of a length in seconds with its leading zero groups dashed (all zero: empty); short
// gives only the minutes and seconds.
std::string dashed(float seconds, bool short_form) {
    std::string t = sectotime(seconds);
    // The last five characters are the minutes and seconds, so a length of 01:02:05 gives 02:05 in
    // the short form. A shorter text is left whole, as substr must not start before the text.
    if (short_form && t.size() > 5) t = t.substr(t.size() - 5);
    return nascondizeri(t, true);
}

std::string day_text(std::int32_t day, std::string_view format) {
    return format_date(static_cast<double>(day), format);
}

// Whole calendar minutes of a date value.
std::int64_t whole_minutes(double date) {
    // Dates count days, so a day is 1440 minutes and 0.5 is minute 720. The small addition keeps a
    // time stored as a fraction just under a full minute from being rounded down to the minute
    // before.
    return static_cast<std::int64_t>(std::floor(date * 1440.0 + 1e-7));
}

std::string field(const char* f, std::size_t width) { return read_field(f, width); }
// The width comes from the array's type, so a field that changes its size in the record needs no
// change here. It works for arrays only, not for pointers.
template <std::size_t N>
std::string field(const char (&f)[N]) {
    return read_field(f, N);
}

}  // namespace

// Both ends are checked before the table is read. Column 0, 48 or a negative number gives the
// empty entry 0, and the reference stays valid because the table is static.
const SongColumnSpec& song_column(int c) { return c >= 1 && c <= kSongColumns ? kColumns[c] : kColumns[0]; }

std::string song_column_caption(int c, const LanguageTexts& texts) {
    const SongColumnSpec& spec = song_column(c);
    // Text number 0 means that the suffix is the caption: column 16 is "Hits:", while column 5 is
    // UI text 35 followed by "2".
    if (spec.text == 0) return std::string(spec.suffix);
    return texts.text(spec.text) + std::string(spec.suffix);
}

// The case numbers are the positions in kColumns, so a column moved in one place must move in the
// other. An unknown number gives an empty text.
std::string song_column_text(const song_record& s, std::int32_t index, int c,
                             const SongColumnContext& context) {
    const cue_points& q = s.cue_points;
    switch (c) {
        case 1:
            return context.capitals ? ansi_upper_case(field(s.artist)) : field(s.artist);
        case 2:
            return context.capitals ? ansi_upper_case(field(s.title)) : field(s.title);
        case 3:
            // Language 0 is a song without a language: entry 0 of the names is the filters' "all".
            return s.language == 0 ? std::string() : context.languages.name(s.language);
        case 4:
            return field(s.genre1);
        case 5:
            return field(s.genre2);
        case 6:
            return field(s.genre3);
        case 7:
            // A year of 0 shows as "0" here, unlike the counters that go through blank_zeros.
            return std::to_string(s.year);
        case 8:
            return dashed(q.intro - q.start, true);
        case 9:
            return dashed(q.ref_out - q.ref_in, true);
        case 10:
            // An outro below one second counts as not set and gives length 0, which dashed turns
            // into an empty text. With outro 185 and end 200 the column shows 15 seconds.
            return dashed(q.outro >= 1.0f ? q.end - q.outro : 0.0f, true);
        case 11:
            return dashed(q.end - q.start, false);
        case 12:
            return day_text(s.validity_rule.first_day, "Short Date");
        case 13:
            // Year first and fixed widths make the order of the texts the order of the dates,
            // which a short date does not give.
            return day_text(s.validity_rule.first_day, "yyyy.mm.dd");
        case 14:
            return day_text(s.validity_rule.last_day, "Short Date");
        case 15:
            return day_text(s.validity_rule.last_day, "yyyy.mm.dd");
        case 16:
            return blank_zeros(s.play_count, "0000");
        case 17:
            return format_date(s.last_play, "General Date");
        case 18:
            return format_date(s.last_play, "yyyy.mm.dd hh:nn:ss");
        case 19:
            return blank_zeros(s.hit_value, "000");
        case 20:
            return day_text(s.hit_end_day, "Short Date");
        case 21:
            return day_text(s.hit_end_day, "yyyy.mm.dd");
        case 22:
            return blank_zeros(s.rate, "00");
        case 23:
            return blank_zeros(s.weight, "00");
        case 24:
            return blank_zeros(s.artist_distance, "000") + " / " + blank_zeros(s.title_distance, "000");
        case 25:
            return blank_zeros(s.bpm, "000");
        case 26:
            return fade_out_text_plain(q.fade_out, context.texts);
        case 27:
            return yes_no(s.music_line_flag) + " (" + blank_zeros(s.music_line_number, "0000") + ")";
        case 28:
            return field(s.comment);
        case 29:
            return field(s.album);
        case 30:
            return field(s.composers);
        case 31:
            return field(s.label);
        case 32:
            return field(s.catalogue_text);
        case 33: {
            std::string aliases = field(s.artist_alias);
            for (char& ch : aliases)
                if (ch == ';') ch = '+';
            return aliases;
        }
        case 34:
            return field(s.file_name);
        case 35:
            return field(s.custom_text1);
        case 36:
            return field(s.custom_text2);
        case 37:
            return field(s.custom_text3);
        case 38:
            return blank_zeros(s.studio_counter, "00000");
        case 39:
            return vb_format_number(index, "00000");
        case 40:
            return yes_no(s.opener);
        case 41:
            return yes_no(s.closer);
        case 42:
            return s.tempo_on != 0 ? std::to_string(s.tempo_percent) : std::string();
        case 43:
        case 44:
            // Calendar minutes are compared, not elapsed seconds: at 10:00:30 a song scheduled for
            // 10:01:00 is shown, while one for 10:00:59 gives an empty text.
            if (!(whole_minutes(s.scheduled_time) > whole_minutes(context.now))) return {};
            return format_date(s.scheduled_time, c == 43 ? "General Date" : "yyyy.mm.dd hh:nn:ss");
        case 45:
            return field(s.isrc);
        case 46:
            return yes_no(s.announcement_flag);
        case 47:
            return yes_no(s.daypart_flag);
        default:
            return {};
    }
}

// A separator stands before each column but the first, also when texts are empty, so a row has 46
// of them and a text's position tells its column.
std::string song_row_text(const song_record& s, std::int32_t index, const SongColumnContext& context) {
    std::string out;
    for (int c = 1; c <= kSongColumns; ++c) {
        if (c > 1) out += ';';
        std::string t = song_column_text(s, index, c, context);
        // A semicolon inside a text would shift the columns after it, so it becomes a comma.
        for (char& ch : t)
            if (ch == ';') ch = ',';
        out += t;
    }
    return out;
}

std::string fade_out_text_plain(float s, const LanguageTexts& texts) {
    // The special value lies just below the range tested next and would otherwise end in the last
    // text. It is compared with a tolerance because it is a float.
    if (std::fabs(s + 10.1f) < 0.001f) return texts.text(550);
    if (s >= -10.0f && s <= -0.2f) return vb_format_single(s, "0.0") + " sec.";
    // The format writes a minus sign by itself but no plus: 3.5 gives "+3.5 sec.". Values between
    // -0.2 and 0.2, and those beyond 10 either way, fall through to text 383.
    if (s >= 0.2f && s <= 10.0f) return "+" + vb_format_single(s, "0.0") + " sec.";
    return texts.text(383);
}

SongRowLook song_row_look(const song_record& s, const std::int32_t (&language_colours)[256],
                          std::int32_t today, bool available_now) {
    SongRowLook look;
    // The language number is used as the index unchecked, so it must lie in 0..255. The mask keeps
    // the three colour bytes and drops the top one.
    look.back = static_cast<colorref>(language_colours[s.language]) & 0xFFFFFF;
    look.text = song_is_hit(s, today) ? colour_green : colour_white;
    contrast_text_colour(look.back, look.text);
    const bool video = (s.flag_bits & 0x02) != 0;
    look.icon = video ? (available_now ? 50 : 56) : (available_now ? 1 : 55);
    return look;
}

}  // namespace vorna
