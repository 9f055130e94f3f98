// What the spot program's configuration window edits, without the window: the holiday table of
// page 4, the purge period and the grid lines of page 1, and the folder page's clean-up and
// sub-folder walk. The window (spot_configuration_window.h) shows these and asks the questions.
//
// The clean-up keeps entry 0 of the folder list (the download folder) and empties the folder text
// only of the customers' media-file items whose folder it dropped; the customers are then written
// through the schedule's BreakWrites (marked modified, so that the repair is saved and sent like any
// other edit; the breaks' durations and the schedule tab's rows follow).
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "remote/settings/folder_list.h"
#include "spot/main/spot_state.h"

namespace vorna {

class BreakWrites;

inline constexpr std::int32_t kSpotPurgeMonthsMin = 1;
inline constexpr std::int32_t kSpotPurgeMonthsMax = 12;

// One row of the holiday list: "mm/dd  -  dd mmmm" and the entry of holiday_table it shows.
struct HolidayRow {
    std::string text;
    int entry = 0;
};

class SpotConfiguration {
public:
    SpotConfiguration(SpotState& state, FolderList& folders, BreakWrites& writes);

    // The rows of the holiday list in entry order; an entry whose date cannot be shown becomes 0.
    std::vector<HolidayRow> holiday_rows();
    // Adds the day unless a holiday of the same day and month is in the table or the table is full;
    // the entry taken, or -1.
    int add_holiday(std::int32_t day);
    void remove_holiday(int entry);
    static std::string holiday_text(std::int32_t day);

    // The purge period in months (settings +19904), held to 1..12; the label's text.
    void set_purge_months(std::int32_t months);
    std::string purge_text() const;
    // The grid-lines option (settings +19348).
    void set_grid_lines(bool on);

    // The folder page's clean-up: the dropped folders (see above).
    std::vector<std::string> optimise_folders();
    // The sub-folders of folder (ending with its separator) that the list does not hold yet, each
    // ending with "/", in name order; none when the folder cannot be read.
    std::vector<std::string> new_subfolders(const std::string& folder) const;

private:
    SpotState& s_;
    FolderList& folders_;
    BreakWrites& writes_;
};

// Whether two folder texts name the same folder (letters without regard to case, "\" as "/", a
// trailing separator optional).
bool same_folder_text(const std::string& a, const std::string& b);

}  // namespace vorna
