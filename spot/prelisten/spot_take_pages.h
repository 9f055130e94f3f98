// Port: the spot program's pages as its recorder's takes reach them (provided by the spot program's
// pre-listen part, over the schedule's insert pop-up, the main window and the customer card).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class SpotTakePages {
public:
    // Send (156): the recording as the insert pop-up's item 100..103 (100 + the send kind chosen),
    // with its stored path; a program without the schedule's page takes none.
    virtual void recorded_file(int item, const std::string& path) = 0;
    // A take's length went into break items: the page shown is refreshed (maintab_Change).
    virtual void break_items_changed() = 0;
    // A take's length went into customer items: the customer card is refreshed
    // (tabcartellacliente_Change).
    virtual void customer_items_changed() = 0;

protected:
    ~SpotTakePages() = default;
};

}  // namespace vorna
