// The spot program's customers, put together: the customers page of the main window, the customer
// card with its commands (its properties command opens the element windows' properties window) and
// the break contents page's duration update button, joined to the program's main window, questions,
// studio link and message hub (WM_APP_CUSTOMER_ITEMS_COMMAND). A part of the spot program.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms/image_list.h"
#include "spot/customers/customer_card.h"
#include "spot/customers/customer_card_commands.h"
#include "spot/customers/customer_card_window.h"
#include "spot/customers/customers_page_window.h"
#include "spot/main/customer_card_selection.h"
#include "spot/main/open_customer_card.h"
#include "spot/main/spot_subsystems.h"

namespace vorna {

class BreakSchedule;
class CsvExports;
class PrelistenWindow;
class PrintPeriods;
class SongCovers;
class SpotElementWindows;
class SpotItemPopups;
class SpotPlacementWindows;
class SpotReportWindows;
class StudioSender;

class SpotCustomers final : public SpotSubsystem, public CustomerCardSelection, public OpenCustomerCard {
public:
    SpotCustomers();
    ~SpotCustomers() override;

    void attach(SpotProgram& program) override;
    // The page, the card and their commands on the main window's controls, on the ports they use.
    void wire(SpotProgram& program) override;
    void require(PortNeeds& needs) const override;
    // The card window is built once the main window is shown.
    void startup(StartupStep step) override;
    // cmdaggiornaduratasequenza_Click of the break contents page.
    void cmdaggiornaduratasequenza_Click();

    CustomersPage& page() { return *page_; }
    CustomerCard& card() { return *card_; }
    CustomerCardWindow& card_window() { return *card_window_; }
    // nullptr before build_card.
    CustomerCardWindow* built_card_window() { return card_window_.get(); }
    // CustomerCardSelection.
    std::vector<int> take_selected_slots() override;
    void customer_card_command(int code) override;
    // OpenCustomerCard.
    void refresh_customer_card() override;
    void refresh_customer_picture() override;
    ListView* customer_card_list() override;

private:
    void make_card_commands(StudioSender& studio);
    void make_card_window(PrelistenWindow& prelisten, SongCovers& covers);
    void make_page(StudioSender& studio, CsvExports& csv);
    void join_main_window();
    void ask_with_buttons(const std::string& question, const std::string& buttons,
                          std::function<void(int)> then);
    void insert_popup(int mode);
    void open_properties(const std::string& title, playout_element& element);
    // The provider of a port when the call is made (the schedule's pop-ups and print periods and the
    // placement's windows are there only when the program has those pages).
    template <class Port>
    Port* port() const;

    SpotProgram* program_ = nullptr;
    ImageList images_;                   // the row pictures of the card's object list
    BreakSchedule* schedule_ = nullptr;  // the program's
    std::unique_ptr<CustomerCard> card_;
    std::unique_ptr<CustomerCardCommands> commands_;
    std::unique_ptr<CustomerCardWindow> card_window_;
    std::unique_ptr<CustomersPage> page_;
};

}  // namespace vorna
