// The break properties window's model (frlistasequenze): a break's own settings as the window shows
// them, the liner sets it offers, the unique time of day and the apply to the selected breaks.
//
// What differs from the studio's original program, for safety:
// - A liner set that the list does not offer gets an entry of its own, and apply writes the liner set
//   only when the operator chose another entry: a setting nobody touched is never rewritten.
// - The maximum duration is written by apply only (the original wrote the slider's value into the
//   break as soon as the window was loaded, rounding it and marking the breaks changed).
// - The name-in-metadata flag is the band's tag-display byte (+438), as the element description
//   reads it.
// - When every second of the day is taken, the time is not changed (the original searched forever).
//
// Threading contract: user-interface thread; the break table belongs to the program's state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/playlists/break_tables.h"

namespace vorna {

inline constexpr std::int32_t kDefaultBandColour = 0x005ABE;  // RGB (190, 90, 0)
inline constexpr float kMaximumBreakSeconds = 3608.0f;

struct BreakSettings {
    std::int32_t time_of_day = 0;
    std::uint8_t forcing_bits = 0;
    std::int32_t second_time = 0;  // 0..3599
    std::int32_t liner_set = 0;
    bool rotation = false, integrity = false, disabled = false;
    std::int32_t maximum_seconds = 0;  // whole seconds, 0..3608
    std::string band_name, band_type;
    bool name_in_metadata = false;
    std::int32_t colour = kDefaultBandColour;
};

// An entry of the liner-set list: its text and the set it stores.
struct LinerChoice {
    std::string text;
    std::int32_t set = 0;
};

// The window's values of a break (the band colour: its own when above 0, else the default).
BreakSettings break_settings_of(const sequence_record& s);

// Entry 0 "none" (language text 547), then every set 0..20 that holds a liner in slots 1..3 and
// always set 1 ("n - name"), and an entry for a stored set that would not be offered otherwise.
std::vector<LinerChoice> liner_choices(std::span<const liner_set> sets, const LanguageTexts& texts,
                                       std::int32_t stored);

// The time of day t made unique among the other breaks than k: every clash (and 00:00:00, the mark
// of a free record) moves it a second later, wrapping at 86,400. -1 when every second is taken.
std::int32_t unique_break_time(const std::vector<sequence_record>& breaks, std::size_t k, std::int32_t t);

// The distinct non-empty band types of all breaks, in text order.
std::vector<std::string> band_types(const std::vector<sequence_record>& breaks);

// cmdapplicaproprietasequenza_Click on the records: with one break selected its time (kept unique);
// every other setting into every selected break; the liner set only when liner_changed. An empty band
// name becomes language text 109. Returns whether the one selected break was new (its time was 0).
bool apply_break_settings(BreakTables& tables, std::span<const std::int32_t> selected,
                          const BreakSettings& values, bool liner_changed, const LanguageTexts& texts);

}  // namespace vorna
