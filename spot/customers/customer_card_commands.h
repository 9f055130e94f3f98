// The commands of the customer card and of its placement windows (customer_card_command, buttons 40
// to 59 and 255 from the remove entry of the remove/edit pop-up) and the commands of the card's airing
// list (customer_airing_command, WM_APP_CUSTOMER_ITEMS_COMMAND). They prepare the selection state
// (current_customer, current_break, current_slot) and hand the object to the part that does the work:
// the insertion pop-up, the calendar and properties windows, the tails window, the period window and
// the reports, the placement windows. Questions and the period window do not wait: their answers
// continue the command.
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

// What the card's commands ask of the customers part that owns them: its questions and menus, the
// windows of the other parts it opens (the schedule's pop-ups and the placement windows when the
// program has those pages), and the card and the main window refreshed.
struct CardCommandHooks {
    // ask_with_buttons (question, buttons joined by "|"); the answer 11.. (0 closed).
    std::function<void(const std::string& question, const std::string& buttons,
                       std::function<void(int)> then)>
        ask_with_buttons;
    // show_message of the error kind; and the plain message box (program title, stop icon).
    std::function<void(const std::string& title, const std::string& text)> show_error;
    std::function<void(const std::string& text)> message_box;
    // A pop-up menu ("-" a separator); the chosen entry's index, -1 none.
    std::function<void(const std::vector<std::string>& entries, std::function<void(int)> then)> popup_menu;
    // build_insert_remove_popups (0 insert) for the current slot; the replace entry (17) of it.
    std::function<void(int mode)> insert_popup;
    std::function<void()> replace_entry;
    // open_calendar_window (title, element, hour boxes -1 or 0) and open_properties_window.
    std::function<void(const std::string& title, playout_element& element, int hours)> open_calendar;
    std::function<void(const std::string& title, playout_element& element)> open_properties;
    // build_tails_window for (customer, slot).
    std::function<void(std::int32_t customer, int slot)> open_tails;
    // periododistampa: then gets the two days, or nothing when cancelled.
    std::function<void(std::int32_t from, std::int32_t to,
                       std::function<void(std::optional<CustomerCard::Period>)> then)>
        ask_period;
    // stampacliente (customer, slot, from, to, template path under the program folder).
    std::function<void(std::int32_t customer, int slot, std::int32_t from, std::int32_t to,
                       const std::string& template_file)>
        print_report;
    // The placement windows (48 calendar, 49 manual chooser, 50 automatic, 51/57 template, 52, 58, 59)
    // on the card's choices.
    std::function<void(int code, const CardSelection& selection)> placement;
    // Mode 0: the airing shown in the main window's break contents.
    std::function<void(std::int32_t brk, int slot)> show_airing;
    // Command 56: the new break shown in the break list with its properties window.
    std::function<void(std::int32_t brk)> show_new_break;
    // The card (show_customer_card) and the main window (maintab_Change).
    std::function<void()> refresh_card;
    std::function<void()> refresh_main;
};

class CustomerCardCommands {
public:
    // The tail list request goes to studio.
    CustomerCardCommands(CustomerCard& card, SpotDataTables& spot, const LanguageTexts& texts,
                         StudioSender& studio, CardCommandHooks hooks);

    CardCommandHooks& services() { return s_; }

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

    CustomerCard& card_;
    SpotDataTables& spot_;
    const LanguageTexts& texts_;
    StudioSender& studio_;
    CardCommandHooks s_;
};

}  // namespace vorna
