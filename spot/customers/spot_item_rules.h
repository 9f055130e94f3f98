// Port: how a customer's or break's item reads on a report: its display line and whether its
// validity rule admits a day (provided by the spot program's data files, SpotDataFiles, with the
// description and calendar they are given).
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class SpotItemRules {
public:
    // descrivioggetto's display line of the item (described on a copy: the item stays as it is).
    virtual std::string item_line(const playout_element& item) = 0;
    // check_calendario_spot: 1 valid on the day, 0 excluded, 2 not started yet, 3 expired.
    virtual std::int32_t check_calendario_spot(const validity_rule& rule, std::int32_t day) = 0;

protected:
    ~SpotItemRules() = default;
};

}  // namespace vorna
