// Port: a file the operator picked elsewhere becomes a new random-file category (provided by the
// rotation's catalogue; the remote search's hits ticked on the random-files page come this way).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class RandomCategoryAdds {
public:
    // The first free category 1..5000 takes the element's file named name (a minilist or a media
    // file, valid at every hour, day and month from today, its length from the cue points), joins list
    // 22 as a ticked row and goes to the studio (RemoteUpdate of kind 6); the list is shown again. A
    // name that a category in use has already is refused with a message; a full table adds nothing
    // and says so.
    virtual void add_random_category(const playout_element& element, const std::string& name) = 0;

protected:
    ~RandomCategoryAdds() = default;
};

}  // namespace vorna
