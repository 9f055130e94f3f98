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
    // open_calendar_window on the element that locate finds (again at OK); after OK, applied gets the
    // rule and whether every matching item is to be changed too.
    virtual void open_calendar(const std::string& title, bool hours, std::int32_t slot, bool apply_choice,
                               std::function<playout_element*()> locate,
                               std::function<void(const validity_rule&, bool all_matching)> applied) = 0;
    // open_calendar_window on slot 0..39 of break b (the band or an item): OK sets sequences_modified,
    // spreads the rule when the choice asks for every matching item, and refreshes the page shown.
    virtual void open_break_calendar(const std::string& title, bool hours, std::int32_t b, std::int32_t slot,
                                     bool apply_choice) = 0;
};

}  // namespace vorna
