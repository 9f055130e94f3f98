// The customers page's model: the row record of one customer (name, genre, the period its spots cover
// with their sort keys, the mask digits, the notes), the state filter and the search that decide which
// customers are listed, the cleaning of a typed name, the studio's rename frame, and the removal of a
// customer's items from the breaks.
//
// What differs from the studio's original program, for safety:
// - A break item belongs to a customer when it carries the customer's index or the object id of one of
//   the customer's spots; an item of another customer that merely has the same title is left alone.
// - The period is handed over as two days, never packed into one integer.
// - The search ignores letter case on both sides (the typed text and the row record).
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/playlists/break_tables.h"
#include "spot/customers/spot_data_tables.h"

namespace vorna {

inline constexpr std::int32_t kPeriodFloorDay = 32874;    // 1990-01-01
inline constexpr std::int32_t kPeriodCeilingDay = 73050;  // 2099-12-31
inline constexpr std::int32_t kOpenLastDay = 0x7FFFFFFF;

// The filter of the customers page: 0 every customer, 1 those with an item valid today in a break, 2
// the others.
enum class CustomerFilter : int { all = 0, on_air = 1, off_air = 2 };

struct CustomerPeriod {
    std::int32_t first_day = kPeriodCeilingDay;
    std::int32_t last_day = 0;  // kOpenLastDay when a spot has no last day
};

// The lowest first day and the highest last day of the customer's spots (slots 1..39 of kind not 0).
CustomerPeriod customer_period(const customer_record& customer);

// mask_digits_text: bits 0..5, the bit's number when set, "-" when clear, bit 0 first.
std::string mask_digits_text(std::int32_t mask);

// The list's record: name; genre; first day; its key; last day; its key; mask digits; notes; (eight
// fields, each followed by ";").
std::string customer_row_record(const customer_record& customer);

// check_calendario_spot: 1 valid on the day.
using SpotCalendarCheck = std::function<std::int32_t(const validity_rule& rule, std::int32_t day)>;

// Whether the item is the customer's: its customer index, or the object id of one of its spots.
bool item_of_customer(const playout_element& item, std::int32_t customer_index,
                      const customer_record& customer);

// 1 when an item of the customer in any break is valid on the day, else 2.
int customer_state(const BreakTables& breaks, std::int32_t customer, std::int32_t day,
                   const SpotCalendarCheck& check);

// customer_state of every customer at once (index 0 unused): one pass over the breaks, each item's
// calendar tested once.
std::vector<int> customer_states(const BreakTables& breaks, std::int32_t day, const SpotCalendarCheck& check);

struct CustomerRow {
    std::int32_t customer = 0;
    std::string record;
};

// The rows of the customers list, in the customers' order: named customers that pass the filter and
// whose record holds the search text (letter case ignored; an empty search holds everything).
std::vector<CustomerRow> customer_list_rows(const BreakTables& breaks, std::string_view search,
                                            CustomerFilter filter, std::int32_t day,
                                            const SpotCalendarCheck& check);

// The typed name up to its first zero byte, trimmed, without the characters a file name cannot hold.
std::string clean_customer_name(std::string_view typed);

// The first customer from 1 whose trimmed name equals the name, letter case ignored; 0 when none.
std::int32_t find_customer_by_name(const BreakTables& breaks, std::string_view name);

// A new customer in the free record: the name, the creation time, the mask bit, and slot 0 a copy of
// the template with today's first day, every hour, kind 6, the name as file name and title, the
// customer-target flag 0x2000, the spot byte 1 and the given object id. The record's other texts stay.
void fill_new_customer(customer_record& customer, const playout_element& template_element,
                       std::string_view name, double now, std::int32_t today, std::int32_t mask_bit,
                       std::int32_t object_id);

// The payload of CMD_CUSTOMER_NAME: 0xF8 0xFF, old name, ";", new name (the frame adds the zero byte).
std::string customer_name_payload(std::string_view old_name, std::string_view new_name);

// Removes the item of slot k (1..39) of a customer or break: the later items move up one slot and the
// freed last slot gets the empty element.
void remove_item_slot(playout_element (&slots)[kRecordElementSlots], int k, const playout_element& empty);

// Removes every item of the customer from every used break; the later items of a break move up and
// the freed last slot gets the empty element. Each removal is reported (break, slot, item) before it
// happens. Returns how many items were removed.
int remove_customer_items(
    BreakTables& breaks, const playout_element& empty, std::int32_t customer,
    const std::function<void(std::int32_t brk, int slot, const playout_element&)>& removed);

}  // namespace vorna
