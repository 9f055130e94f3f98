// Port: an item's description text on a day (descrivioggetto's display line), as the schedule
// compares and logs items (provided by the spot program's element describer).
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class ItemDescriptions {
public:
    // The description of the item on the day (a whole day number); the item stays as it is.
    virtual std::string item_description(const playout_element& item, std::int32_t day) const = 0;

protected:
    ~ItemDescriptions() = default;
};

}  // namespace vorna
