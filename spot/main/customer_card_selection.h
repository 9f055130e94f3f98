// Port: the customer card's element list as the schedule's edit pop-up works on it when it is opened
// on that list (provided by the spot program's customers part, once its card window is built).
//
// Threading contract: user-interface thread only.
#pragma once

#include <vector>

namespace vorna {

class CustomerCardSelection {
public:
    virtual ~CustomerCardSelection() = default;
    // The item slots (1..39) of the rows selected in the card's list, which are deselected; none while
    // the card window is not built.
    virtual std::vector<int> take_selected_slots() = 0;
    // customer_card_command (code) of the card: 255 removes without asking, 43 the calendar, 44 the
    // properties; nothing while the card window is not built.
    virtual void customer_card_command(int code) = 0;
};

}  // namespace vorna
