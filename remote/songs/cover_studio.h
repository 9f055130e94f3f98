// Port: what finding covers asks of the studio link (provided by each program's studio link).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class CoverStudio {
public:
    // RemoteOggetto (e, 20): the studio is asked for the element's cover.
    virtual void request_cover(const playout_element& element) = 0;
    // upload_list_add: a picture (stored path) queued for the studio with its transfer kind.
    virtual void upload_list_add(const std::string& stored_path, int kind) = 0;

protected:
    ~CoverStudio() = default;
};

}  // namespace vorna
