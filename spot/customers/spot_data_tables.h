// The spot program's own slice of the commercials: the banners, the element templates and the
// clipboard, the empty records, the three modified flags, the selection state the card, the pickers and
// the properties window share, and the paths of the data files. The customers, the breaks and the liner
// sets themselves are the slice both programs share (remote/playlists/break_tables.h).
//
// Threading contract: the user-interface thread owns the slice; SpotDataFiles loads and saves it, the
// editing windows change it and set the flag of what they changed.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"
#include "remote/records/fixed_table.h"
#pragma push_macro("slots")
#undef slots
#include "remote/records/spot_records.h"
#pragma pop_macro("slots")

namespace vorna {

inline constexpr std::size_t kBannerEntries = 1001;  // banners 0..1000
inline constexpr int kFirstSpotSlot = 1;
inline constexpr int kLastSpotSlot = 39;  // slots 1..39 of a customer or break; slot 40 is never used

// A modified flag: 0 clean, -1 changed since the file was last written.
inline constexpr std::int32_t kModified = -1;

struct SpotDataTables {
    FixedTable<playout_element, kBannerEntries> banner_table;
    // 0 the empty element every emptied slot gets, 1 the placement template, 2 picked, 3 the
    // properties window's working copy.
    FixedTable<playout_element, 4> element_template;
    FixedTable<playout_element, 40> object_clipboard;
    Boxed<customer_record> empty_customer;  // record 0 of Customers.dat
    Boxed<sequence_record> empty_sequence;  // slots 0..39 the empty element
    Boxed<playout_element> empty_banner;

    std::int32_t customers_modified = 0;
    std::int32_t sequences_modified = 0;
    std::int32_t banners_modified = 0;

    // The selection: customer index (0 or less none); break index (-1 the object of customer
    // current_customer, -2 element current_customer of the banners); slot 1..39.
    std::int32_t current_customer = 0;
    std::int32_t current_break = 0;
    std::int32_t current_slot = 0;
    std::int32_t replace_mode = 0;
    std::int32_t insert_mode = 0;

    // The group the element properties window edits (loaded from the object when it opens; its OK
    // writes it into the objects it reaches).
    element_properties working_properties{};

    // The bit of every customer's mask that says the customer has an item in a break.
    std::int32_t customer_mask_bit = 0;

    // The data files last loaded or saved (the status bar shows them).
    std::string customers_path;
    std::string sequences_path;
    std::string banners_path;
};

}  // namespace vorna
