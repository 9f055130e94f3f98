// The event dialog's kinds, extra fields, agenda and sequence entries and prefill.
#include "remote/playlists/event_element.h"

#include <algorithm>
#include <cmath>

#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/playlists/text_upper.h"

namespace vorna {

namespace {

// "T n": the language text, trimmed and upper-cased.
std::string upper_text(const LanguageTexts& texts, int n) {
    return ansi_upper_case(cut_and_trim(texts.text(n)));
}

std::string labelled(const LanguageTexts& texts, int n) { return cut_and_trim(texts.text(n)) + ":"; }

std::string fixed_text(std::string_view field) { return cut_and_trim(field); }

}  // namespace

std::string event_output_name(ElementMedia& media, int output) {
    // The number keeps unnamed outputs apart: output 2 without a name becomes EXT2.
    return media.output_name(output).value_or("EXT" + std::to_string(output));
}

// The items do not stand in the order of their codes (26 comes before 25), so a choice has to be
// read by its code, not by its position.
std::vector<ChoiceItem> event_kind_items(const LanguageTexts& t,
                                         const std::function<std::string(int)>& output_name) {
    std::vector<ChoiceItem> items;
    for (int n = 1; n <= 4; ++n)
        items.push_back({n, output_name ? output_name(n) : "EXT" + std::to_string(n)});
    const std::string desktop = upper_text(t, 602);
    items.insert(items.end(), {
                                  {6, upper_text(t, 234)},
                                  {7, "RELOAD " + upper_text(t, 234)},
                                  {8, "DELAY"},
                                  {9, upper_text(t, 155)},
                                  {10, upper_text(t, 808)},
                                  {11, upper_text(t, 412)},
                                  {16, upper_text(t, 115)},
                                  {17, upper_text(t, 58)},
                                  {12, "Vorna LIVE Stream"},
                                  {14, upper_text(t, 169) + " " + upper_text(t, 1423)},
                                  {15, upper_text(t, 480)},
                                  {19, upper_text(t, 193)},
                                  {20, desktop + " - " + upper_text(t, 1198)},
                                  {21, desktop + " - " + upper_text(t, 989)},
                                  {22, upper_text(t, 1382)},
                                  {23, upper_text(t, 1424)},
                                  {24, desktop + " - " + upper_text(t, 864)},
                                  {26, desktop + " - " + upper_text(t, 867)},
                                  {25, desktop + " - " + upper_text(t, 870)},
                                  {27, desktop + " - DESKTOP TICKER"},
                              });
    return items;
}

// Starts with all parts hidden; a case turns on what its kind needs. Codes without a case, such as
// 10 or 16, get just the frame caption.
EventFieldLayout event_field_layout(int code, const LanguageTexts& t) {
    EventFieldLayout l;
    l.frame_caption = cut_and_trim(t.text(343));
    auto text_box = [&](std::string label) {
        l.text = true;
        // Must be read before the move below, which may leave label empty. An empty label shows
        // the box alone, as for kinds 24 to 27.
        l.label = !label.empty();
        l.label_text = std::move(label);
    };
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 8:
        // Not among the items of event_kind_items, yet laid out like the plain duration kinds.
        case 254:
            l.duration = true;
            break;
        case 9:
            l.sequence = l.label = true;
            l.label_text = labelled(t, 155);
            break;
        case 12:
            text_box(labelled(t, 67));
            l.duration = true;
            break;
        case 15:
            l.agenda = l.label = true;
            l.label_text = labelled(t, 680);
            break;
        case 19:
            text_box(labelled(t, 193));
            break;
        case 20:
            text_box(labelled(t, 1198));
            l.button = true;
            l.button_text = cut_and_trim(t.text(1246));
            break;
        case 21:
            text_box(labelled(t, 989));
            l.button = true;
            l.button_text = cut_and_trim(t.text(134));
            break;
        case 22:
            l.duration = l.label = true;
            l.label_text = labelled(t, 1381);
            // This kind shows its label in place of the frame caption set above.
            l.frame_caption.clear();
            break;
        case 23:
            text_box("Dtmf:");
            break;
        case 24:
        case 25:
        case 26:
        case 27:
            text_box({});
            break;
        default:
            break;
    }
    return l;
}

// The texts are passed on untrimmed. A kind outside 0..3 gives an empty text, and the label in
// agenda_entry_text then begins with a space.
std::string command_kind_text(int kind, const LanguageTexts& t) {
    switch (kind) {
        case 0:
            return t.text(169) + " " + t.text(611);
        case 1:
            return t.text(864);
        case 2:
            return t.text(867);
        case 3:
            return t.text(870);
        default:
            return {};
    }
}

// The semicolon stands between the two halves even when one is empty; an entry number outside the
// table gives an empty text without it.
std::string agenda_entry_text(std::span<const agenda_record> agenda, int n, const LanguageTexts& t) {
    if (n < 0 || static_cast<std::size_t>(n) >= agenda.size()) return {};
    const agenda_record& a = agenda[static_cast<std::size_t>(n)];
    const std::string first = fixed_text(a.first_text);
    std::string label;
    if (a.entry_kind == 202 || a.entry_kind == 205) {
        label = a.entry_kind == 202 ? t.text(95) + " " : command_kind_text(a.command_kind, t) + " ";
        // With a first text of "abc", kind 202 gives text 95, a space and "(abc)"; without one the
        // label ends in the space.
        if (!first.empty()) label += "(" + first + ")";
    } else {
        label = first;
    }
    return label + ";" + fixed_text(a.second_text);
}

std::vector<ChoiceItem> agenda_items(std::span<const agenda_record> agenda, const LanguageTexts& t) {
    std::vector<ChoiceItem> items;
    // Entry 0 is left out and reading stops after 1000 or at the end of a shorter table. The code
    // is the table index: with entries 1 and 3 in use, the codes are 1 and 3.
    for (std::size_t n = 1; n < agenda.size() && n <= 1000; ++n) {
        if (agenda[n].entry_kind == 0) continue;
        items.push_back({static_cast<int>(n),
                         std::to_string(n) + "- " + agenda_entry_text(agenda, static_cast<int>(n), t)});
    }
    return items;
}

std::vector<ChoiceItem> sequence_items(std::span<const sequence_record> breaks, const LanguageTexts& t) {
    // -1 cannot be a table index, so this first item stays distinct from the breaks.
    std::vector<ChoiceItem> items{{-1, cut_and_trim(t.text(1263))}};
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        const sequence_record& s = breaks[i];
        // Entries without a time are passed over while i counts on, so the code remains the index
        // into breaks.
        if (s.time_of_day <= 0) continue;
        items.push_back(
            {static_cast<int>(i), sectotime(static_cast<float>(s.time_of_day)) + " - " +
                                      fixed_text(read_field(s.slots[0].element_properties.log_title))});
    }
    return items;
}

void split_seconds(std::int32_t seconds, EventPrefill& v) {
    // Clamping first keeps the parts in range: 90000 becomes 86399 and gives 23, 59, 59; a
    // negative number gives zeros. 3725 gives 1, 2, 5.
    const std::int32_t s = std::clamp<std::int32_t>(seconds, 0, 24 * 3600 - 1);
    v.hours = s / 3600;
    v.minutes = s / 60 % 60;
    v.seconds = s % 60;
}

// Fields the element has nothing for, an empty name among them, keep what the caller left in v, so
// a reused v carries old values over.
void prefill_event_values(const playout_element& e, EventPrefill& v) {
    if (e.kind != element_kind::event) return;
    const std::string name = read_field(e.file_name);
    if (!name.empty()) v.name = name;
    const std::string second = read_field(e.second_text);
    switch (e.sub_type) {
        case 12:
        case 19:
        case 20:
        case 23:
        case 24:
        case 25:
        case 26:
        case 27:
            v.text = second;
            break;
        case 15:
            v.agenda_entry = e.table_index;
            break;
        case 21:
            // This kind holds one text in two fields, joined without a separator: "ab" and "cd"
            // give "abcd".
            v.text = second + name;
            break;
        default:
            break;
    }
    // wait_until_time takes its seconds of the day from validity_rule.last_day; its duration is
    // not read.
    const float d =
        e.sub_type == event_code::wait_until_time ? static_cast<float>(e.validity_rule.last_day) : e.duration;
    // A NaN or infinite length cannot be rounded to a whole number and becomes 0. Halves round up,
    // so 59.5 shows as one minute.
    split_seconds(std::isfinite(d) ? static_cast<std::int32_t>(std::lround(std::max(0.0f, d))) : 0, v);
    v.code = e.sub_type;
}

}  // namespace vorna
