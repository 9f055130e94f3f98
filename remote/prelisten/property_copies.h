// Port: the properties of the pre-listen window's current song that the operator ticked on its
// property page (29 boxes with caption labels), copied to other songs and random-file categories
// (provided by the pre-listen window; the song import's apply-properties mode uses it).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorna {

class PropertyCopies {
public:
    virtual ~PropertyCopies() = default;
    // The captions of the ticked boxes, in the page's order.
    virtual std::vector<std::string> chosen_property_captions() = 0;
    // copy_properties_to_song: song n gets the chosen properties, its tag trailer is written and it
    // is sent to the studio.
    virtual void copy_properties_to_song(std::int32_t song) = 0;
    // copy_properties_to_random_file: category n gets the chosen properties of the edit template and
    // is sent to the studio.
    virtual void copy_properties_to_random_file(std::int32_t category) = 0;
};

}  // namespace vorna
