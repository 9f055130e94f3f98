// Port: a question about an element for the AI window myai (provided by the AI assistant).
//
// Threading contract: user-interface thread.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class AiRequests {
public:
    virtual ~AiRequests() = default;
    // AI_Richiesta: the assistant asks its provider about the element and shows the answer.
    virtual void AI_Richiesta(const playout_element& element) = 0;
};

}  // namespace vorna
