// Port: the properties an element takes over from another set, such as an output card's defaults
// (eredita_proprieta; provided by the element lists).
//
// Threading contract: user-interface thread.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class PropertyInheritance {
public:
    virtual ~PropertyInheritance() = default;
    // eredita_proprieta: target gains source's flags and signal bits and takes the fields it leaves
    // empty (element_properties_ops.h).
    virtual void eredita_proprieta(const element_properties& source, element_properties& target) = 0;
};

}  // namespace vorna
