#include "spot/customers/customer_card_commands.h"

#include <cstring>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/customers/customer_commands.h"

namespace vorna {

namespace {

// The slot of the customer that holds exactly this object now, 0 when none does.
int slot_holding(const customer_record& rec, const playout_element& object) {
    for (int s = kFirstSpotSlot; s <= kLastSpotSlot; ++s)
        if (std::memcmp(&rec.slots[s], &object, sizeof object) == 0) return s;
    return 0;
}

}  // namespace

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
                                           CardCommandHooks hooks)
    : card_(card), spot_(spot), texts_(texts), studio_(studio), s_(std::move(hooks)) {}

void CustomerCardCommands::select(std::int32_t customer, std::int32_t brk, int slot) {
    spot_.current_customer = customer;
    spot_.current_break = brk;
    spot_.current_slot = slot;
}

int CustomerCardCommands::selected_object(const CardSelection& sel, bool tell) {
    if (sel.object_slots.empty()) {
        if (tell && s_.message_box) s_.message_box(texts_.text(603) + "!");
        return 0;
    }
    const int slot = sel.object_slots.front();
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
                if (s_.show_error) s_.show_error(texts_.text(580), texts_.text(384));
                return;
            }
            spot_.current_slot = slot;
            if (s_.insert_popup) s_.insert_popup(0);
            return;
        }
        case 41:
            if (sel.object_slots.empty()) {
                if (s_.message_box) s_.message_box(texts_.text(603) + "!");
                return;
            }
            for (int slot : sel.object_slots) {
                if (!rec || slot < kFirstSpotSlot || slot > kLastSpotSlot || rec->slots[slot].kind == 0)
                    continue;
                select(c, -1, slot);
                if (s_.replace_entry) s_.replace_entry();
                return;
            }
            return;
        case 42:
        case 255: {
            if (sel.object_slots.empty()) {
                if (s_.message_box) s_.message_box(texts_.text(603) + "!");
                return;
            }
            spot_.object_clipboard.fill(spot_.element_template[0]);
            auto r = std::make_shared<Removal>();
            r->customer = c;
            r->yes_to_all = code == 255;
            for (std::size_t i = 0; i < sel.object_slots.size(); ++i) {
                const int slot = sel.object_slots[i];
                if (!rec || slot < kFirstSpotSlot || slot > kLastSpotSlot || rec->slots[slot].kind == 0)
                    continue;
                r->objects.push_back(rec->slots[slot]);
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
            playout_element& e = rec->slots[slot];
            if (code == 43 && s_.open_calendar) s_.open_calendar(title, e, -1);
            if (code == 44 && s_.open_properties) s_.open_properties(title, e);
            return;
        }
        case 45: {
            if (sel.object_slots.empty()) {
                if (s_.show_error) s_.show_error(texts_.text(1547), texts_.text(603));
                return;
            }
            const int slot = sel.object_slots.front();
            select(c, -1, slot);
            if (s_.open_tails) s_.open_tails(c, slot);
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
            if (sel.object_combo_slot < 0) {
                if (s_.show_error) s_.show_error(texts_.text(777), texts_.text(888));
                return;
            }
            if (sel.band_index < 0) {
                if (s_.show_error) s_.show_error(texts_.text(777), texts_.text(512));
                return;
            }
            if (s_.placement) s_.placement(code, sel);
            return;
        }
        case 50:
        case 51:
        case 52:
        case 57:
        case 58:
        case 59:
            if (s_.placement) s_.placement(code, sel);
            return;
        case 56: {
            const std::int32_t n = card_.new_break_like(sel.chooser_first_break);
            if (n < 0) return;
            select(0, n, spot_.current_slot);
            if (s_.show_new_break) s_.show_new_break(n);
            return;
        }
        default:
            return;
    }
}

void CustomerCardCommands::next_removal(std::shared_ptr<Removal> r) {
    if (r->next >= r->objects.size()) return finish_removal(*r);
    const std::size_t i = r->next++;
    auto remove = [this, r, i] {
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
    s_.ask_with_buttons(texts_.text(1094) + " " + r->texts[i] + " ?", buttons, [this, r, remove](int answer) {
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
    if (!proposed || !s_.ask_period) return;
    const std::int32_t c = sel.customer;
    s_.ask_period(
        proposed->from, proposed->to, [this, code, c, slot](std::optional<CustomerCard::Period> chosen) {
            if (!chosen) return;
            const CustomerCard::Period p = card_.printed_period(code, *chosen);
            if (s_.print_report)
                s_.print_report(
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
            if (!s_.popup_menu) return;
            const std::vector<std::string> entries = {texts_.text(28),  "-", texts_.text(240), "-",
                                                      texts_.text(136), "-", texts_.text(287), "-",
                                                      texts_.text(64)};
            s_.popup_menu(entries, [this, sel](int chosen) {
                if (chosen >= 0) airing_command(chosen, sel);
            });
            return;
        }
        case 0:
            if (k >= kFirstSpotSlot && k <= kLastSpotSlot && s_.show_airing) s_.show_airing(b, k);
            return;
        case 2:
        case 4: {
            spot_.current_customer = 0;
            sequence_record* s = card_.sequence(b);
            if (!s || k < kFirstSpotSlot || k > kLastSpotSlot || s->slots[k].kind == 0) return;
            const std::string title = card_.describe(s->slots[k]).line;
            if (mode == 2 && s_.open_calendar) s_.open_calendar(title, s->slots[k], 0);
            if (mode == 4 && s_.open_properties) s_.open_properties(title, s->slots[k]);
            return;
        }
        case 6:
            spot_.current_customer = 0;
            card_.remove_airings(sel.airings);
            if (s_.refresh_card) s_.refresh_card();
            if (s_.refresh_main) s_.refresh_main();
            return;
        default:
            return;
    }
}

}  // namespace vorna
