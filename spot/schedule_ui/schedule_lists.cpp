// The rows of the schedule's pages, the purge of expired spots, the date picker's and print period's days.
#include "spot/schedule_ui/schedule_lists.h"

#include <algorithm>
#include <array>

#include "platform/core/ole_date.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/songs/validity_rules.h"
#include "spot/schedule/break_schedule.h"

namespace vorna {

namespace {

// Builds the display rows of the schedule pages from the break table, and also purges expired
// spots and converts days for the date picker. In each break record slot 0 describes the break
// itself (colour, validity, name and type), while slots kFirst to kLast hold its items. For the
// contents page, content_rows chooses breaks and items and sets their order, and fill_content_row
// writes the texts of a row either at once or later, with the row's made flag preventing a second
// fill. Building rows is not read-only: it stores expected_duration, clears blank colours and sets
// the break index of items. Validity is judged for the day passed in, so the rows of one page must
// share the same reference day.
constexpr int kFirst = kFirstSpotSlot;
constexpr int kLast = kLastSpotSlot;
// Windows colour values: red in the low byte.
constexpr std::uint32_t rgb(int red, int green, int blue) {
    // The casts come before the shifts so that the arithmetic stays unsigned. For example rgb(190,
    // 90, 0) gives 0x005ABE, with red BE in the low byte.
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue) << 16;
}
constexpr std::uint32_t colour_white = rgb(255, 255, 255);
// Text on a light background turns black (red x 299 + green x 587 + blue x 114 above 128000).
constexpr std::uint32_t contrast_text(std::uint32_t back, std::uint32_t text) {
    const auto r = static_cast<int>(back & 0xFF), g = static_cast<int>((back >> 8) & 0xFF),
               b = static_cast<int>((back >> 16) & 0xFF);
    // The weights add up to 1000, so the sum runs from 0 to 255000 and the limit lies near the
    // middle. For (190, 90, 0) it is 56810 + 52830 = 109640, which keeps the given text colour;
    // white gives 255000 and turns the text black.
    return r * 299 + g * 587 + b * 114 > 128000 ? 0 : text;
}
constexpr std::int32_t kBlankColour = 0x20202020;  // four blanks: no colour
constexpr std::uint32_t kBreakRed = rgb(180, 0, 0);
constexpr std::uint32_t kBreakDefault = rgb(190, 90, 0);
constexpr std::uint32_t kGreyText = rgb(170, 170, 170);
constexpr std::uint32_t kAddHereText = rgb(128, 100, 138);
constexpr std::uint32_t kValidItemBack = rgb(0, 90, 140);
// Dates inside these two years stand for a day and month that recur every year; date_picker_start
// and date_picker_result depend on this range.
constexpr std::int32_t kEveryYearFirst = 36526;  // 2000-01-01
constexpr std::int32_t kEveryYearLast = 37256;   // 2001-12-31
constexpr std::int32_t kPickerFirst = 38430;
constexpr std::int32_t kPickerLast = 50000;

bool used(const playout_element& e) { return e.kind != element_kind::empty; }

std::string trimmed(const LanguageTexts& texts, int n) { return std::string(trim_blanks(texts.text(n))); }

// A number as "00" with its leading zeros turned into blanks.
std::string two_digits_blank(int n) { return blank_padded_count(n, 2); }

std::string general_date(std::int32_t day) { return format_date_serial(day, "General Date"); }

std::string hidden_zeros(float seconds) { return nascondizeri(sectotime(seconds), true); }

// A key whose text order is time order, then slot order: the time is padded to five digits and the
// slot to two. Time 3600 with slot 7 gives "0360007". The header of a break uses slot 0 and so
// sorts in front of its items. A negative time counts as 0.
std::string time_key(std::int32_t time, int slot) {
    std::string t = std::to_string(std::max(time, 0));
    std::string s = std::to_string(slot);
    return std::string(t.size() < 5 ? 5 - t.size() : 0, '0') + t + (s.size() < 2 ? "0" : "") + s;
}

// The blank value is a positive number, so the "colour > 0" test in break_look would take it for a
// chosen colour. Callers that show the break's colours run this first; it changes the stored
// record.
void clear_blank_colour(playout_element& band) {
    if (band.colour == kBlankColour) band.colour = 0;
}

// The header colours of a break: icon, back, text.
struct BreakLook {
    int icon;
    std::uint32_t back, text;
    // True when the break is enabled and its rule holds on the day; look_in_break greys the items
    // when it is false.
    bool valid;
};
BreakLook break_look(const sequence_record& s, std::int32_t state) {
    // The order decides: disabled wins over an invalid rule, and both win over the break's own
    // colour, so a coloured break still turns red when it is off. A stored colour of 0 means none
    // was chosen and leads to the default.
    if (s.disabled != 0) return {kDisabledBreakIcon, kBreakRed, 0, false};
    if (state != validity::valid) return {kInvalidBreakIcon, kBreakRed, 0, false};
    if (s.slots[0].colour > 0) {
        const auto back = static_cast<std::uint32_t>(s.slots[0].colour);
        return {kBreakIcon, back, contrast_text(back, colour_white), true};
    }
    return {kBreakIcon, kBreakDefault, colour_white, true};
}

// Only the text is lowered here; the search string must already be in lower case or it will not
// match.
bool contains_ignoring_case(const std::string& text, const std::string& lower_search) {
    return ansi_lower_case(text).find(lower_search) != std::string::npos;
}

}  // namespace

ItemLook plain_item_look(const playout_element& item, std::int32_t day, const BreakSchedule& schedule) {
    ItemLook look;
    look.text = read_field(item.title);
    // An item without a title is shown under its file name.
    if (look.text.empty()) look.text = read_field(item.file_name);
    const std::int32_t state = schedule.item_state(item, day);
    look.icon = state == validity::expired ? kExpiredItemIcon : 23;
    if (state == validity::valid) {
        // The blank colour is tested here without being cleared, because the item is const. A
        // valid item always gets a back colour other than 0, which the object filters in
        // content_rows rely on.
        look.back = item.colour > 0 && item.colour != kBlankColour ? static_cast<std::uint32_t>(item.colour)
                                                                   : kValidItemBack;
        look.text_colour = contrast_text(look.back, colour_white);
    } else {
        // Back 0 is more than a colour: content_rows reads it as "not valid on this day".
        look.back = 0;
        look.text_colour = kGreyText;
    }
    return look;
}

std::string band_name(const sequence_record& s) {
    return read_field(s.slots[0].element_properties.log_title);
}

std::string band_type(const sequence_record& s) {
    return read_field(s.slots[0].element_properties.log_comment);
}

// Table indices of the breaks that pass the filter, in order of time. Validity 1 keeps the breaks
// that are on, 2 those that are off, and other values keep both. Breaks without a time are left
// out, and a missing band accepts every band.
std::vector<std::int32_t> shown_breaks(const BreakTables& breaks, const BreakListFilter& filter,
                                       std::int32_t day, const BreakSchedule& schedule) {
    std::vector<std::int32_t> out;
    const auto& table = breaks.sequence_table;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const sequence_record& s = table[k];
        if (s.time_of_day <= 0) continue;
        if (filter.validity == 1 || filter.validity == 2) {
            const bool on =
                s.disabled == 0 && schedule.validity(s.slots[0].validity_rule, day) == validity::valid;
            if (on != (filter.validity == 1)) continue;
        }
        if (filter.band && band_name(s) != *filter.band) continue;
        out.push_back(static_cast<std::int32_t>(k));
    }
    // Stable, so breaks with the same time stay in table order and do not swap places between
    // refreshes.
    std::stable_sort(out.begin(), out.end(), [&](std::int32_t a, std::int32_t b) {
        return table[static_cast<std::size_t>(a)].time_of_day <
               table[static_cast<std::size_t>(b)].time_of_day;
    });
    return out;
}

// The valid count loses its padding inside the brackets: 12 used and 5 valid give "12   (5)".
std::string item_count_text(int used_items, int valid) {
    return two_digits_blank(used_items) + "   (" + std::string(trim_blanks(two_digits_blank(valid))) + ")";
}

ScheduleRow break_row(BreakTables& breaks, std::int32_t b, std::int32_t day, BreakSchedule& schedule,
                      const LanguageTexts& texts) {
    ScheduleRow row;
    row.break_index = b;
    // An index outside the table gives back a row that carries only the index, without texts.
    if (b < 0 || static_cast<std::size_t>(b) >= breaks.sequence_table.size()) return row;
    sequence_record& s = breaks.sequence_table[static_cast<std::size_t>(b)];
    // Must come before break_look, which would otherwise paint the row in the blank colour.
    clear_blank_colour(s.slots[0]);
    const std::int32_t state = schedule.validity(s.slots[0].validity_rule, day);
    const BreakLook look = break_look(s, state);
    row.icon = look.icon;
    row.back = look.back;
    row.text = look.text;
    int used_items = 0, valid = 0;
    for (int k = kFirst; k <= kLast; ++k) {
        if (!used(s.slots[k])) continue;
        ++used_items;
        if (schedule.item_state(s.slots[k], day) == validity::valid) ++valid;
    }
    // The duration is stored in the record as well as shown; break_caption later reads the stored
    // value. It has to be set before the texts below are put together.
    s.expected_duration = schedule.sequence_duration(day, b, 0, -1);
    const validity_rule& rule = s.slots[0].validity_rule;
    std::string options;
    // Each option brings its own separator behind it; the metadata text further down is added
    // without one, as the last entry.
    auto part = [&](const std::string& t) { options += t + " - "; };
    if (s.forcing_bits & 1) part(trimmed(texts, 622));
    if (s.forcing_bits & 2) part(trimmed(texts, 1145));
    if (s.second_time > 0) {
        const std::string t = sectotime(static_cast<float>(s.second_time));
        // Keeps the last five characters of the time text, and the whole text when it is shorter,
        // so substr never starts past the end.
        part(trimmed(texts, 1412) + ":" + t.substr(t.size() >= 5 ? t.size() - 5 : 0));
    }
    // The range check guards the index into liner_sets; a number outside 1 to 20 adds no option.
    if (s.liner_set >= 1 && s.liner_set <= 20)
        part(trimmed(texts, 866) + ": " + read_field(breaks.liner_sets[s.liner_set].name));
    if (s.maximum_duration > 0) part(trimmed(texts, 782) + " " + sectotime(s.maximum_duration));
    if (s.rotation) part(trimmed(texts, 630));
    if (s.integrity) part(trimmed(texts, 799));
    if (s.slots[0].element_properties.metadata_display == 2) options += trimmed(texts, 1369);
    // A new break has no time until its window stores one.
    row.texts = {s.time_of_day > 0 ? sectotime(static_cast<float>(s.time_of_day)) : std::string(),
                 band_name(s),
                 band_type(s),
                 weekday_mask_text(rule.day_flags, texts),
                 general_date(rule.first_day),
                 general_date(rule.last_day),
                 hidden_zeros(s.expected_duration),
                 item_count_text(used_items, valid),
                 options};
    return row;
}

// Shows the expected_duration already stored in the record and does not compute it, so the caption
// is as fresh as the last break_row or header fill.
std::string break_caption(const sequence_record& s, const LanguageTexts& texts) {
    return trimmed(texts, 155) + " " + sectotime(static_cast<float>(s.time_of_day)) + " - " + band_name(s) +
           " - " + band_type(s) + " - " + trimmed(texts, 279) + " " + sectotime(s.expected_duration);
}

// One entry for each break with a time, in table order: equal times are repeated, since each entry
// carries the index of its own break.
std::vector<ScheduleComboEntry> time_combo_entries(const BreakTables& breaks,
                                                   const std::optional<std::string>& band) {
    std::vector<ScheduleComboEntry> out;
    const auto& table = breaks.sequence_table;
    for (std::size_t k = 0; k < table.size(); ++k) {
        if (table[k].time_of_day <= 0) continue;
        if (band && band_name(table[k]) != *band) continue;
        out.push_back({sectotime(static_cast<float>(table[k].time_of_day)), static_cast<std::int32_t>(k)});
    }
    return out;
}

std::vector<ScheduleComboEntry> band_combo_entries(const BreakTables& breaks) {
    std::vector<ScheduleComboEntry> names;
    const auto& table = breaks.sequence_table;
    for (std::size_t k = 0; k < table.size(); ++k)
        names.push_back({band_name(table[k]), static_cast<std::int32_t>(k)});
    // Sorting brings equal names together so that the loop below can drop repeats by looking at
    // the last entry kept. Being stable, it leaves the lowest table index in front, and that is
    // the index the name keeps.
    std::stable_sort(
        names.begin(), names.end(),
        [](const ScheduleComboEntry& a, const ScheduleComboEntry& b) { return a.text < b.text; });
    std::vector<ScheduleComboEntry> out;
    for (const ScheduleComboEntry& e : names) {
        // Breaks without a name get no entry. Unlike the time list, this one also takes names from
        // breaks that have no time yet.
        if (e.text.empty() || (!out.empty() && out.back().text == e.text)) continue;
        out.push_back(e);
    }
    return out;
}

std::int32_t content_reference_day(std::int32_t today, int object_filter) {
    std::int32_t day = today;
    // Filters 1 to 7 ask for a weekday, 1 being Sunday; the day moves forward at most six days and
    // stays when today already matches. From 36526, a Saturday (7), filter 2 gives 36528. The
    // double modulo keeps the result in 1 to 7 for negative days too. Other filters use today.
    if (object_filter >= 1 && object_filter <= 7)
        while (((day - 1) % 7 + 7) % 7 + 1 != object_filter) ++day;
    return day;
}

std::string item_duration_text(const playout_element& item) {
    const int mode = item.element_properties.play_mode;
    // Media files in play modes 2 to 4 show the stretch between their cue points in brackets
    // instead of the stored duration. Start 10 and end 25 give 15 seconds; a stretch under one
    // second gives an empty text.
    if (item.kind != element_kind::media_file || mode < 2 || mode > 4) return hidden_zeros(item.duration);
    const float length = item.cue_points.end - item.cue_points.start;
    return length >= 1.0f ? "(" + hidden_zeros(length) + ")" : std::string();
}

namespace {

// An item's row from its look.
void item_row_texts(ScheduleRow& row, const sequence_record& s, const playout_element& item,
                    const ItemLook& il, const LanguageTexts& texts) {
    row.icon = il.icon;
    row.back = il.back;
    row.text = il.text_colour;
    // The row's slot must be set before this call: it gives the number shown and the end of the
    // sort key.
    std::string number = std::to_string(row.slot);
    if (item.element_properties.live_mode == 1) number += " !";
    if (item.element_properties.live_mode == 2) number += " !!";
    if (item.element_properties.flags & 0x8u) number += " r";
    const validity_rule& r = item.validity_rule;
    row.texts = {number,
                 std::string(12, ' ') + il.text,
                 weekday_mask_text(r.day_flags, texts),
                 general_date(r.first_day),
                 general_date(r.last_day),
                 item_duration_text(item),
                 il.info,
                 time_key(s.time_of_day, row.slot)};
    // From here on fill_content_row passes the row over, so a row filled while filtering is not
    // worked out twice.
    row.made = true;
}

ItemLook look_in_break(const playout_element& item, std::int32_t day, bool break_valid,
                       BreakSchedule& schedule, const ItemLooks* looks) {
    ItemLook il = looks ? looks->item_look(item, day) : plain_item_look(item, day, schedule);
    // An item cannot be valid inside a break that is off, so its colours are overridden. The icon
    // stays, and an expired item can still be found by its icon.
    if (!break_valid) {
        il.back = 0;
        il.text_colour = kGreyText;
    }
    return il;
}

}  // namespace

void fill_content_row(ScheduleRow& row, BreakTables& breaks, std::int32_t day, BreakSchedule& schedule,
                      const LanguageTexts& texts, const ItemLooks* looks) {
    // A row that is already made, or whose break is outside the table, is left untouched, so
    // calling this repeatedly for the same row is harmless.
    if (row.made || row.break_index < 0 ||
        static_cast<std::size_t>(row.break_index) >= breaks.sequence_table.size())
        return;
    sequence_record& s = breaks.sequence_table[static_cast<std::size_t>(row.break_index)];
    playout_element& band = s.slots[0];
    // Only the valid flag is used here; the header's icon and colours were set by content_rows.
    const BreakLook look = break_look(s, schedule.validity(band.validity_rule, day));
    switch (row.kind) {
        case ScheduleRow::Kind::header: {
            s.expected_duration = schedule.sequence_duration(day, row.break_index, 0, -1);
            const std::string properties = looks ? looks->band_properties(band) : "";
            row.texts = {sectotime(static_cast<float>(s.time_of_day)),
                         band_name(s),
                         weekday_mask_text(band.validity_rule.day_flags, texts),
                         general_date(band.validity_rule.first_day),
                         general_date(band.validity_rule.last_day),
                         hidden_zeros(s.expected_duration),
                         band_type(s) + " - " + properties,
                         time_key(s.time_of_day, 0)};
            row.made = true;
            break;
        }
        case ScheduleRow::Kind::item:
            // A slot outside the item range leaves the row unmade and without texts.
            if (row.slot >= kFirst && row.slot <= kLast) {
                const playout_element& item = s.slots[row.slot];
                item_row_texts(row, s, item, look_in_break(item, day, look.valid, schedule, looks), texts);
            }
            break;
        case ScheduleRow::Kind::add_here:
            row.texts = {std::to_string(row.slot),         trimmed(texts, 184) + " ", "", "", "", "", "",
                         time_key(s.time_of_day, row.slot)};
            row.made = true;
            break;
    }
}

std::vector<ScheduleRow> content_rows(BreakTables& breaks, const ContentFilter& filter, std::int32_t today,
                                      BreakSchedule& schedule, const LanguageTexts& texts,
                                      const ItemLooks* looks, bool with_texts) {
    // A weekday filter shifts the day for the whole page: validity, colours and durations are
    // those of the next such weekday, not of today.
    const std::int32_t day = content_reference_day(today, filter.object_filter);
    const std::string search = ansi_lower_case(trim_blanks(filter.search));
    auto& table = breaks.sequence_table;
    std::vector<std::int32_t> order;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const sequence_record& s = table[k];
        if (s.time_of_day <= 0) continue;
        if (filter.break_time && s.time_of_day != *filter.break_time) continue;
        if (filter.band && band_name(s) != *filter.band) continue;
        order.push_back(static_cast<std::int32_t>(k));
    }
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return table[static_cast<std::size_t>(a)].time_of_day <
               table[static_cast<std::size_t>(b)].time_of_day;
    });

    std::vector<ScheduleRow> rows;
    for (std::int32_t b : order) {
        sequence_record& s = table[static_cast<std::size_t>(b)];
        playout_element& band = s.slots[0];
        // Clears the blank value before the header takes its colours from the break.
        clear_blank_colour(band);
        const BreakLook look = break_look(s, schedule.validity(band.validity_rule, day));
        ScheduleRow header;
        header.kind = ScheduleRow::Kind::header;
        header.break_index = b;
        header.icon = look.icon;
        header.back = look.back;
        header.text = look.text;
        // Remembers where the header went, so that it can be taken back when no item of the break
        // passes the filter.
        const std::size_t header_at = rows.size();
        rows.push_back(std::move(header));
        int last_used = 0, passed = 0;
        for (int k = kFirst; k <= kLast; ++k) {
            playout_element& item = s.slots[k];
            if (!used(item)) continue;
            // Noted before the filters, so the "add here" row follows the last occupied slot even
            // when that item is hidden. With slots 1, 2 and 5 in use it points to 6.
            last_used = k;
            // Written for every occupied slot, including items that the filters then hide.
            item.break_index = b;
            ScheduleRow row;
            row.kind = ScheduleRow::Kind::item;
            row.break_index = b;
            row.slot = k;
            if (filter.active()) {
                // The filters read the item's look: the row is made at once.
                const ItemLook il = look_in_break(item, day, look.valid, schedule, looks);
                if (!search.empty() && !contains_ignoring_case(il.text + " " + il.info, search)) continue;
                const int f = filter.object_filter;
                const validity_rule& r = item.validity_rule;
                // Filters 1 to 8 keep items that are valid on the reference day, 9 keeps the
                // others and 10 the expired ones. As look_in_break sets back to 0 in a break that
                // is off, its items fall under 9.
                if (f >= 1 && f <= 8 && il.back == 0) continue;
                if (f == 9 && il.back != 0) continue;
                if (f == 10 && il.icon != kExpiredItemIcon) continue;
                // Filter 11 keeps items starting within the next 14 days, today excluded; filter
                // 12 keeps those ending within 14 days, today included. With day 100, a first day
                // of 101 to 114 passes the former and a last day of 100 to 114 the latter.
                if (f == 11 && !(r.first_day - day >= 1 && r.first_day - day <= 14)) continue;
                if (f == 12 && !(r.last_day - day >= 0 && r.last_day - day <= 14)) continue;
                item_row_texts(row, s, item, il, texts);
            }
            ++passed;
            rows.push_back(std::move(row));
        }
        // Without a filter an empty break keeps its header and its "add here" row, so that items
        // can still be placed in it.
        if (filter.active() && passed == 0) {
            rows.resize(header_at);
            continue;
        }
        ScheduleRow add;
        add.kind = ScheduleRow::Kind::add_here;
        add.break_index = b;
        add.slot = last_used + 1;
        add.icon = 0;
        add.back = 0;
        add.text = kAddHereText;
        rows.push_back(std::move(add));
    }
    // Without texts the unfiltered rows hold only kind, place and what the header needs for its
    // look; fill_content_row completes them later and needs the same reference day.
    if (with_texts)
        for (ScheduleRow& r : rows) fill_content_row(r, breaks, day, schedule, texts, looks);
    return rows;
}

int month_difference(std::int32_t from_day, std::int32_t to_day) {
    const CivilDateTime a = civil_from_ole(from_day), b = civil_from_ole(to_day);
    // Counts calendar months and ignores the day of the month: 31 January to 1 February is 1, and
    // so is December to the January after it. The result is negative when to_day lies in an
    // earlier month.
    return (b.year * 12 + b.month) - (a.year * 12 + a.month);
}

int purge_expired_spots(BreakTables& breaks, SpotDataTables& spot, std::int32_t day, std::int32_t age_months,
                        BreakSchedule& schedule, const LanguageTexts& texts,
                        std::vector<std::string>* removed) {
    int count = 0;
    const playout_element& empty = spot.element_template[0];
    for (std::size_t b = 0; b < breaks.sequence_table.size(); ++b) {
        sequence_record& s = breaks.sequence_table[b];
        if (s.time_of_day <= 0) continue;
        int j = kFirst;
        while (j <= kLast) {
            const playout_element& item = s.slots[j];
            const validity_rule& rule = item.validity_rule;
            // A spot of every year is over only until its days come round again.
            const bool purge = used(item) && item.element_properties.timer_mode == 1 &&
                               !every_year_range(rule.first_day, rule.last_day) &&
                               schedule.validity(rule, day) == validity::expired &&
                               month_difference(rule.last_day, day) > age_months;
            if (!purge) {
                // The index moves on only when nothing was removed. After a removal the following
                // item has shifted into slot j and must be tested as well, so two expired spots in
                // slots 3 and 4 are both removed at j = 3.
                ++j;
                continue;
            }
            ++count;
            // The line has to be written before the shift, because item refers to slot j and would
            // then name the spot that moved in.
            if (removed)
                removed->push_back(trimmed(texts, 103) + " " + schedule.describe(item, day) +
                                   " - " + general_date(item.validity_rule.last_day));
            // Closes the gap by moving the later slots down one place in order; the last slot then
            // takes the empty template so that its item is not left there twice.
            for (int k = j; k < kLast; ++k) s.slots[k] = s.slots[k + 1];
            s.slots[kLast] = empty;
            // Reported after each removal, once the slots of the break are in their final order
            // for that step.
            schedule.breaks_written(static_cast<std::int32_t>(b));
        }
    }
    return count;
}

// Gives the day the picker opens on and whether the label is a date of every year. Ordinary dates
// in the picker's range are taken as they are, every-year dates move to the current year, and
// anything else opens on today.
PickerStart date_picker_start(std::int32_t label_day, std::int32_t today) {
    if (label_day >= kPickerFirst && label_day <= kPickerLast) return {label_day, false};
    if (label_day >= kEveryYearFirst && label_day <= kEveryYearLast) {
        const CivilDateTime d = civil_from_ole(label_day);
        const CivilDateTime now = civil_from_ole(today);
        int month = d.month, day_of_month = d.day;
        if (month == 2 && day_of_month == 29) {
            // 29 February exists only in leap years, so the day is converted there and back; when
            // it comes out in another month, 28 is used. A label of 29 February 2000 opens on 28
            // February when today is in 2001.
            const std::int32_t leap_check = ole_day_from_civil(now.year, 2, 29);
            if (civil_from_ole(leap_check).month != 2) day_of_month = 28;
        }
        return {ole_day_from_civil(now.year, month, day_of_month), true};
    }
    return {today, false};
}

std::int32_t date_picker_result(std::int32_t chosen_day, bool every_year) {
    if (!every_year) return chosen_day;
    const CivilDateTime d = civil_from_ole(chosen_day);
    // Year 2000 puts the date inside the every-year range, so date_picker_start recognises it
    // again. As a leap year it also keeps 29 February. A choice of 5 March in any year is stored
    // as 5 March 2000.
    return ole_day_from_civil(2000, d.month, d.day);
}

}  // namespace vorna
