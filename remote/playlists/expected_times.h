// Port: the expected start times and real lengths of the player and edit lists (provided by the
// element lists' ListStartTimes).
//
// Threading contract: user-interface thread, where the lists live.
#pragma once

#include <cstdint>

namespace vorna {

class ExpectedTimes {
public:
    virtual ~ExpectedTimes() = default;
    // calcola_oraprevista: both lists are computed, whichever is named, and the edit list's total
    // label is written.
    virtual void calcola_oraprevista(int list) = 0;
    // The same, then the list's total length in whole seconds: the edit list's as its total label
    // gives it, else the sum of the list's lengths.
    virtual std::int32_t list_seconds(int list) = 0;
};

}  // namespace vorna
