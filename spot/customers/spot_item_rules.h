// Port: how a customer's or break's item reads on a report: its display line and whether its
// validity rule admits a day (provided by the spot program's data files, SpotDataFiles, with the
// description and calendar they are given).
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"
#include "spot/customers/spot_calendar.h"

namespace vorna {

// check_calendario_spot comes with the calendar.
class SpotItemRules : public SpotCalendar {
public:
    // descrivioggetto's display line of the item (described on a copy: the item stays as it is).
    virtual std::string item_line(const playout_element& item) = 0;

protected:
    ~SpotItemRules() = default;
};

}  // namespace vorna
