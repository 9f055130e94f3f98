/*
 * Turns the numbered commands of the card and of its airing list into calls on the windows that do
 * the work. Each call gets a CardSelection, a snapshot of what the card shows, so nothing here
 * reads a widget. The usual path is to check the snapshot, write customer, break and slot into the
 * shared spot tables through select(), and then open a window. The order matters because
 * open_calendar and open_properties take their target from those tables and not from arguments.
 * Removals and reports go on in callbacks, which carry their own copies of what they need after
 * the command has returned.
 */
#include "spot/customers/customer_card_commands.h"

#include <cstring>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/program_window.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/customers/customer_commands.h"
#include "spot/elements/element_windows.h"
#include "spot/placement/placement_windows.h"
#include "spot/placement/spot_placement.h"
#include "spot/reports/spot_report_windows.h"
#include "spot/schedule_ui/print_periods.h"
#include "spot/schedule_ui/schedule_item_popups.h"

namespace vorna {

namespace {

// The slot of the customer that holds exactly this object now, 0 when none does.
int slot_holding(const customer_record& rec, const playout_element& object) {
    // The whole record is compared byte by byte, so an object edited since it was copied matches
    // no slot and the caller skips it. Of two identical objects the lower slot is returned.
    for (int s = kFirstSpotSlot; s <= kLastSpotSlot; ++s)
        if (std::memcmp(&rec.slots[s], &object, sizeof object) == 0) return s;
    return 0;
}

}  // namespace

PlacementRequest placement_request(const CardSelection& sel, bool automatic) {
    PlacementRequest r;
    r.customer = sel.customer;
    r.slot = sel.object_combo_slot;
    r.band = automatic ? sel.plan_band : sel.band_text;
    r.position = automatic ? sel.plan_position : sel.position;
    r.override_rules = automatic ? sel.plan_override_rules : sel.override_rules;
    // A manual request ends here: quantity, first and last break and the override caption keep the
    // values a new PlacementRequest starts with.
    if (!automatic) return r;
    r.override_caption = sel.plan_override_caption;
    r.quantity = sel.plan_quantity;
    r.first_break = sel.plan_first_break;
    r.last_break = sel.plan_last_break;
    return r;
}

// The state of one removal run, shared by its question callbacks. objects and texts run in
// parallel, and next is the index of the object whose turn comes next. The customer is fixed at
// the start, so browsing the card to another customer while a question is open does not redirect
// the run.
struct CustomerCardCommands::Removal {
    std::int32_t customer = 0;
    std::vector<playout_element> objects;
    std::vector<std::string> texts;
    std::size_t next = 0;
    bool yes_to_all = false;
    int removed = 0;
};

CustomerCardCommands::CustomerCardCommands(CustomerCard& card, SpotDataTables& spot,
                                           const LanguageTexts& texts, StudioSender& studio,
                                           CustomerCardPorts ports, CardCommandHooks hooks)
    : card_(card), spot_(spot), texts_(texts), studio_(studio), p_(ports), s_(std::move(hooks)) {}

void CustomerCardCommands::show_error(const std::string& title, const std::string& text) {
    p_.messages.show_message(title, text, kMessageError);
}

void CustomerCardCommands::open_calendar(const std::string& title, int hours) {
    if (!p_.placement) return;
    const std::int32_t c = spot_.current_customer, b = spot_.current_break, k = spot_.current_slot;
    // A current_break of -1 means that the slot belongs to the customer, and 0 or more that it
    // belongs to that break. The hours argument counts in the break branch alone: command 43
    // passes -1, but selected_object has set the break to -1 by then, so the customer branch runs.
    if (b == -1) {
        p_.placement->open_customer_calendar(title, c, k);
    } else if (b >= 0) {
        p_.placement->open_break_calendar(title, hours != 0, b, k, k > 0 || c == -1);
    }
}

void CustomerCardCommands::open_properties() {
    // The element window acts on the item the spot slice names: a customer's spot or a break's item.
    const bool of_break = spot_.current_break >= 0;
    const SelectedItemRow row{of_break ? spot_.current_break : spot_.current_customer, spot_.current_slot, 0};
    p_.elements.open_properties_window({&row, 1});
}

// The card's placement commands on the placement's windows.
void CustomerCardCommands::placement(int code, const CardSelection& sel) {
    SpotPlacementWindows* w = p_.placement;
    if (!w) return;
    switch (code) {
        case 48:
            w->open_grid(placement_request(sel, false), sel.position);
            return;
        case 49:
            w->open_chooser(placement_request(sel, false), sel.position);
            return;
        case 50:
            w->generate_plan(placement_request(sel, true));
            return;
        case 51:
        case 57:
            w->edit_placement_template();
            return;
        case 52:
            w->apply_generated_plan();
            return;
        case 58:
            w->apply_chosen_sequences();
            return;
        case 59:
            w->apply_calendar_choice();
            return;
        default:
            return;
    }
}

// The three values are replaced together, so a break index left by an earlier airing command
// cannot be combined with a customer's slot.
void CustomerCardCommands::select(std::int32_t customer, std::int32_t brk, int slot) {
    spot_.current_customer = customer;
    spot_.current_break = brk;
    spot_.current_slot = slot;
}

int CustomerCardCommands::selected_object(const CardSelection& sel, bool tell) {
    if (sel.object_slots.empty()) {
        if (tell) show_error(texts_.text(44), texts_.text(603) + "!");
        return 0;
    }
    const int slot = sel.object_slots.front();
    // The selection is written before the slot is checked, so it changes even when the result is
    // 0. The row that offers a free slot ends that way, without a message, because its kind is 0;
    // tell governs the empty selection alone.
    select(sel.customer, -1, slot);
    customer_record* rec = card_.customer(sel.customer);
    if (!rec || slot < kFirstSpotSlot || slot > kLastSpotSlot || rec->slots[slot].kind == 0) return 0;
    return slot;
}

void CustomerCardCommands::command(int code, const CardSelection& sel) {
    const std::int32_t c = sel.customer;
    customer_record* rec = card_.customer(c);
    switch (code) {
        case 40: {
            select(c, -1, 0);
            const int slot = card_.first_free_slot(c);
            if (slot == 0) {
                show_error(texts_.text(580), texts_.text(384));
                return;
            }
            spot_.current_slot = slot;
            // The schedule's insert and edit pop-ups serve the card's element list too.
            if (p_.popups) p_.popups->open_customer_popup(0);
            return;
        }
        case 41:
            if (sel.object_slots.empty()) {
                show_error(texts_.text(44), texts_.text(603) + "!");
                return;
            }
            // The first selected row that really holds an object is replaced and the loop returns;
            // the other selected rows are left alone.
            for (int slot : sel.object_slots) {
                if (!rec || slot < kFirstSpotSlot || slot > kLastSpotSlot || rec->slots[slot].kind == 0)
                    continue;
                select(c, -1, slot);
                if (p_.popups) p_.popups->run_customer_command(17);
                return;
            }
            return;
        case 42:
        case 255: {
            if (sel.object_slots.empty()) {
                show_error(texts_.text(44), texts_.text(603) + "!");
                return;
            }
            // Every clipboard record is reset before the first question, so earlier clipboard
            // contents are gone even when the operator then declines each removal.
            spot_.object_clipboard.fill(spot_.element_template[0]);
            auto r = std::make_shared<Removal>();
            r->customer = c;
            r->yes_to_all = code == 255;
            for (std::size_t i = 0; i < sel.object_slots.size(); ++i) {
                const int slot = sel.object_slots[i];
                if (!rec || slot < kFirstSpotSlot || slot > kLastSpotSlot || rec->slots[slot].kind == 0)
                    continue;
                r->objects.push_back(rec->slots[slot]);
                // A row without a text still adds an empty string. That keeps texts as long as
                // objects, which next_removal relies on when it indexes both with the same number.
                r->texts.push_back(i < sel.object_texts.size() ? sel.object_texts[i] : std::string());
            }
            next_removal(std::move(r));
            return;
        }
        case 43:
        case 44: {
            const int slot = selected_object(sel, true);
            if (slot == 0) return;
            const std::string title(trim_blanks(sel.object_texts.empty() ? "" : sel.object_texts.front()));
            if (code == 43) open_calendar(title, -1);
            if (code == 44) open_properties();
            return;
        }
        case 45: {
            if (sel.object_slots.empty()) {
                show_error(texts_.text(1547), texts_.text(603));
                return;
            }
            const int slot = sel.object_slots.front();
            select(c, -1, slot);
            p_.elements.open_tails_window(c, slot);
            studio_.send_to_studio(CustomerCard::tail_list_payload(c, slot));
            return;
        }
        case 46:
        case 47:
            report(code, sel);
            return;
        case 48:
        case 49: {
            write_debug_log(std::string(code == 48 ? "cmdcalendarioorari " : "cmdaggiungiorari ") +
                            sel.band_text);
            // The combo's first entry stands for all objects and arrives as -1, but a placement
            // needs one particular object, so it is refused here together with a missing band.
            if (sel.object_combo_slot < 0) {
                show_error(texts_.text(777), texts_.text(888));
                return;
            }
            if (sel.band_index < 0) {
                show_error(texts_.text(777), texts_.text(512));
                return;
            }
            placement(code, sel);
            return;
        }
        case 50:
        case 51:
        case 52:
        case 57:
        case 58:
        case 59:
            placement(code, sel);
            return;
        case 56: {
            const std::int32_t n = card_.new_break_like(sel.chooser_first_break);
            if (n < 0) return;
            // The tables must name the new break before its properties window opens. Customer
            // becomes 0 and the slot stays as it was.
            select(0, n, spot_.current_slot);
            // The new break selected in the break list, its properties window open on it.
            if (s_.show_new_break) s_.show_new_break(n);
            const std::int32_t breaks[] = {n};
            p_.elements.open_break_properties(breaks);
            return;
        }
        default:
            return;
    }
}

// Handles one object and then calls itself for the next, directly when no question is needed,
// otherwise from the answer. next is advanced before the question, and the callback keeps its own
// index i. The captured shared_ptr keeps the run alive while the question is open.
void CustomerCardCommands::next_removal(std::shared_ptr<Removal> r) {
    if (r->next >= r->objects.size()) return finish_removal(*r);
    const std::size_t i = r->next++;
    auto remove = [this, r, i] {
        // Customer and slot are looked up again at this moment, because earlier removals or edits
        // made while the question was open may have moved or changed the object.
        customer_record* rec = card_.customer(r->customer);
        const int slot = rec ? slot_holding(*rec, r->objects[i]) : 0;
        if (slot == 0) return;
        select(r->customer, -1, slot);
        if (card_.remove_object(r->customer, slot)) ++r->removed;
    };
    if (r->yes_to_all) {
        remove();
        return next_removal(std::move(r));
    }
    const std::string buttons =
        texts_.text(544) + "|" + texts_.text(545) + "|" + texts_.text(547) + "|" + texts_.text(64);
    p_.questions.ask_with_buttons(texts_.text(1094) + " " + r->texts[i] + " ?", buttons,
                                  [this, r, remove](int answer) {
                                      // Cancel ends the run but still goes through finish_removal,
                                      // so objects removed before it show up in the refreshed
                                      // windows. No falls through to the next object.
                                      if (answer == kAnswerCancel) return finish_removal(*r);
                                      if (answer == kAnswerYes || answer == kAnswerYesToAll) {
                                          r->yes_to_all = answer == kAnswerYesToAll;
                                          remove();
                                      }
                                      next_removal(r);
                                  });
}

void CustomerCardCommands::finish_removal(const Removal& r) {
    if (r.removed == 0) return;  // each removal was written by the card
    if (s_.refresh_card) s_.refresh_card();
    if (s_.refresh_main) s_.refresh_main();
}

void CustomerCardCommands::report(int code, const CardSelection& sel) {
    const int slot = selected_object(sel, true);
    if (slot == 0) return;
    const std::optional<CustomerCard::Period> proposed = card_.proposed_period(code, sel.customer, slot);
    // The schedule page asks the period; a program without it prints nothing.
    if (!proposed || !p_.periods) return;
    // Customer and slot are copied for the callback, since the period is answered later, when the
    // card may already show another customer or row.
    const std::int32_t c = sel.customer;
    p_.periods->ask_print_period(
        proposed->from, proposed->to,
        [this, code, c, slot](std::optional<std::pair<std::int32_t, std::int32_t>> days) {
            if (!days) return;
            const CustomerCard::Period p = card_.printed_period(code, {days->first, days->second});
            p_.reports.stampacliente(
                c, slot, p.from, p.to,
                code == 46 ? "Download/Sequences/PrintItem.rtf" : "Download/Sequences/LogItem.rtf");
        });
}

void CustomerCardCommands::airing_command(int mode, const CardSelection& sel) {
    if (sel.airings.empty()) return;
    const auto [b, k] = sel.airings.front();
    select(spot_.current_customer, b, k);
    switch (mode) {
        case -1: {
            // The index of the chosen entry is passed back in as the mode, so the separators
            // count: entry 2 is the calendar, 4 the properties and 6 the removal. Inserting or
            // dropping an entry shifts every mode after it. Entry 8, the last, matches no case and
            // does nothing.
            const std::vector<std::string> entries = {texts_.text(28),  "-", texts_.text(240), "-",
                                                      texts_.text(136), "-", texts_.text(287), "-",
                                                      texts_.text(64)};
            p_.window.popup_menu(entries, [this, sel](int chosen) {
                if (chosen >= 0) airing_command(chosen, sel);
            });
            return;
        }
        case 0:
            if (k >= kFirstSpotSlot && k <= kLastSpotSlot && p_.popups) p_.popups->show_airing(b, k);
            return;
        case 2:
        case 4: {
            spot_.current_customer = 0;
            sequence_record* s = card_.sequence(b);
            if (!s || k < kFirstSpotSlot || k > kLastSpotSlot || s->slots[k].kind == 0) return;
            if (mode == 2) open_calendar(card_.describe(s->slots[k]).line, 0);
            if (mode == 4) open_properties();
            return;
        }
        case 6:
            spot_.current_customer = 0;
            // Removal takes all selected airings, while the other modes act on the first selected
            // one.
            card_.remove_airings(sel.airings);
            if (s_.refresh_card) s_.refresh_card();
            if (s_.refresh_main) s_.refresh_main();
            return;
        default:
            return;
    }
}

}  // namespace vorna
