// descrivioggetto of the spot program.
#include "spot/elements/spot_element_description.h"

#include <algorithm>
#include <exception>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/event_element.h"
#include "remote/playlists/properties_description.h"
#include "remote/rotation/genre_description.h"
#include "spot/schedule/spot_validity.h"

namespace vorna {

namespace {

// Turns one playout element into the texts, picture number and colours of a list line. describe
// wraps build, which first words the element by its kind, then adds the properties text, lets play
// mode and flags replace the picture, and last lets the validity on the given date replace colours
// and picture. Describing only reads the element: the shown_ helpers and event_kind_of work out
// cleaned values on the fly, while settle_described_fields writes the same values into the record.
// An element therefore gets the same line before and after settling, as long as both paths keep
// using the same rules.
constexpr std::int32_t kBlankColour = 0x20202020;
constexpr std::uint8_t kFromFolder = 4;         // random song taken from a random-file list
constexpr std::uint8_t kStudioCategories = 13;  // random file drawn from a studio category
constexpr std::uint32_t kBackgroundStopFlag = 1u << 14;
constexpr std::uint32_t kHourlyBreaksOnFlag = 1u << 2;

std::string L(const LanguageTexts& t, int n) { return cut_and_trim(t.text(n)); }

void add(std::string& info, std::string_view text) {
    if (!info.empty()) info += " - ";
    info += text;
}

// Erases every semicolon without leaving a gap, so "a;b" becomes "ab". Text whose words must stay
// apart has to swap its semicolons for blanks beforehand, as the agenda text in build does.
void drop_semicolons(std::string& text) {
    text.erase(std::remove(text.begin(), text.end(), ';'), text.end());
}

bool voice_mode(std::uint8_t mode) { return mode >= 3 && mode <= 5; }

// The play mode the description shows: a random song never keeps a voice mode.
std::uint8_t shown_play_mode(const playout_element& e) {
    const std::uint8_t mode = e.element_properties.play_mode;
    // The condition binds before the question mark: a genre request with mode 4 gives 0, one with
    // mode 2 keeps 2, and a media file with mode 4 keeps 4.
    return e.kind == element_kind::genre_request && voice_mode(mode) ? 0 : mode;
}

// The blank word is a positive number, so without this test the "colour > 0" checks in build would
// paint it as a real colour.
std::int32_t shown_colour(const playout_element& e) { return e.colour == kBlankColour ? 0 : e.colour; }

// A stored code wins; the name is examined only while the code is still none. The result is not
// kept, so build works it out again when it reaches the validity rule.
std::uint8_t event_kind_of(const playout_element& e, const LanguageTexts& t) {
    return e.sub_type != event_code::none ? e.sub_type : spot_event_code_of_name(read_field(e.file_name), t);
}

}  // namespace

// The tests run one after the other without an else, so a later match replaces an earlier one and
// their order is part of the result. A name equal to the refrain text that also contains text 58
// ends as a date announcement.
std::uint8_t spot_event_code_of_name(std::string_view raw, const LanguageTexts& t) {
    const std::string name(trim_blanks(raw));
    // Only the language text is upper-cased, not the name, so a name in small letters fails these
    // whole-name comparisons.
    const auto upper = [&](int n) { return ansi_upper_case(L(t, n)); };
    const auto contains = [&](int n) {
        const std::string part = L(t, n);
        // An empty text is found at position 0 of any string, so without the first test a missing
        // language text would match every name.
        return !part.empty() && name.find(part) != std::string::npos;
    };
    int code = 0;
    if (name.compare(0, 3, "EXT") == 0) {
        // The output number written from the fourth character on (digits only; at most 253).
        long n = 0;
        // The limit is applied after each digit, so a long row of digits cannot overflow: "EXT300"
        // goes 3, 30, 253. Reading stops at the first other character, so "EXT12A" gives 12 and
        // "EXTRA" gives 0.
        for (std::size_t i = 3; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
            n = std::min(253L, n * 10 + (name[i] - '0'));
        code = static_cast<int>(n);
    }
    const std::string refrain = upper(234);
    // The empty test keeps a missing language text from matching an empty name.
    if (!refrain.empty() && name == refrain) code = event_code::refrain;
    if (!refrain.empty() && name == "RELOAD " + refrain) code = event_code::reload;
    if (name == "DELAY") code = event_code::delay;
    if (contains(155)) code = event_code::commercial_break;
    if (!upper(808).empty() && name == upper(808)) code = event_code::announcement;
    if (!upper(412).empty() && name == upper(412)) code = event_code::song_announcement;
    if (name == "Vorna LIVE Stream") code = event_code::live_stream;
    if (!L(t, 169).empty() && name == upper(169) + " " + upper(363)) code = event_code::event_14;
    if (!upper(480).empty() && name == upper(480)) code = event_code::agenda_entry;
    if (contains(115)) code = event_code::hour_announcement;
    if (contains(58)) code = event_code::date_announcement;
    // Zero means that nothing matched, so "EXT0" also ends as unknown unless one of the later
    // tests recognised it.
    return static_cast<std::uint8_t>(code == 0 ? event_code::unknown : code);
}

// The range is tested before play_mode_caption is asked, so a stray mode from a record gives an
// empty text.
std::string spot_play_mode_text(const LanguageTexts& texts, int mode) {
    return mode >= 0 && mode <= 6 ? play_mode_caption(texts, mode) : std::string();
}

// Each step repairs one field and reports it, so the answer is true when at least one was written.
// Colour and play mode no longer meet their conditions on a second run.
bool settle_described_fields(playout_element& e, const LanguageTexts& texts) {
    bool changed = false;
    if (e.colour == kBlankColour) {
        e.colour = 0;
        changed = true;
    }
    if (e.kind == element_kind::event && e.sub_type == event_code::none) {
        // From here on the stored code decides and event_kind_of no longer looks at the name, so a
        // later change of language texts does not alter this event's kind.
        e.sub_type = spot_event_code_of_name(read_field(e.file_name), texts);
        changed = true;
    }
    if (e.kind == element_kind::genre_request && voice_mode(e.element_properties.play_mode)) {
        e.element_properties.play_mode = 0;
        changed = true;
    }
    return changed;
}

namespace {

template <class Record>
bool settle_items(std::span<Record> records, const LanguageTexts& texts) {
    bool changed = false;
    // The last slot is included. The |= always makes its call, whereas a short-circuit "or" would
    // stop settling elements after the first change.
    for (Record& r : records)
        for (int k = 0; k <= kLastSpotSlot; ++k) changed |= settle_described_fields(r.slots[k], texts);
    return changed;
}

}  // namespace

bool settle_record_items(std::span<sequence_record> breaks, const LanguageTexts& texts) {
    return settle_items(breaks, texts);
}

bool settle_record_items(std::span<customer_record> customers, const LanguageTexts& texts) {
    return settle_items(customers, texts);
}

bool settle_record_items(std::span<playout_element> banners, const LanguageTexts& texts) {
    bool changed = false;
    for (playout_element& e : banners) changed |= settle_described_fields(e, texts);
    return changed;
}

ElementDescription SpotElementDescriber::describe(const playout_element& e, double date) const {
    // Declared outside the try so that a failure still returns what was set. build moves its line
    // and info texts in only at its end, so after a failure half way an ordinary element keeps its
    // picture and colours but has empty texts.
    ElementDescription d;
    try {
        build(e, date, d);
    } catch (...) {
        write_debug_log("Error on descrivioggetto " +
                        error_report_text(error_info_of(std::current_exception())) + " " +
                        read_field(e.file_name));
    }
    return d;
}

std::string SpotElementDescriber::describe_properties(const playout_element& e) const {
    const PropertiesDescriptionContext c{t_.texts, t_.studio, {}, {}, kSpotPropertiesText};
    return descrivi_proprieta(e, c);
}

// The steps overwrite each other's results on purpose: kind first, then play mode and flags, then
// validity. Moving one changes which picture or colour wins.
void SpotElementDescriber::build(const playout_element& e, double date, ElementDescription& d) const {
    const LanguageTexts& T = t_.texts;
    const element_properties& p = e.element_properties;
    const std::string file = read_field(e.file_name);
    const std::string second = read_field(e.second_text);
    const std::string title = read_field(e.title);
    const std::int32_t colour = shown_colour(e);
    const std::uint8_t mode = shown_play_mode(e);
    std::string line, info;

    // A band or an empty slot: its name and its colour only.
    if (e.kind == element_kind::empty) {
        // This branch returns before the validity check, so a band or empty slot is never shown as
        // expired. A colour of 0 or less leaves the default background.
        d.line_text = read_field(p.log_title);
        if (colour > 0) d.back_colour = static_cast<std::uint32_t>(colour);
        drop_semicolons(d.line_text);
        return;
    }

    // The prefix survives only where a case appends to the line, as media files and genre requests
    // do; the cases that assign the line drop it.
    if (p.start_mode == cue_point::ref_in) line = "Refrain: ";
    const auto choice_mode = [&] {
        if (e.choice_mode != 0) line += " (" + random_mode_text(e.choice_mode, T) + ")";
    };
    const auto genre_text = [&] {
        return descrivigenere(e, T, t_.language_name ? LanguageName(t_.language_name) : LanguageName());
    };

    switch (e.kind) {
        case element_kind::genre_request:
            d.icon = spot_icon::random_song;
            if (e.day_part == kFromFolder) {
                line = L(T, 30) + ": " + second;
                choice_mode();
            } else {
                line += L(T, 877) + genre_text();
                // For a genre request sub_type is the index into the colour table. This background
                // lasts only if the element is valid and has neither its own colour nor a timer
                // mode from 1 to 3.
                d.back_colour = static_cast<std::uint32_t>(t_.studio.language_colours[e.sub_type]);
                d.text_colour = (e.song_flags & song_flag::hit) ? kTextGreen : kDescriptionText;
                if (e.song_flags & song_flag::option_8) {
                    info = L(T, 373);
                    if (e.song_flags & song_flag::option_4) info += " - " + L(T, 369);
                }
                if (e.song_flags & song_flag::video_only) d.icon = spot_icon::video;
            }
            break;
        case element_kind::minilist:
            line = "Minilist: " + path_base_name(file);
            d.text_colour = kSpotMinilistText;
            d.icon = spot_icon::minilist;
            break;
        case element_kind::media_file:
        case element_kind::studio_file_12:
        case element_kind::studio_file_13:
            line += path_file_name(file);
            switch (media_kind(path_file_name(file))) {
                case 1:
                    d.icon = spot_icon::video;
                    break;
                case 2:
                    d.icon = spot_icon::picture;
                    break;
                default:
                    d.icon = spot_icon::media_file;
            }
            if (mode == 2) d.icon = spot_icon::background;
            if (e.item_flags & item_flag::drawn) d.text_colour = kTextBlueGrey;
            break;
        case element_kind::event: {
            line = file;
            d.icon = spot_icon::event;
            d.text_colour = kTextGrey;
            const std::uint8_t sub = event_kind_of(e, T);
            if (sub == event_code::announcement || sub == event_code::song_announcement)
                d.icon = spot_icon::announcement;
            if (sub == 20) d.icon = spot_icon::video;
            if (sub == event_code::picture) {
                d.icon = spot_icon::video;
                line = file + " (" + L(T, 989) + ")";
            }
            if (sub == event_code::agenda_entry) {
                std::string agenda = agenda_entry_text(t_.agenda, e.table_index, T);
                // Blanks instead of semicolons: the clean-up at the end would otherwise run the
                // neighbouring words together.
                std::replace(agenda.begin(), agenda.end(), ';', ' ');
                line += " - " + std::to_string(e.table_index) + " - " + agenda;
            }
            if (sub == event_code::wait_until_time) {
                d.icon = spot_icon::timed_event;
                line += " - " + L(T, 621) + " " + sectotime(static_cast<float>(e.validity_rule.last_day));
            }
            if (!second.empty()) line += " - " + second;
            if (mode == 2) d.icon = spot_icon::background;
            if (p.flags & kBackgroundStopFlag) d.icon = spot_icon::background_stop;
            break;
        }
        case element_kind::random_file:
            if (e.sub_type == kStudioCategories) {
                line = L(T, 1128) + ": " + second;
                choice_mode();
            } else if (!file.empty()) {
                // A file text equal to the title gets caption 1343 with the title; any other file
                // text gets caption 5. With no file text the genre is worded instead.
                line = file == title ? L(T, 1343) + ": " + title : L(T, 5) + ": " + file;
            } else {
                line = L(T, 5) + " " + genre_text();
            }
            d.text_colour = kSpotRandomFileText;
            d.icon = spot_icon::random_file;
            if (mode == 2) d.icon = spot_icon::background;
            if (p.flags & kBackgroundStopFlag) d.icon = spot_icon::background_stop;
            break;
        case element_kind::any_file:
            line = file;
            d.text_colour = kTextGrey;
            d.icon = spot_icon::program;
            info = L(T, 283);
            break;
        case element_kind::stream: {
            line = file;
            d.icon = spot_icon::url;
            d.text_colour = kTextGrey;
            const int n = e.table_index;
            // Entry 0 is not used, and the index is checked against the table's real length too.
            // An index outside leaves the line as the file text with the plain URL picture.
            if (n >= 1 && n <= 255 && static_cast<std::size_t>(n) < t_.urls.size()) {
                const url_entry& u = t_.urls[static_cast<std::size_t>(n)];
                // The entry's name is preferred, then its address; with both empty the file text
                // stays. The info text carries the file text in each case.
                if (const std::string name = read_field(u.name); !name.empty()) {
                    line = name;
                } else if (const std::string address = read_field(u.address); !address.empty()) {
                    line = address;
                }
                if (u.kind == 2) d.icon = spot_icon::microphone;
                if (u.kind == 1) d.icon = spot_icon::video;
            }
            info = file;
            break;
        }
        case element_kind::video_site:
            line = file;
            d.text_colour = kTextGrey;
            d.icon = spot_icon::video_site;
            break;
        case element_kind::speech:
            line = L(T, 437) + ": " + title;
            d.text_colour = kTextGrey;
            d.icon = spot_icon::speech;
            info = read_field(e.label);
            break;
        default:  // no archive songs here: kind 3, like 7 and 14 on, shows no text of its own
            break;
    }

    // Properties, flags, inputs and signals.
    const PropertiesDescriptionContext c{T, t_.studio, {}, {}, kSpotPropertiesWithSignals};
    // A copy, because the properties text must use the shown play mode while the caller's element
    // stays unchanged.
    playout_element shown = e;
    shown.element_properties.play_mode = mode;
    if (const std::string props = descrivi_proprieta(shown, c); !props.empty()) add(info, props);

    // Pictures, each later rule replacing an earlier one, and the validity colours.
    if (mode == 3) d.icon = spot_icon::voice_outro;
    if (mode == 4) d.icon = spot_icon::voice_track;
    if (mode == 5) d.icon = spot_icon::voice_intro;
    if (p.flags & kHourlyBreaksOnFlag) d.icon = spot_icon::hourly_breaks_on;
    if (p.flags & kBackgroundStopFlag) d.icon = spot_icon::background_stop;
    const std::int32_t today = t_.today ? t_.today() : today_day_number();
    // A timed event keeps the time of day it waits for in its rule's last day: it has no last day.
    validity_rule rule = e.validity_rule;
    // Left in place, a waiting time such as 10:00, held as 36000 seconds, would be taken for a day
    // number.
    if (e.kind == element_kind::event && event_kind_of(e, T) == event_code::wait_until_time)
        rule.last_day = 0;
    switch (check_calendario_spot(rule, date, t_.holidays, today)) {
        case validity::expired:
            d.back_colour = 0;
            d.text_colour = kSpotExpiredText;
            d.icon = spot_icon::expired;
            break;
        case validity::valid:
            // The element's own colour comes before the timer mode's. With neither, the background
            // set by the kind stays.
            if (colour > 0) {
                d.back_colour = static_cast<std::uint32_t>(colour);
            } else if (p.timer_mode == 1) {
                d.back_colour = kSpotCustomerBack;
            } else if (p.timer_mode == 2 || p.timer_mode == 3) {
                d.back_colour = kSpotNewsBack;
            }
            contrast_text(d.back_colour, d.text_colour);
            break;
        default:  // excluded or not started yet
            d.back_colour = 0;
            d.text_colour = kTextGrey;
    }

    // Done once all parts are joined, so semicolons that came in through file names, titles or
    // language texts are removed as well.
    drop_semicolons(info);
    drop_semicolons(line);
    d.line_text = std::move(line);
    d.info_text = std::move(info);
}

}  // namespace vorna
