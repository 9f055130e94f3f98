// Port: how an item and a break's band show in the schedule lists on a day, as the program's element
// description tells them (descrivioggetto, descrivi_proprieta; provided by the schedule's part on the
// program's describer).
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"

namespace vorna {

struct ItemLook;

class ItemLooks {
public:
    virtual ~ItemLooks() = default;
    virtual ItemLook item_look(const playout_element& item, std::int32_t day) const = 0;
    virtual std::string band_properties(const playout_element& band) const = 0;
};

}  // namespace vorna
