// Placing a customer's spot into the breaks: the automatic plan (cmdgeneraorari) that draws breaks at
// random, evenly spread over a time window, the time-slot chooser's list of the breaks the spot may
// go into, the 60-day grid of a band's breaks, and the apply steps that copy the spot into the chosen
// breaks with the placement template's calendar.
//
// Every test of a break stands on the schedule's placement rules (BreakSchedule): the spot's hour
// bit, a free slot, the same spot, the same genre, the break's maximum duration and the position.
//
// What differs from the studio's original program, for safety:
// - The random draws come from a source the caller gives (seedable), not from a global generator.
// - The drawing loop never runs without end: a break that can never pass (its time is planned, its
//   position is taken) is dropped from the draw, and the draws are capped. When the plan stays short
//   it says how many spots it could not plan and why.
// - A quantity below 1 is refused (it divided by zero); a window shorter than the quantity in
//   seconds has no spacing (the jitter's random range was empty).
// - The apply steps report the breaks they skipped because they were full.
// - The position rule is tested only for "first" and "last": for no position or the mark there is no
//   position to take.
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "spot/customers/customer_spot_durations.h"
#include "spot/schedule/break_schedule.h"

namespace vorna {

// A uniform integer 0..n-1 (n >= 1).
using RandomSource = std::function<std::int32_t(std::int32_t n)>;
// A source on std::mt19937 with the seed.
RandomSource seeded_random_source(std::uint32_t seed);

// The position choice of the placements: 0 none, 1 first in the break, 2 last, 3 the mark (bit 3 of
// the properties flags).
inline constexpr std::int32_t kPositionMark = 3;
inline constexpr std::uint32_t kPositionMarkFlag = 0x08;

// What the customer card asks for.
struct PlacementRequest {
    std::int32_t customer = 0;  // c
    std::int32_t slot = 0;      // s: 0 the customer's own element
    std::string band;           // the band name of the candidate breaks
    std::int32_t position = 0;  // position chooser's list index
    bool override_rules = false;
    std::string override_caption = "override";  // the override box's label, for the log
    // Automatic placement only.
    std::int32_t quantity = 0;
    std::int32_t first_break = -1;  // break index of the window's start
    std::int32_t last_break = -1;   // break index of the window's end
};

// The outcome of cmdgeneraorari.
struct PlacementPlan {
    enum class Outcome { planned, refused, too_few_candidates, stopped };
    Outcome outcome = Outcome::refused;
    std::string error_title;  // refused or too few candidates
    std::string error_text;
    std::vector<std::int32_t> breaks;  // the planned breaks, in drawing order
    std::int32_t spacing = 0;          // S in seconds
    std::int32_t candidates = 0;       // K
    std::int32_t unplaced = 0;         // the wanted airings that could not be planned
    std::string reason;                // why (stopped)
    std::int32_t draws = 0;
};

// What an apply step did.
struct PlacementApply {
    std::int32_t placed = 0;
    std::vector<std::int32_t> full_breaks;  // skipped: no empty slot
};

// A cell of the 60-day grid.
struct GridCell {
    enum class Kind { count, own, customer, blocked, chosen };
    Kind kind = Kind::count;
    std::int32_t count = 0;
    std::string text;  // own and customer: the description
};

struct PlacementGrid {
    static constexpr int kDays = 60;
    std::int32_t first_day = 0;  // tomorrow
    std::vector<std::int32_t> breaks;
    std::vector<GridCell> cells;  // row-major, breaks.size() x kDays
    std::string tag;              // the spot's description (the customer's name for slot 0)
    GridCell& at(std::size_t row, int day) { return cells[row * kDays + static_cast<std::size_t>(day)]; }
    const GridCell& at(std::size_t row, int day) const {
        return cells[row * kDays + static_cast<std::size_t>(day)];
    }
    // The totals row: breaks holding the spot on the day.
    std::int32_t total(int day) const;
};

// A chosen cell of the grid.
struct ChosenCell {
    std::int32_t day = 0;
    std::int32_t brk = 0;
};

class SpotPlacement {
public:
    // durations: the customers' slot 0 durations (the spot data files), worked out before a customer's
    // own element is placed. writes: the program's schedule, which every write of a placement goes
    // through (null: schedule itself).
    SpotPlacement(BreakSchedule& schedule, BreakTables& breaks, SpotDataTables& spot,
                  const LanguageTexts& texts, CustomerSpotDurations& durations, BreakWrites* writes = nullptr);

    // count_active_items: 39 when every slot 1..39 is used; else mode 0 the items whose date range
    // holds the day, another mode the used slots.
    std::int32_t count_active_items(std::int32_t b, std::int32_t mode, std::int32_t day) const;
    // time_distance_free: kRuleConflict when a planned break has the time or (distance above 0) lies
    // closer than the distance.
    std::int32_t time_distance_free(const std::vector<std::int32_t>& planned, std::int32_t time,
                                    std::int32_t distance) const;
    // position_free_in_sequence: kRuleConflict when an item valid on the day holds position 1 or 2.
    std::int32_t position_free_in_sequence(std::int32_t b, std::int32_t position, std::int32_t day) const;
    // The spot of the request (nullptr for an unknown customer or slot), its description for today
    // and its placement day (its first day, or today when that is earlier).
    const playout_element* spot_of(const PlacementRequest& r) const;
    std::string spot_description(const PlacementRequest& r) const;
    std::int32_t placement_day(const PlacementRequest& r) const;

    // The candidate tests of a break for the spot on the day, cheap tests first: used, enabled, hour
    // bit, band, a free slot, the same spot, the same genre, the maximum duration, the position.
    bool eligible(const PlacementRequest& r, std::int32_t b, std::int32_t day);

    // cmdgeneraorari: the plan of r.quantity breaks drawn from the window's candidates. Logs it.
    PlacementPlan generate_plan(const PlacementRequest& r, const RandomSource& random);
    // apply_generated_plan / apply_chosen_sequences: the spot with the template's calendar into the
    // first empty slot of each break, at the position; "Added " log lines; sequences_modified.
    PlacementApply apply(const PlacementRequest& r, const std::vector<std::int32_t>& breaks,
                         std::int32_t position);

    // scegliorari_aggiorna: copies the spot into the placement template; the breaks the spot may go
    // into on its placement day.
    std::vector<std::int32_t> chooser_breaks(const PlacementRequest& r);

    // listacalendarioorari_aggiorna: copies the spot into the template; the grid of the band's
    // breaks from tomorrow to today + 60 (rows empty: no eligible break).
    PlacementGrid grid(const PlacementRequest& r, bool show_whole_customer);
    // The cell of a break on a day (the rules in their order; the chosen state is the caller's).
    GridCell grid_cell(const PlacementRequest& r, std::int32_t b, std::int32_t day, const std::string& tag,
                       bool show_whole_customer);

    // apply_calendar_choice, the cells in order. stopped_at: the cell whose break had no room (the
    // later cells were not handled), -1 when all were handled.
    struct CalendarApply {
        std::int32_t placed = 0;
        std::int32_t stretched = 0;
        std::int32_t satisfied = 0;
        std::int32_t stopped_at = -1;
    };
    CalendarApply apply_calendar_choice(const PlacementRequest& r, const std::vector<ChosenCell>& cells,
                                        std::int32_t position);

    // calendariook_Click's "also every matching item", after the rule was written into the target:
    // the band of break b (slot 0) goes to every used break whose band has the same description (any
    // letter case); an item (slot 1..39) goes to every break item that matches it (the same
    // description in any letter case, and an object id of 0 or less, or the target's, or a target id
    // of 0), each fitted to its break. Each change is logged; answers the number changed.
    std::int32_t spread_calendar(std::int32_t b, std::int32_t slot, const validity_rule& rule);

    // Slot 0..39 of break b; nullptr outside the tables.
    playout_element* break_item(std::int32_t b, std::int32_t slot);

    BreakSchedule& schedule() { return schedule_; }
    BreakTables& breaks() { return breaks_; }
    // The colour of break b's band (0 or less: none of its own).
    std::int32_t band_colour(std::int32_t b) const;
    playout_element& placement_template() { return spot_.element_template[1]; }

private:
    // The candidate tests of one request on one day, what they compare worked out once for all the
    // breaks tested (the breaks themselves are read anew by every test).
    class CandidateTest;

    // What the grid's cells compare, worked out once for a grid: the spot's description (its own
    // cells) and the customer's genre (blocked cells).
    struct CellKeys {
        BreakSchedule::SpotKey spot;
        BreakSchedule::SpotKey genre;
    };
    CellKeys cell_keys(const PlacementRequest& r) const;
    GridCell grid_cell(const PlacementRequest& r, std::int32_t b, std::int32_t day, const std::string& tag,
                       bool show_whole_customer, const CellKeys& keys);

    std::int32_t today() const;
    void write_placed(playout_element& slot_item, const playout_element& spot, const validity_rule& rule,
                      std::int32_t b, int k, std::int32_t position, const std::string& description);
    // No slot 1..39 of break b is free.
    bool all_slots_used(std::int32_t b) const;

    BreakSchedule& schedule_;
    CustomerSpotDurations& durations_;
    BreakWrites& writes_;
    BreakTables& breaks_;
    SpotDataTables& spot_;
    const LanguageTexts& texts_;
};

}  // namespace vorna
