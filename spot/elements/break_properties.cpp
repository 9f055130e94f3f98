// The break properties window's model.
#include "spot/elements/break_properties.h"

#include <algorithm>
#include <set>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Moves a break's settings between its record and the properties window, and keeps break times
// unique. break_settings_of reads them from the record and from slot 0, its band; liner_choices
// and band_types build the lists to offer. apply_break_settings writes the values into the
// selected breaks, taking a single break's time from unique_break_time, and then calls
// breaks_changed. A value that was masked, clamped or replaced by a default on reading is stored
// in that form when it is applied.
constexpr std::uint8_t kNameInMetadata = 2;
constexpr int kNoneText = 547, kUntitledText = 109;

}  // namespace

BreakSettings break_settings_of(const sequence_record& s) {
    BreakSettings v;
    const playout_element& band = s.slots[0];
    v.time_of_day = s.time_of_day;
    // Only the two low bits reach the window, and apply stores just those, so higher bits are
    // cleared.
    v.forcing_bits = s.forcing_bits & 0x3;
    v.second_time = s.second_time % 3600;
    v.liner_set = s.liner_set;
    v.rotation = s.rotation != 0;
    v.integrity = s.integrity != 0;
    v.disabled = s.disabled != 0;
    // Clamped before rounding, so the half added cannot pass the top: 30.5 becomes 31 and 3608
    // stays 3608.
    v.maximum_seconds =
        static_cast<std::int32_t>(std::clamp(s.maximum_duration, 0.0f, kMaximumBreakSeconds) + 0.5f);
    v.band_name = cut_and_trim(read_field(band.element_properties.log_title));
    v.band_type = cut_and_trim(read_field(band.element_properties.log_comment));
    v.name_in_metadata = band.element_properties.metadata_display == kNameInMetadata;
    v.colour = band.colour > 0 && band.colour != 0x20202020 ? band.colour : kDefaultBandColour;
    return v;
}

std::vector<LinerChoice> liner_choices(std::span<const liner_set> sets, const LanguageTexts& texts,
                                       std::int32_t stored) {
    std::vector<LinerChoice> out{{cut_and_trim(texts.text(kNoneText)), 0}};
    bool stored_offered = stored == 0;
    for (std::size_t i = 0; i < sets.size() && i <= 20; ++i) {
        bool liners = false;
        for (int k = 1; k <= 3; ++k) liners |= sets[i].elements[k].kind != element_kind::empty;
        if (!liners && i != 1) continue;
        // Set 0, when it holds liners, is listed too and stores 0.
        const std::int32_t set = static_cast<std::int32_t>(i);
        out.push_back({std::to_string(i) + " - " + cut_and_trim(read_field(sets[i].name)), set});
        if (set == stored) stored_offered = true;
    }
    // Without this entry the list would lack the stored set: a stored 7 whose liner slots are
    // empty is listed as plain 7.
    if (!stored_offered) out.push_back({std::to_string(stored), stored});
    return out;
}

std::int32_t unique_break_time(const std::vector<sequence_record>& breaks, std::size_t k, std::int32_t t) {
    // 0 counts as taken from the start, so a break cannot get the free mark as its time.
    std::set<std::int32_t> taken{0};
    for (std::size_t i = 0; i < breaks.size(); ++i)
        if (i != k) taken.insert(breaks[i].time_of_day);
    // Brings any input into the day, negatives too: -1 becomes 86399. If that second is taken, 0
    // is refused as well and 1 is tried next.
    t = ((t % 86400) + 86400) % 86400;
    for (int tries = 0; tries < 86400; ++tries) {
        if (!taken.count(t)) return t;
        t = (t + 1) % 86400;
    }
    return -1;
}

// The set drops duplicates and sorts by byte value, so capitals come before small letters.
std::vector<std::string> band_types(const std::vector<sequence_record>& breaks) {
    std::set<std::string> types;
    for (const sequence_record& s : breaks)
        if (std::string t = cut_and_trim(read_field(s.slots[0].element_properties.log_comment)); !t.empty())
            types.insert(std::move(t));
    return {types.begin(), types.end()};
}

bool apply_break_settings(BreakTables& tables, std::span<const std::int32_t> selected, const BreakSettings& v,
                          bool liner_changed, const LanguageTexts& texts) {
    auto& table = tables.sequence_table;
    bool new_break = false;
    if (selected.size() == 1 && selected[0] >= 0 && static_cast<std::size_t>(selected[0]) < table.size()) {
        const std::size_t k = static_cast<std::size_t>(selected[0]);
        const std::int32_t t = unique_break_time(table, k, v.time_of_day);
        if (t < 0) {
            write_debug_log("Every second of the day holds a break: the time stays");
        } else {
            // Read before the time is written, as a time of 0 is the only sign of a new break.
            new_break = table[k].time_of_day == 0;
            table[k].time_of_day = t;
        }
    }
    std::string name = cut_and_trim(v.band_name);
    if (name.empty()) name = cut_and_trim(texts.text(kUntitledText));
    for (std::int32_t b : selected) {
        if (b < 0 || static_cast<std::size_t>(b) >= table.size()) continue;
        sequence_record& s = table[static_cast<std::size_t>(b)];
        s.second_time = v.second_time;
        s.forcing_bits = v.forcing_bits & 0x3;
        if (liner_changed) s.liner_set = static_cast<std::uint8_t>(v.liner_set);
        s.rotation = v.rotation ? 1 : 0;
        s.integrity = v.integrity ? 1 : 0;
        s.disabled = v.disabled ? 1 : 0;
        element_properties& band = s.slots[0].element_properties;
        write_field(band.log_title, name);
        write_field(band.log_comment, cut_and_trim(v.band_type));
        band.metadata_display = v.name_in_metadata ? kNameInMetadata : 0;
        s.maximum_duration = static_cast<float>(std::clamp(v.maximum_seconds, 0, 3608));
        s.slots[0].colour = v.colour;
    }
    // Called once after the loop, even when no selected index was in range.
    breaks_changed(tables);
    return new_break;
}

}  // namespace vorna
