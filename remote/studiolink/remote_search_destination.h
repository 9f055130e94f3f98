// Port: where the ticked hits of the remote search go (provided by each program: the main program
// puts them where its main tab strip says, the spot program into the customer or break being edited).
//
// Threading contract: user-interface thread; an answer given later comes on the same thread.
#pragma once

#include <functional>
#include <string>

#include "remote/records/element_record.h"

namespace vorna {

enum class HitPlacement { placed, skipped, stop };

class HitDestination {
public:
    // The element of the hit named name goes where the program puts hits; then tells how it went, at
    // once or later (the placement may ask questions first): placed or skipped (the insert goes on
    // with the next hit), or stop (the operator refused a placement: no further hits, no insert_done,
    // the window stays).
    virtual void place_hit(const playout_element& element, const std::string& name,
                           std::function<void(HitPlacement)> then) = 0;
    // After the last hit of an insert that was not stopped, before the window hides: how many hits
    // were placed.
    virtual void insert_done(int placed) = 0;

protected:
    ~HitDestination() = default;
};

}  // namespace vorna
