// Port: descrivi_proprieta, the properties group of an element in words as the element lists show
// it (provided by ListPropertiesText, remote/playlists/properties_description.h, and in the spot
// program by its element description). It sits beside the audio engine, which names the properties
// in the voice intro's log line.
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
