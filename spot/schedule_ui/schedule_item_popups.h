// Port: the insert and edit pop-ups of the schedule as the customer card uses them, and the jump from
// one of the card's airings to its row of the break contents. Provided by the schedule tab.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

class SpotItemPopups {
public:
    virtual ~SpotItemPopups() = default;
    // build_insert_remove_popups (0 insert, 1 remove/edit) for the customer card's element list, on
    // current_customer and current_slot (current_break -1).
    virtual void open_customer_popup(int mode) = 0;
    // cmdinserimento_MouseDown (index) on the current place, as the customer card's list would run it
    // (17: replace the current object by a new one of its kind).
    virtual void run_customer_command(int index) = 0;
    // The airing shown in the main window: the break contents filtered to the break's band and time,
    // with the item's row selected.
    virtual void show_airing(std::int32_t brk, int slot) = 0;
    // The recorder's Send: the recorded file (its path) placed at the current place as insert item
    // 100..103 (the kind of insert items 0..3).
    virtual void recorded_file(int index, const std::string& path) = 0;
};

}  // namespace vorna
