// Port: the element the speech window works on and where the element it makes goes (provided by the
// program's element editor: the playlist editor's working element and insert position in the main
// program, the break contents' working item in the spot program).
//
// Threading contract: user-interface thread.
#pragma once

#include "remote/records/element_record.h"

namespace vorna {

class SpeechTarget {
public:
    // The editor's working element; whether a made element replaces it; the target position (0: none).
    virtual playout_element working_element() const = 0;
    virtual bool replacing() const = 0;
    virtual int target_position() const = 0;
    // Insert: the made element goes to the target position (replacing the element there or not);
    // the editor's page is filled again.
    virtual void put_element(const playout_element& element, bool replace) = 0;

protected:
    ~SpeechTarget() = default;
};

}  // namespace vorna
