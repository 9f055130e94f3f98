// The spot program's customers, put together: the customers page of the main window, the customer
// card with its commands (its properties command opens the element windows' properties window) and
// the break contents page's duration update button, joined to the program's main window, questions,
// studio link and message hub.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/image_list.h"
#include "spot/customers/customer_card.h"
#include "spot/customers/customer_card_commands.h"
#include "spot/customers/customer_card_window.h"
#include "spot/customers/customers_page_window.h"

namespace vorna {

class BreakSchedule;
class SpotProgram;

class SpotCustomers {
public:
    // After the main window's controls are built (start-up step 8).
    explicit SpotCustomers(SpotProgram& program);
    ~SpotCustomers();

    // build_customer_card_window (start-up step 19).
    void build_card();
    // WM_APP_CUSTOMER_ITEMS_COMMAND; false for any other message.
    bool handle_message(std::uint32_t number, std::intptr_t wparam);
    // cmdaggiornaduratasequenza_Click of the break contents page.
    void cmdaggiornaduratasequenza_Click();

    CustomersPage& page() { return *page_; }
    CustomerCard& card() { return *card_; }
    CustomerCardWindow& card_window() { return *card_window_; }
    // nullptr before build_card.
    CustomerCardWindow* built_card_window() { return card_window_.get(); }

private:
    void open_properties(const std::string& title, playout_element& element);
    void export_csv();

    SpotProgram& program_;
    ImageList images_;                   // the row pictures of the card's object list
    BreakSchedule* schedule_ = nullptr;  // the program's
    std::unique_ptr<CustomerCard> card_;
    std::unique_ptr<CustomerCardCommands> commands_;
    std::unique_ptr<CustomerCardWindow> card_window_;
    std::unique_ptr<CustomersPage> page_;
};

}  // namespace vorna
