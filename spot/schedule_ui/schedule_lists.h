// The rows of the schedule's two pages, without widgets: the break list (one row per used break, with
// its filters by band and validity and its time and band combos) and the break contents list (a header
// row per break, a row per placed item and an add-here row, with its filters and search); the purge of
// expired customer spots; the date picker's day and the print period's two days.
//
// What differs from the studio's original program, for safety:
// - The contents search ignores letter case on both sides (the typed text and the row's texts).
// - The date picker keeps an every-year date (a day of the years 2000 and 2001): it opens on that day
//   and month in the current year and writes the chosen day back in the every-year form.
// - The print period hands over its two days as two numbers, never packed into one integer.
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/playlists/break_tables.h"
#include "spot/customers/spot_data_tables.h"
#include "spot/schedule_ui/item_looks.h"

namespace vorna {

class BreakSchedule;

// The row pictures of the schedule lists (numbers in the main window's image list).
inline constexpr int kDisabledBreakIcon = 17;
inline constexpr int kBreakIcon = 18;
inline constexpr int kInvalidBreakIcon = 33;
inline constexpr int kExpiredItemIcon = 11;
inline constexpr int kFooterIcon = 100;  // 100 and above: footer rows

// How an item shows in a list on a day (the five results of descrivioggetto).
struct ItemLook {
    std::string text;
    std::string info;
    std::uint32_t back = 0;  // Windows colour, red in the low byte; 0 black: not valid on the day
    std::uint32_t text_colour = 0xFFFFFF;
    int icon = 0;
};
// The look without the element description: the title (else the file text), a coloured row when the
// item is valid on the day (its own colour when it has one), black with grey text otherwise, the
// expired picture for an expired item.
ItemLook plain_item_look(const playout_element& item, std::int32_t day, const BreakSchedule& schedule);

// One row of the schedule lists.
struct ScheduleRow {
    enum class Kind { header, item, add_here };
    Kind kind = Kind::header;
    std::vector<std::string> texts;
    int icon = 0;
    std::uint32_t back = 0;
    std::uint32_t text = 0;
    std::int32_t break_index = -1;
    int slot = 0;       // item rows 1..39; the add-here row the next free slot (40 when the break is full)
    bool made = false;  // the texts, picture and colours are made
    std::uint64_t generation = 0;  // of the rows' model when they were made
};

// ---- the break list (list 0) ---------------------------------------------------------------------

// The band name and type of a break: the two log texts of slot 0's properties, trimmed.
std::string band_name(const sequence_record& s);
std::string band_type(const sequence_record& s);

struct BreakListFilter {
    std::optional<std::string> band;  // none: every band (the "all" entry)
    int validity = 0;                 // 0 all; 1 enabled and valid on the day; 2 disabled or not valid
};
// The used breaks that pass the filter, by time of day.
std::vector<std::int32_t> shown_breaks(const BreakTables& breaks, const BreakListFilter& filter,
                                       std::int32_t day, const BreakSchedule& schedule);

// The row of break b on the day; its expected duration is worked out again and stored into the record,
// and a colour field of four blanks becomes 0.
ScheduleRow break_row(BreakTables& breaks, std::int32_t b, std::int32_t day, BreakSchedule& schedule,
                      const LanguageTexts& texts);
// Column 7: used items and, in parentheses, those valid on the day (" 5   (3)", "     ()").
std::string item_count_text(int used, int valid);

// The caption of a break: language text 155, time, band, type, language text 279 and the duration.
std::string break_caption(const sequence_record& s, const LanguageTexts& texts);

// The entries of the time combos (after the "all" entry): the used breaks of the band (none: all), in
// table order, as hh:mm:ss with the break index.
struct ScheduleComboEntry {
    std::string text;
    std::int32_t data = 0;
};
std::vector<ScheduleComboEntry> time_combo_entries(const BreakTables& breaks,
                                                   const std::optional<std::string>& band);
// The band combos: every distinct non-empty band name of the table, sorted, with the index of the first
// record that carries it.
std::vector<ScheduleComboEntry> band_combo_entries(const BreakTables& breaks);

// ---- the break contents list (list 1) ------------------------------------------------------------

struct ContentFilter {
    std::optional<std::int32_t> break_time;  // none: every break time
    std::optional<std::string> band;         // none: every band
    int object_filter = 0;                   // 0..12 (cbelencooggetti index 1)
    std::string search;                      // letter case ignored
    bool active() const { return object_filter > 0 || !search.empty(); }
};
// The reference day of the filter: today, or for entries 1..7 the next day (from today) of that
// weekday (1 Sunday).
std::int32_t content_reference_day(std::int32_t today, int object_filter);

// Every row of the contents list in break-time order: the header, the items in slot order, the
// add-here row. Each item gets its break's index (+664). Without texts the rows say only what they
// show (kind, break, slot, a header's picture and colours; items a filter looked at are made) and
// fill_content_row makes them when they are drawn. looks null: plain_item_look and no band properties.
std::vector<ScheduleRow> content_rows(BreakTables& breaks, const ContentFilter& filter, std::int32_t today,
                                      BreakSchedule& schedule, const LanguageTexts& texts,
                                      const ItemLooks* looks, bool with_texts = true);
// Makes a row's texts, picture and colours on the reference day (a header's expected duration is
// worked out again and stored). Nothing for a row already made.
void fill_content_row(ScheduleRow& row, BreakTables& breaks, std::int32_t day, BreakSchedule& schedule,
                      const LanguageTexts& texts, const ItemLooks* looks);
// The duration column of an item.
std::string item_duration_text(const playout_element& item);

// ---- the purge of expired spots ------------------------------------------------------------------

// Calendar-month boundaries between two days (a month-interval date difference).
int month_difference(std::int32_t from_day, std::int32_t to_day);

// Removes from every used break the customer spots (chrono mode 1) that have expired on the day more
// than age_months calendar months ago; the later items move up. A spot of every year (its days in the
// year-2000 form) is never removed: its period comes round again. Each removal's line (language text
// 103, the schedule's description of the item, its last day) goes to removed when it is given. Returns
// the number removed; each break a spot left is written through the schedule.
int purge_expired_spots(BreakTables& breaks, SpotDataTables& spot, std::int32_t day, std::int32_t age_months,
                        BreakSchedule& schedule, const LanguageTexts& texts,
                        std::vector<std::string>* removed = nullptr);

// ---- the date picker and the print period ---------------------------------------------------------

// The day the picker opens on for a label's day: the day itself between 38430 and 50000, an every-year
// day (years 2000 and 2001) on its day and month of today's year, else today.
struct PickerStart {
    std::int32_t day = 0;
    bool every_year = false;
};
PickerStart date_picker_start(std::int32_t label_day, std::int32_t today);
// The day the label takes: the chosen day, or for an every-year label its day and month in 2000.
std::int32_t date_picker_result(std::int32_t chosen_day, bool every_year);

struct PrintPeriod {
    std::int32_t first_day = 0;
    std::int32_t last_day = 0;
};

}  // namespace vorna
