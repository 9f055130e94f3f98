// The placement's windows as the customer card and the schedule tab reach them: the automatic plan,
// the time-slot chooser and the 60-day grid for a spot of the card, and the validity calendar on an
// element. Provided by the placement's part of the spot program.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "remote/records/element_record.h"
#include "spot/placement/spot_placement.h"

namespace vorna {

class SpotPlacementWindows {
public:
    virtual ~SpotPlacementWindows() = default;

    // cmdgeneraorari with the card's choices.
    virtual void generate_plan(const PlacementRequest& request) = 0;
    // build_choose_times_window with the card's choices and chooser_position.
    virtual void open_chooser(const PlacementRequest& request, std::int32_t position) = 0;
    // build_times_calendar_window with the card's choices and chooser_position.
    virtual void open_grid(const PlacementRequest& request, std::int32_t position) = 0;
    // edit_placement_template: the calendar on the placement template, without hours.
    virtual void edit_placement_template() = 0;
    // The apply buttons of the three windows: apply_generated_plan, apply_chosen_sequences and
    // apply_calendar_choice (each does nothing while its window holds nothing to apply).
    virtual void apply_generated_plan() = 0;
    virtual void apply_chosen_sequences() = 0;
    virtual void apply_calendar_choice() = 0;
    // The break of the time-slot chooser's first row, -1 when it lists none.
    virtual std::int32_t chooser_first_break() const = 0;
    // The card's manual choices changed (band, position, override box): the chooser and the grid
    // are refilled when they are shown (their chosen breaks and cells are dropped).
    virtual void card_choices_changed(const PlacementRequest& request, std::int32_t position) = 0;
    // The card closed: the three windows are hidden.
    virtual void hide_placement_windows() = 0;
    // open_calendar_window on the element that locate finds (again at OK); after OK, applied gets the
    // rule and whether every matching item is to be changed too.
    virtual void open_calendar(const std::string& title, bool hours, std::int32_t slot, bool apply_choice,
                               std::function<playout_element*()> locate,
                               std::function<void(const validity_rule&, bool all_matching)> applied) = 0;
    // open_calendar_window on slot 0..39 of break b (the band or an item): OK sets sequences_modified,
    // spreads the rule when the choice asks for every matching item, and refreshes the page shown.
    // With more than one row selected in the break list (current_customer -1 at the opening) or in
    // the break contents list (any other customer), OK asks whether they all take the rule.
    virtual void open_break_calendar(const std::string& title, bool hours, std::int32_t b, std::int32_t slot,
                                     bool apply_choice) = 0;
    // open_calendar_window on spot slot 1..39 of customer c, with its hours: OK sets
    // customers_modified and, when the choice asks for every matching item, gives the rule to the
    // breaks' items of the spot; with more than one row selected in the card's object list, OK asks
    // whether they all take the rule.
    virtual void open_customer_calendar(const std::string& title, std::int32_t c, std::int32_t slot) = 0;
    // open_calendar_window on banner 1..1000, with its hours: OK sets banners_modified; with more than
    // one row selected in the banners list, OK asks whether they all take the rule.
    virtual void open_banner_calendar(const std::string& title, std::int32_t banner) = 0;
};

}  // namespace vorna
