// Port: the schedule tab's print period window (periododistampa), as the customer card's reports ask
// for their two days. Provided by the schedule's part of the spot program.
//
// Threading contract: user-interface thread only; the answer comes through the call-back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace vorna {

class PrintPeriods {
public:
    virtual ~PrintPeriods() = default;
    // The window proposing first_day..last_day; then gets the first and last day chosen, or none when
    // the window was closed without OK.
    virtual void ask_print_period(
        std::int32_t first_day, std::int32_t last_day,
        std::function<void(std::optional<std::pair<std::int32_t, std::int32_t>>)> then) = 0;
};

}  // namespace vorna
