// The commands of the customer card and of its placement windows (customer_card_command, buttons 40
// to 59 and 255 from the remove entry of the remove/edit pop-up) and the commands of the card's airing
// list (customer_airing_command, WM_APP_CUSTOMER_ITEMS_COMMAND). They prepare the selection state
// (current_customer, current_break, current_slot) and hand the object to the part that does the work:
// the insertion pop-up, the calendar and properties windows, the tails window, the period window and
// the reports, the placement windows (the ports of CustomerCardPorts). Questions and the period
// window do not wait: their answers continue the command.
//
// What differs from the studio's original program, for safety:
// - Removing several objects finds each one again by its content when its turn comes, so the objects
//   that moved up after an earlier removal are the ones removed (the original removed by the slot
//   number shown, which by then held the next object).
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "spot/customers/customer_card.h"

namespace vorna {

class CommandButtonBars;
class OperatorMessages;
class OperatorQuestions;
class PrintPeriods;
class ProgramWindow;
class SpotElementWindows;
class SpotItemPopups;
class SpotPlacementWindows;
class SpotReportWindows;
struct PlacementRequest;

// What the card shows when a command runs.
struct CardSelection {
    std::int32_t customer = 0;              // the card's tag
    std::vector<int> object_slots;          // the selected rows of the objects list, in selection order
    std::vector<std::string> object_texts;  // their column 1
    int object_combo_slot = -1;             // cboggettocliente: the chosen object's slot; -1 all objects
    int band_index = -1;                    // cblistasequenze (0): the chosen entry, -1 none
    std::string band_text;
    std::vector<std::pair<std::int32_t, int>> airings;  // the selected rows of the airing list
    std::int32_t chooser_first_break = -1;              // the break of the manual chooser's first row
    // The placement frames of page 3: the manual chooser's and the 60-day grid's position
    // (cblistaposizione) and override box (chkgeneraorari (0)); the automatic placement's band
    // (cblistasequenze (1), "" none), first and last break (the item data of cblistaorario (1) and (2),
    // -1 none), quantity (the text of cblistaquantita, 0 none), position (cblistaposizione2), override
    // box (chkgeneraorari (1)) and the caption of its label.
    int position = 0;
    bool override_rules = false;
    std::string plan_band;
    std::int32_t plan_first_break = -1;
    std::int32_t plan_last_break = -1;
    int plan_quantity = 0;
    int plan_position = 0;
    bool plan_override_rules = false;
    std::string plan_override_caption;
};

// The windows of the other parts the card and its commands reach. Found once when the customers part
// is wired.
struct CustomerCardPorts {
    // The removal questions (answers 11..) and the error messages.
    OperatorQuestions& questions;
    OperatorMessages& messages;
    // The main window: the owner the card stays in front of (and moves onto the screen of), and the
    // airing list's pop-up menu.
    ProgramWindow& window;
    // The card's command buttons join the program's buttons (the main window dispatches their presses
    // to customer_card_command).
    CommandButtonBars& buttons;
    // The properties window on an object or an airing, the tails window, the new break's properties
    // window (command 56) and the picture buttons (cmdimmagine_Click 7 load, 8 delete).
    SpotElementWindows& elements;
    // stampacliente of the reports (46, 47).
    SpotReportWindows& reports;
    // The schedule's insert and remove/edit pop-ups with the replace entry (17), and an airing shown
    // in the break contents. May be null (a program without the schedule page): then none opens.
    SpotItemPopups* popups = nullptr;
    // The validity calendar and the placement windows (48-52, 57-59), told when the card's manual
    // choices change and hidden when it closes. May be null (a program without the placement page):
    // then these commands do nothing and the chooser lists no break.
    SpotPlacementWindows* placement = nullptr;
    // periododistampa of the schedule page. May be null: then the reports print nothing.
    PrintPeriods* periods = nullptr;
};

// What the card's commands ask of the customers part that owns them after a change: the card and the
// main window refreshed, and a new break shown in the main window's break list.
struct CardCommandHooks {
    // The card (show_customer_card) and the main window (maintab_Change).
    std::function<void()> refresh_card;
    std::function<void()> refresh_main;
    // Command 56: the break list shown with the new break selected (its properties window then opens).
    std::function<void(std::int32_t brk)> show_new_break;
};

// A placement request of the card's choices: the manual chooser's and the grid's (automatic false) or
// the automatic placement's.
PlacementRequest placement_request(const CardSelection& selection, bool automatic);

class CustomerCardCommands {
public:
    // The tail list request goes to studio.
    CustomerCardCommands(CustomerCard& card, SpotDataTables& spot, const LanguageTexts& texts,
                         StudioSender& studio, CustomerCardPorts ports, CardCommandHooks hooks);

    // customer_card_command (code) for the card as it is now.
    void command(int code, const CardSelection& selection);
    // customer_airing_command (mode): -1 asks with a pop-up menu, 0 show, 2 calendar, 4 properties,
    // 6 remove.
    void airing_command(int mode, const CardSelection& selection);

private:
    struct Removal;
    void next_removal(std::shared_ptr<Removal> r);
    void finish_removal(const Removal& r);
    void report(int code, const CardSelection& selection);
    // The first selected row with an object: its slot, 0 when none (and the message then).
    int selected_object(const CardSelection& selection, bool tell);
    void select(std::int32_t customer, std::int32_t brk, int slot);
    // The calendar window on the item current_customer, current_break and current_slot name: a spot
    // of the customer (with its hours) or an airing's break item (hours 0: without them).
    void open_calendar(const std::string& title, int hours);
    // The properties window on the item that current_break (or current_customer) and current_slot name.
    void open_properties();
    void placement(int code, const CardSelection& selection);
    void show_error(const std::string& title, const std::string& text);

    CustomerCard& card_;
    SpotDataTables& spot_;
    const LanguageTexts& texts_;
    StudioSender& studio_;
    CustomerCardPorts p_;
    CardCommandHooks s_;
};

}  // namespace vorna
