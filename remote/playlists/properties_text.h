// Port: descrivi_proprieta, the properties group of an element in words as the element lists show
// it (provided by ListPropertiesText, properties_description.h).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class PropertiesText {
public:
    virtual ~PropertiesText() = default;
    virtual std::string descrivi_proprieta(const playout_element& element) = 0;
};

}  // namespace vorna
