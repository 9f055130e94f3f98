// The customers page of the spot program's main window (page 3 of its tab strip): the list of the
// customers (aggiorna_lista_clienti), the commands of its bar (pulsanticliente_Click: add, remove,
// select all, CSV export, clear the search and the filter) and the Enter key of its search box
// (tbricercacliente_KeyPress), and the list's clicks and double clicks. The main window builds the controls;
// this object fills and drives them.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "spot/customers/customer_commands.h"
#include "spot/customers/customer_list.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace vorna {

class CommandButton;
class CsvExports;
class CustomerCardWindow;
class ListView;

// The controls of the page and what the main window does for it.
struct CustomersPageView {
    ListView* list = nullptr;         // list 2
    QLineEdit* search = nullptr;      // tbricercacliente
    QComboBox* filter = nullptr;      // cbelencooggetti (2)
    QTabWidget* tabs = nullptr;       // maintab; the page is its index 2
    CommandButton* remove = nullptr;  // button 21: its caption asks the question
    CommandButton* clear = nullptr;   // button 27: its look says a search or filter is on
    std::function<void(const std::string& text)> titolo_finestra;
    std::function<void(int button)> attivacmdmain;
    std::function<void()> maintab_Change;
};

// What the page asks of the customers part that owns it.
struct CustomersPageHooks {
    // The input box of the add command (prompt, title); the answer, empty when cancelled.
    std::function<void(std::string_view prompt, std::string_view title,
                       std::function<void(std::string)> then)>
        ask_text;
};

inline constexpr int kCustomersPage = 2;

class CustomersPage {
public:
    // Its commands send to studio, write through writes and ask through questions; button 25 is the
    // CSV export of list 2 (the rows as they are shown). Its rows open the card on their customers.
    CustomersPage(SpotDataFiles& files, BreakTables& breaks, SpotDataTables& spot, const LanguageTexts& texts,
                  StudioSender& studio, BreakWrites& writes, OperatorQuestions& questions, CsvExports& csv,
                  CustomerCardWindow& card, CustomersPageView view, CustomersPageHooks hooks);
    ~CustomersPage();

    void aggiorna_lista_clienti();
    void pulsanticliente_Click(int code);
    void tbricercacliente_KeyPress(int key);
    // The list's events: a click on a row names the customer in the caption (and the card, when it is
    // shown, follows it); a double click opens the card on the selected row's customer.
    void playlistview_ItemClick(int row);
    void playlistview_DblClick();
    // Selects the customer's row (alone) and opens its card.
    void show_customer(std::int32_t customer);

    CustomerCommands& commands() { return *commands_; }

private:
    // The customer of a row (its tag), 0 for none.
    std::int32_t row_customer(int row) const;

    SpotDataFiles& files_;  // and its calendar
    BreakTables& breaks_;
    const LanguageTexts& texts_;
    CsvExports& csv_;
    CustomerCardWindow& card_;
    CustomersPageView v_;
    CustomersPageHooks s_;
    std::unique_ptr<CustomerCommands> commands_;
};

}  // namespace vorna
