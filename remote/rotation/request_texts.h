// Port: the texts of random requests as the element lists describe them (provided by the rotation's
// engine): a random-song request's one-line text and the caption of a way of picking a folder file.
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class RequestTexts {
public:
    virtual ~RequestTexts() = default;
    // descrivigenere: the request's one-line text.
    virtual std::string descrivigenere(const playout_element& element) const = 0;
    // random_mode_text: the way of picking 1..6 (genre_description.h); "" for any other value.
    virtual std::string random_mode_text(int mode) const = 0;
};

}  // namespace vorna
