// Port: the commercial breaks as the expected start times read them (provided by CommercialBreaks).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>

namespace vorna {

class BreakLengths {
public:
    virtual ~BreakLengths() = default;
    // The break at that time of day (SequenzaTrovaDaOrario without a message), -1 when none.
    virtual std::int32_t find_break(std::int32_t time_of_day) const = 0;
    // Seconds of the break's elements valid on the day.
    virtual float sequence_duration(std::int32_t index, std::int32_t day) = 0;
};

}  // namespace vorna
