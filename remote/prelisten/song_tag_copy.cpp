// The tag trailer into a song record.
#include "remote/prelisten/song_tag_copy.h"

#include <exception>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Which characters a text loses on its way into the song; each value adds to the one before it.
enum class Strip { semicolon, semicolon_breaks, semicolon_quote_breaks };

std::string cleaned(std::string text, Strip strip) {
    switch (strip) {
        case Strip::semicolon:
            return filtraqualcosa(std::move(text), ";", "", kReplaceAll);
        case Strip::semicolon_breaks:
            return filtrapunteggiatura(std::move(text), {";", "\n", "\r"});
        case Strip::semicolon_quote_breaks:
            return filtrapunteggiatura(std::move(text), {";", "\"", "\n", "\r"});
    }
    return text;
}

// A text field of the trailer into one of the song when it is set.
template <std::size_t To, std::size_t From>
void copy_set_text(char (&to)[To], const char (&from)[From], Strip strip) {
    // The view is bounded by the field's width, so a text that fills its field without a
    // terminating zero is read no further than its end.
    const std::string text = cut_and_trim(std::string_view(from, From));
    if (!text.empty()) write_field(to, To, cleaned(text, strip));
}

// 0 means "not set" in the trailer, so a tag can replace a byte of the song but can't reset it to
// 0.
template <class T>
void copy_set_byte(T& to, std::uint8_t from) {
    if (from != 0) to = from;
}

}  // namespace

// The song may already hold data: fields the tag leaves unset keep their values, except for those
// assigned unconditionally. The order of the statements matters where two sources feed one field,
// and after an exception, since the fields already written stay.
void assegnatagacanzone(const tag_trailer& t, song_record& s) {
    try {
        copy_set_text(s.artist, t.tag_artist, Strip::semicolon);
        copy_set_text(s.title, t.tag_title, Strip::semicolon);
        s.cue_points = t.cue_points;
        const double year = vb_val(cut_and_trim(std::string_view(t.id3_year, sizeof t.id3_year)));
        // The bounds keep the value within the 16-bit year: 1901 to 32767 pass. A tag year of
        // "1998" replaces the song's year; an empty or too small one leaves a year the song
        // already has, and only a song with year 0 gets the current one.
        if (year > 1900 && year < 32768) {
            s.year = static_cast<std::int16_t>(year);
        } else if (s.year == 0) {
            s.year = static_cast<std::int16_t>(civil_from_ole(today()).year);
        }
        copy_set_byte(s.language, t.tag_language);
        copy_set_text(s.genre1, t.tag_genre1, Strip::semicolon);
        copy_set_text(s.genre2, t.tag_genre2, Strip::semicolon);
        copy_set_text(s.genre3, t.tag_genre3, Strip::semicolon);
        // The ID3 comment goes in first and the program's own comment second, so the second wins
        // when both are set and the first remains when the other is empty. Swapping the lines
        // would reverse that.
        copy_set_text(s.comment, t.id3_comment, Strip::semicolon_breaks);
        copy_set_text(s.comment, t.tag_comment, Strip::semicolon_breaks);
        copy_set_byte(s.hit_value, t.tag_hit);
        // Outside the range the song keeps its own end day, so an unset 0 in the tag doesn't wipe
        // it.
        if (t.tag_hit_end >= 30000 && t.tag_hit_end <= 100000) s.hit_end_day = t.tag_hit_end;
        copy_set_byte(s.title_distance, t.tag_title_distance);
        copy_set_byte(s.artist_distance, t.tag_artist_distance);
        copy_set_byte(s.bpm, t.tag_bpm);
        copy_set_byte(s.rate, t.tag_rate);
        copy_set_byte(s.weight, t.tag_weight);
        s.flag_bits = t.tag_song_flags;
        copy_set_text(s.label, t.tag_label, Strip::semicolon_quote_breaks);
        copy_set_text(s.catalogue_text, t.tag_catalogue27, Strip::semicolon_quote_breaks);
        copy_set_text(s.composers, t.tag_composer, Strip::semicolon_quote_breaks);
        const std::string alias = cut_and_trim(std::string_view(t.tag_alias, sizeof t.tag_alias));
        if (!alias.empty()) write_field(s.artist_alias, alias);
        copy_set_text(s.custom_text1, t.tag_custom1, Strip::semicolon);
        copy_set_text(s.custom_text2, t.tag_custom2, Strip::semicolon);
        copy_set_text(s.custom_text3, t.tag_custom3, Strip::semicolon);
        copy_set_text(s.isrc, t.tag_isrc, Strip::semicolon);
        s.opener = t.tag_opener;
        s.closer = t.tag_closer;
        copy_set_text(s.album, t.tag_album, Strip::semicolon_quote_breaks);
        // Copied as a whole, so the tag's rule replaces each part of the song's rule, including
        // parts that are 0.
        s.validity_rule = t.validity_rule;
    } catch (...) {
        // The exception ends here: callers get no sign of it except the log entry.
        write_debug_log("Error on assegnatagacanzone " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

}  // namespace vorna
