// The spot program's windows as the ports its settings files reach: the grid lines of every list view
// and the colours of every level meter.
//
// Threading contract: user-interface thread only.
#pragma once

#include "spot/main/spot_settings.h"

namespace vorna {

// Every list view of every window of the program, as it stands when the setting is applied.
class AllListViewsGridLines final : public ListGridLines {
public:
    void apply_grid_lines(bool grid_lines) override;
};

// The level meters vumeter 0..7 of every window of the program that are there when the colours come.
// Two equal colours (a studio block without meter colours) leave a green bar, as the recorder does.
class ProgressBarMeterColours final : public LevelMeterColours {
public:
    void apply_meter_colours(std::int32_t background, std::int32_t bar) override;
};

}  // namespace vorna
