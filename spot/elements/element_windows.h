// Ports of the spot program's element windows: the element properties window, the break properties
// window, the band copy window and the spot tails window (provided by spot/elements), and what these
// windows need of the schedule tab (provided by the schedule tab).
//
// Every window acts on the item the spot slice names (current_break, current_customer, current_slot,
// spot/customers/spot_data_tables.h): a break's slot when current_break is 0 or more, a customer's
// spot when current_break is -1, a banner when it is -2.
//
// Threading contract: user-interface thread only. The windows are built on first use and afterwards
// only shown and hidden; every call returns at once (questions are non-blocking).
#pragma once

#include <cstdint>
#include <span>
#include <string>

class QLabel;

namespace vorna {

// One selected row of the list the properties window was opened from.
struct SelectedItemRow {
    std::int32_t record = 0;  // the row's tag: break, customer or banner number
    std::int32_t slot = 0;    // 0 for a break row and in the banner list, else the row's first column
    std::int32_t icon = 0;    // the row's image index; rows of 100 and above (footers) are left alone
};

class SpotElementWindows {
public:
    virtual ~SpotElementWindows() = default;

    // open_properties_window: the element properties window on the current item; rows are the rows
    // selected in the list it was opened from (break contents, the customer's spots or the banners;
    // more than one asks whether to change them all).
    virtual void open_properties_window(std::span<const SelectedItemRow> rows) = 0;

    // build_sequence_properties_window: the break properties window on current_break; breaks are the
    // breaks selected in the schedule list (the time of day is set only when there is one).
    virtual void open_break_properties(std::span<const std::int32_t> breaks) = 0;
    // hide_sequence_window.
    virtual void hide_break_properties() = 0;
    // Whether the break properties window is shown: a new selection in the break list then refills it.
    virtual bool break_properties_shown() const = 0;
    // A cover came from the studio: the break properties window, when shown, looks up the picture of
    // the band its band field names again.
    virtual void refresh_band_picture() = 0;

    // build_band_copy_window: the band copy window for the break; -1 (no row selected) shows language
    // text 512.
    virtual void open_band_copy(std::int32_t break_index) = 0;

    // build_tails_window: the tails of customer's spot in slot 1..39; sends CMD_TAIL_LIST.
    virtual void open_tails_window(std::int32_t customer, std::int32_t slot) = 0;

    // cmdimmagine_Click 7 (choose a picture into the cover folder under the customer's name, upload
    // it) and 8 (delete the picture the box's tag names, after a question) of the customer card.
    virtual void customer_picture_command(int index, QLabel* picture, const std::string& customer_name) = 0;
};

// What the element windows ask of the schedule tab after a change.
class ScheduleTabRefresh {
public:
    virtual ~ScheduleTabRefresh() = default;
    // maintab_Change: refreshes the tab shown.
    virtual void refresh_current_tab() = 0;
    // refresh_sequence_list, cblistaorari_aggiorna and cbvisualizza_aggiorna: the break list and its
    // time and band filters.
    virtual void refresh_break_lists() = 0;
    // The band filter shows a band: its text becomes name (after a break's band was renamed).
    virtual void rename_shown_band(const std::string& name) = 0;
    // A new break got its time: the contents tab, filtered to that time of day (seconds).
    virtual void show_break_contents(std::int32_t time_of_day) = 0;
};

}  // namespace vorna
