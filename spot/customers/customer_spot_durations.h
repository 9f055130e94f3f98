// Port: a customer's slot 0 duration worked out for a day (provided by the spot data files).
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>

namespace vorna {

class CustomerSpotDurations {
public:
    // Sets slot 0's duration of the customer: its shortest spot valid on the day.
    virtual void customer_spot_duration(std::int32_t customer, std::int32_t day) = 0;

protected:
    ~CustomerSpotDurations() = default;
};

}  // namespace vorna
