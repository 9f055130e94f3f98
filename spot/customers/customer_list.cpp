/*
 * Works on the customer and break tables without any window: it builds and filters list rows,
 * finds and fills customer records, and takes a customer's items out of the breaks. A row starts
 * as a period taken from the spots, becomes a record of fields separated by ";", and is kept if it
 * passes the state filter and the search. Both the state test and the removal tie a break item to
 * a customer by index or by shared object id. Customers are counted from 1, which leaves 0 free to
 * mean none.
 */
#include "spot/customers/customer_list.h"

#include <algorithm>
#include <unordered_set>

#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/studio_frame.h"

namespace vorna {

namespace {

// Both limits are exclusive, so the default first day 73050 and the default last day 0 of an empty
// period count as not shown, as does kOpenLastDay.
bool shown_day(std::int32_t day) { return day > kPeriodFloorDay && day < kPeriodCeilingDay; }

// Writes two fields, the day as displayed and a key whose text order is also date order. A day
// that is not shown leaves the display empty but still gets a key: a customer without spots sorts
// with 1990.01.01 as first day and 2099.12.31 as last.
void add_day_fields(std::string& record, std::int32_t day, std::int32_t key_default) {
    const bool shown = shown_day(day);
    record += shown ? vb_format_date(day, "General Date") : std::string();
    record += ';';
    record += vb_format_date(shown ? day : key_default, "yyyy.mm.dd");
    record += ';';
}

}  // namespace

CustomerPeriod customer_period(const customer_record& customer) {
    CustomerPeriod p;
    for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
        const playout_element& e = customer.slots[k];
        if (e.kind == 0) continue;
        p.first_day = std::min(p.first_day, e.validity_rule.first_day);
        // A last day of 0 means open-ended, so it must become the highest value before the maximum
        // is taken. Spots running 45000 to 45010 and 45005 to 0 give the period 45000 to
        // kOpenLastDay.
        const std::int32_t last = e.validity_rule.last_day == 0 ? kOpenLastDay : e.validity_rule.last_day;
        p.last_day = std::max(p.last_day, last);
    }
    return p;
}

// Mask 5 has bits 0 and 2 set and gives "0-2---". The text is six characters long whatever the
// mask.
std::string mask_digits_text(std::int32_t mask) {
    std::string out;
    for (int i = 0; i < 6; ++i) out += (mask >> i) & 1 ? static_cast<char>('0' + i) : '-';
    return out;
}

std::string customer_row_record(const customer_record& customer) {
    const CustomerPeriod p = customer_period(customer);
    std::string r = read_field(customer.name) + ';' + read_field(customer.genre) + ';';
    add_day_fields(r, p.first_day, kPeriodFloorDay);
    add_day_fields(r, p.last_day, kPeriodCeilingDay);
    r += mask_digits_text(customer.customer_mask) + ';';
    r += read_field(customer.notes) + ';';
    return r;
}

bool item_of_customer(const playout_element& item, std::int32_t customer_index,
                      const customer_record& customer) {
    if (item.kind == 0) return false;
    if (customer_index > 0 && item.customer_index == customer_index) return true;
    // Id 0 means no id; without this test an item lacking one would match any spot that lacks one
    // too.
    if (item.object_id == 0) return false;
    for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
        const playout_element& s = customer.slots[k];
        if (s.kind != 0 && s.object_id == item.object_id) return true;
    }
    return false;
}

int customer_state(const BreakTables& breaks, std::int32_t customer, std::int32_t day,
                   const SpotCalendarCheck& check) {
    const customer_record& c = breaks.customer_table[static_cast<std::size_t>(customer)];
    for (const sequence_record& s : breaks.sequence_table) {
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            const playout_element& e = s.slots[k];
            // With an empty check function no item counts as valid, and the result is 2.
            if (item_of_customer(e, customer, c) && check && check(e.validity_rule, day) == 1) return 1;
        }
    }
    return 2;
}

// Gives the same answers as customer_state for customers from 1, but walks the breaks once instead
// of once per customer. Valid items mark their customer directly by index, and their object ids
// are collected for the second loop.
std::vector<int> customer_states(const BreakTables& breaks, std::int32_t day,
                                 const SpotCalendarCheck& check) {
    std::vector<int> states(breaks.customer_table.size(), 2);
    std::unordered_set<std::int32_t> valid_ids;
    for (const sequence_record& s : breaks.sequence_table) {
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            const playout_element& e = s.slots[k];
            if (e.kind == 0 || !check || check(e.validity_rule, day) != 1) continue;
            if (e.customer_index > 0 && static_cast<std::size_t>(e.customer_index) < states.size())
                states[static_cast<std::size_t>(e.customer_index)] = 1;
            if (e.object_id != 0) valid_ids.insert(e.object_id);
        }
    }
    // Catches customers whose spots are on air only through a shared object id, under another
    // index or none.
    for (std::size_t c = 1; c < states.size(); ++c) {
        if (states[c] == 1) continue;
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot; ++k) {
            const playout_element& s = breaks.customer_table[c].slots[k];
            if (s.kind != 0 && s.object_id != 0 && valid_ids.count(s.object_id)) {
                states[c] = 1;
                break;
            }
        }
    }
    return states;
}

std::vector<CustomerRow> customer_list_rows(const BreakTables& breaks, std::string_view search,
                                            CustomerFilter filter, std::int32_t day,
                                            const SpotCalendarCheck& check) {
    const std::string needle = ansi_lower_case(search);
    std::vector<CustomerRow> rows;
    // For the all filter this stays empty and the calendar is not consulted; the filter test in
    // the loop must therefore come before states[c] is read.
    const std::vector<int> states =
        filter == CustomerFilter::all ? std::vector<int>() : customer_states(breaks, day, check);
    for (std::size_t c = 1; c < breaks.customer_table.size(); ++c) {
        const customer_record& rec = breaks.customer_table[c];
        if (read_field(rec.name).empty()) continue;
        const auto index = static_cast<std::int32_t>(c);
        if (filter != CustomerFilter::all && states[c] != static_cast<int>(filter)) continue;
        std::string record = customer_row_record(rec);
        // The search covers the whole record, so it also finds genre, dates, sort keys and notes.
        if (!needle.empty() && ansi_lower_case(record).find(needle) == std::string::npos) continue;
        rows.push_back({index, std::move(record)});
    }
    return rows;
}

// Dropping ";" matters beyond file names: it separates the fields of the row record and the two
// names in the studio payload.
std::string clean_customer_name(std::string_view typed) {
    return filtrapunteggiatura(cut_and_trim(typed), ":", "\\", "/", ";", "\"", "\n", "\r", "<", ">", "*",
                               "|");
}

std::int32_t find_customer_by_name(const BreakTables& breaks, std::string_view name) {
    const std::string wanted = ansi_lower_case(trim_blanks(name));
    for (std::size_t c = 1; c < breaks.customer_table.size(); ++c) {
        const std::string n = read_field(breaks.customer_table[c].name);
        // Unnamed records are free ones and are passed over, so an empty name finds nothing and
        // returns 0.
        if (!n.empty() && ansi_lower_case(n) == wanted) return static_cast<std::int32_t>(c);
    }
    return 0;
}

void fill_new_customer(customer_record& customer, const playout_element& template_element,
                       std::string_view name, double now, std::int32_t today, std::int32_t mask_bit,
                       std::int32_t object_id) {
    write_field(customer.name, name);
    customer.creation_date = now;
    // Adds one bit and keeps those already in the record: mask_bit 3 adds 8.
    customer.customer_mask |= 1 << mask_bit;
    playout_element& e = customer.slots[0];
    // The whole element is copied first; the assignments below then replace single fields, and
    // would be lost if they came before it.
    e = template_element;
    e.validity_rule.first_day = today;
    e.validity_rule.hour_mask = 0x7FFFFFFF;
    e.kind = element_kind::random_file;
    write_field(e.file_name, name);
    write_field(e.title, name);
    e.element_properties.flags = 0x2000;
    e.element_properties.timer_mode = 1;  // the spot byte
    e.object_id = object_id;
}

std::string customer_name_payload(std::string_view old_name, std::string_view new_name) {
    return command_payload(CMD_CUSTOMER_NAME, std::string(old_name) + ";" + std::string(new_name));
}

void remove_item_slot(playout_element (&slots)[kRecordElementSlots], int k, const playout_element& empty) {
    if (k < kFirstSpotSlot || k > kLastSpotSlot) return;
    // Copying forward is sound here because the target lies before the source. For k = 37, slots
    // 38 and 39 move to 37 and 38, and 39 is emptied; for k = 39 nothing moves.
    std::copy(slots + k + 1, slots + kLastSpotSlot + 1, slots + k);
    slots[kLastSpotSlot] = empty;
}

int remove_customer_items(
    BreakTables& breaks, const playout_element& empty, std::int32_t customer,
    const std::function<void(std::int32_t brk, int slot, const playout_element&)>& removed) {
    // A copy, so the matching does not depend on what happens to the table during the loop. The
    // index is not checked here and must lie within the table.
    const customer_record c = breaks.customer_table[static_cast<std::size_t>(customer)];
    int count = 0;
    for (std::size_t j = 0; j < breaks.sequence_table.size(); ++j) {
        sequence_record& s = breaks.sequence_table[j];
        if (s.time_of_day == 0) continue;
        // k advances only past items that stay. With two matching items in slots 4 and 5, removing
        // 4 brings the second into 4, where it is tested next. The loop ends because the empty
        // element filling the last slot must not match the customer, which kind 0 ensures.
        for (int k = kFirstSpotSlot; k <= kLastSpotSlot;) {
            if (!item_of_customer(s.slots[k], customer, c)) {
                ++k;
                continue;
            }
            if (removed) removed(static_cast<std::int32_t>(j), k, s.slots[k]);
            remove_item_slot(s.slots, k, empty);
            ++count;  // slot k now holds the next item: look at it again
        }
    }
    return count;
}

}  // namespace vorna
