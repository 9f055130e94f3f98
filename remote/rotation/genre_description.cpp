// The text of a random-song request and its companions.
#include "remote/rotation/genre_description.h"

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Turns the coded fields of a random-song request, and a few small values, into text for display.
// descrivigenere walks the request's fields in a fixed order and appends a part for those that are
// set, using number_or_none_text for range limits and rotation_mode_text for the mode. Captions
// are fetched by number from LanguageTexts and trimmed. No state is kept between calls.
std::string T(const LanguageTexts& texts, int n) { return cut_and_trim(texts.text(n)); }

}  // namespace

std::string rotation_mode_text(int mode, const LanguageTexts& texts) {
    switch (mode) {
        case 0:
            return T(texts, 445);
        case 1:
            return T(texts, 448);
        case 2:
            return T(texts, 449);
        case 3:
            return T(texts, 1556);
        case 5:
            return T(texts, 1557);
        default:
            return {};
    }
}

std::string hour_mask_text(std::int32_t hour_mask) {
    std::string out;
    for (int h = 0; h < 24; ++h) {
        if (h % 6 == 0) out += (h == 0 ? "(" : "-(") + std::to_string(h) + "h)";
        // Bit 0 is written first, so the digits read left to right by hour: a mask of 3 gives
        // "(0h)110000-(6h)000000" and so on.
        out += (hour_mask >> h) & 1 ? '1' : '0';
    }
    return out;
}

std::string number_or_none_text(std::int32_t value, const LanguageTexts& texts) {
    return value == 0 ? T(texts, 128) : std::to_string(value);
}

std::string random_mode_text(int mode, const LanguageTexts& texts) {
    switch (mode) {
        case 1:
            return T(texts, 1308) + " A-Z";
        case 2:
            return T(texts, 1308) + " Z-A";
        case 3:
        case 4:
        case 5:
        case 6:
            // The captions are numbered in a row, from 1309 for mode 3 to 1312 for mode 6.
            return T(texts, 1306 + mode);
        default:
            return {};
    }
}

// An error ends the building but not the call: it is logged, and the parts gathered up to then are
// returned.
std::string descrivigenere(const playout_element& e, const LanguageTexts& texts,
                           const LanguageName& language_name) {
    std::string text;
    try {
        // Joins only the codes of the first group; those of the second are always parted by " / ".
        const std::string joiner = e.codes_moved == 1 ? "+" : " " + T(texts, 791) + " ";
        if (e.song_flags & song_flag::refrain) text = T(texts, 234);
        if (e.song_flags & song_flag::hit) text += " - HitList";
        if (e.song_flags & song_flag::video_only) text += " - Video";
        if (e.song_flags & song_flag::openers_only) text += " - Opener";
        if (e.song_flags & song_flag::closers_only) text += " - Closer";
        if (e.song_flags & song_flag::option_80) text += " - " + T(texts, 1488);

        auto name = [&](int language) {
            // Calling an empty std::function would throw and cut the text short, so a missing
            // lookup gives an empty name instead.
            return language_name ? cut_and_trim(language_name(language)) : std::string();
        };
        if (e.sub_type != 0) {
            // The second language is shown only when the first is 0; a request with both set names
            // just the first.
            text += " - " + T(texts, 166) + ":" + name(e.sub_type);
        } else if (e.sub_type2 != 0) {
            text += " - " + T(texts, 483) + ":" + name(e.sub_type2);
        }

        const std::string w1 = read_field(e.code_a1), w2 = read_field(e.code_a2), w3 = read_field(e.code_a3);
        if (!w1.empty() || !w2.empty() || !w3.empty()) {
            text += " - " + T(texts, 35) + ":" + w1;
            // Empty codes leave no joiner behind: with "+", the codes POP, empty and ROCK become
            // "POP+ROCK".
            if (!w2.empty()) text += joiner + w2;
            if (!w3.empty()) text += joiner + w3;
        }
        const std::string x1 = read_field(e.code_b1), x2 = read_field(e.code_b2), x3 = read_field(e.code_b3);
        if (!x1.empty() || !x2.empty() || !x3.empty()) {
            text += " - " + T(texts, 483) + ":" + x1;
            if (!x2.empty()) text += " / " + x2;
            if (!x3.empty()) text += " / " + x3;
        }

        const std::vector<std::string> items = split_on_chars(read_field(e.conditions), ";");
        const int labels[3] = {193, 66, 67};
        for (std::size_t i = 0; i < items.size() && i < 3; ++i) {
            const std::string item = cut_and_trim(items[i]);
            // The item's position picks its label, so an item that trims to nothing is skipped
            // without moving the labels of the others. Items after the third are ignored.
            if (!item.empty()) text += " - " + T(texts, labels[i]) + ":" + item;
        }
        const std::string custom = read_field(e.custom_text);
        if (!custom.empty()) text += " - Custom:" + custom;

        // One limit is enough to show the range, and the open side reads as text 128: from 1980 to
        // 0 gives "1980<>" and that text.
        if (e.year_from > 0 || e.year_to > 0)
            text += " - " + T(texts, 37) + ":" + number_or_none_text(e.year_from, texts) + "<>" +
                    number_or_none_text(e.year_to, texts);
        if (e.range_from != 0 || e.range_to != 0)
            text += " - " + T(texts, 211) + ":" + number_or_none_text(e.range_from, texts) + "<>" +
                    number_or_none_text(e.range_to, texts);
        if (e.bpm_from != 0 || e.bpm_to != 0)
            text += " - BPM:" + number_or_none_text(e.bpm_from, texts) + "<>" +
                    number_or_none_text(e.bpm_to, texts);
        if (e.kind == element_kind::genre_request && e.day_part != 4)
            text += " - " + rotation_mode_text(e.day_part, texts);
    } catch (...) {
        write_debug_log("Error on descrivigenere " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}));
    }
    return text;
}

}  // namespace vorna
