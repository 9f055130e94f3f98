// The validity calendar's rows and spreads.
#include "spot/placement/calendar_rows.h"

#include <cstdlib>

#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

// Puts a validity rule on the elements behind the calendar's rows and spreads it to equal elements
// elsewhere. The context decides which table a row refers to; the row's tag, icon and first column
// then give the record and slot. Each element found gets a rule built from the boxes, a log line
// and a write notice for its table, and a customer's element also passes its rule on to matching
// break items. Equality means the same description, ignoring case, and compatible object ids, so
// the spreads reach copies wherever they stand.
constexpr int kFooterIcon = 100;
// Items occupy slots 1 to 39; slot 0 of a break is the element that a whole-break row refers to.
constexpr int kLastSlot = 39;

bool break_row_icon(int icon) { return icon == 17 || icon == 18 || icon == 33; }

// Text that does not begin with a number gives 0.
int number_of(const std::string& text) { return std::atoi(std::string(trim_blanks(text)).c_str()); }

std::string time_text(const sequence_record& s) { return sectotime(static_cast<float>(s.time_of_day)); }

}  // namespace

// A blank description gives an empty key, on which both spreads stop; otherwise all nameless
// elements would match one another.
std::string calendar_match_key(std::string_view description) {
    if (trim_blanks(description).empty()) return {};
    return ansi_lower_case(description);
}

// The break number is tested before the customer. Break -1 with customer 5 gives customer, and
// with customer 0 placement_template; break 12 with customer -1 gives break_list, and with
// customer 0 break_contents.
CalendarContext calendar_context(std::int32_t current_break, std::int32_t current_customer) {
    if (current_break == -2) return CalendarContext::banner;
    if (current_break == -1)
        return current_customer > 0 ? CalendarContext::customer : CalendarContext::placement_template;
    return current_customer == -1 ? CalendarContext::break_list : CalendarContext::break_contents;
}

int give_calendar_to_break_items(BreakSchedule& schedule, BreakTables& breaks, BreakWrites& writes,
                                 const LanguageTexts& texts, const playout_element& target_ref,
                                 const validity_rule& rule, bool all_form, const playout_element* skip) {
    // A copy, because the reference may point into the very table this loop changes.
    const playout_element target = target_ref;
    const std::int32_t today = schedule.today();
    const std::string shown = schedule.describe(target, today);
    const std::string key = calendar_match_key(shown);
    if (key.empty()) return 0;
    int changed = 0;
    for (std::size_t b = 0; b < breaks.sequence_table.size(); ++b) {
        sequence_record& s = breaks.sequence_table[b];
        if (s.time_of_day <= 0) continue;
        for (int k = 1; k <= kLastSlot; ++k) {
            playout_element& item = s.slots[k];
            if (item.kind == 0 || &item == skip) continue;
            // An item without an id (0 or below) passes, as does an equal id, and a target id of 0
            // accepts every item. Item 7 against target 9 is refused; item 7 against target 0 goes
            // on to the description test.
            if (!(item.object_id <= 0 || item.object_id == target.object_id || target.object_id == 0))
                continue;
            if (ansi_lower_case(schedule.describe(item, today)) != key) continue;
            item.validity_rule = rule;
            const std::string text = shown + " - " + validity_rule_text(rule, texts);
            write_debug_log(all_form ? "Set calendar at all " + time_text(s) + " - " + std::to_string(k) +
                                           " - " + text
                                     : time_text(s) + " Set calendar at " + std::to_string(k) + " " + text);
            // The item must already carry the new rule, since this call receives the item and not
            // the rule.
            schedule.autoset_calendar_from_sequence(item, static_cast<std::int32_t>(b));
            ++changed;
            writes.breaks_written(static_cast<std::int32_t>(b));
        }
    }
    return changed;
}

// Without a separate writes object, the schedule itself receives the write notices.
CalendarSpread::CalendarSpread(BreakSchedule& schedule, BreakTables& breaks, SpotDataTables& spot,
                               const LanguageTexts& texts, BreakWrites* writes)
    : schedule_(schedule), writes_(writes ? *writes : schedule), breaks_(breaks), spot_(spot), texts_(texts) {}

std::string CalendarSpread::describe(const playout_element& e) const {
    return schedule_.describe(e, schedule_.today());
}

void CalendarSpread::log(const std::string& line) const { write_debug_log(line); }

// Finds the element a row stands for, or null for a footer row, an index or slot out of range, the
// template context or an empty slot. The caller needs index and slot afterwards for its log lines
// and write notices.
playout_element* CalendarSpread::row_element(CalendarContext context, const CalendarRow& row,
                                             std::int32_t& index, int& slot) {
    if (row.icon >= kFooterIcon) return nullptr;
    index = number_of(row.tag);
    const bool whole_break = context == CalendarContext::break_list || break_row_icon(row.icon);
    // In break_contents a row with icon 17 gives slot 0, while one with icon 5 and "12" in its
    // first column gives slot 12. A customer row takes its first column whatever its icon.
    slot = context == CalendarContext::banner || (context != CalendarContext::customer && whole_break)
               ? 0
               : number_of(row.column0);
    if (slot < 0 || slot > kLastSlot) return nullptr;
    playout_element* e = nullptr;
    switch (context) {
        case CalendarContext::banner:
            if (index >= 1 && static_cast<std::size_t>(index) < kBannerEntries)
                e = &spot_.banner_table[index];
            break;
        case CalendarContext::customer:
            // Customer 0 and slot 0 are refused here, whereas the break table accepts index 0 and
            // slot 0.
            if (index >= 1 && static_cast<std::size_t>(index) < breaks_.customer_table.size() && slot >= 1)
                e = &breaks_.customer_table[static_cast<std::size_t>(index)].slots[slot];
            break;
        case CalendarContext::break_list:
        case CalendarContext::break_contents:
            if (index >= 0 && static_cast<std::size_t>(index) < breaks_.sequence_table.size())
                e = &breaks_.sequence_table[static_cast<std::size_t>(index)].slots[slot];
            break;
        case CalendarContext::placement_template:
            break;
    }
    return e && e->kind != 0 ? e : nullptr;
}

int CalendarSpread::apply_to_rows(CalendarContext context, const std::vector<CalendarRow>& rows,
                                  const CalendarBoxes& boxes, bool hours_shown) {
    int changed = 0;
    for (const CalendarRow& row : rows) {
        std::int32_t index = 0;
        int slot = 0;
        playout_element* e = row_element(context, row, index, slot);
        if (!e) continue;
        // Built anew for each element: with the hours hidden, an element with hour mask 255 and
        // another with 15 each keep their own.
        const validity_rule rule = calendar_rule_of(boxes, e->validity_rule, hours_shown);
        e->validity_rule = rule;
        const std::string description = describe(*e);
        log(set_calendar_log_line(slot, description, rule, texts_));
        ++changed;
        switch (context) {
            case CalendarContext::banner:
                spot_.banners_modified = kModified;
                break;
            case CalendarContext::customer:
                writes_.customers_written(index);
                // Break items changed here are not added to the returned count, which covers the
                // rows themselves.
                give_calendar_to_break_items(schedule_, breaks_, writes_, texts_, *e, rule, false);
                break;
            case CalendarContext::break_list:
            case CalendarContext::break_contents: {
                writes_.breaks_written(index);
                // The break's own element ends here, without the second log line and the autoset
                // call that items get.
                if (slot == 0) break;
                const sequence_record& s = breaks_.sequence_table[static_cast<std::size_t>(index)];
                log(time_text(s) + " Set calendar at " + std::to_string(slot) + " " + description + " - " +
                    validity_rule_text(rule, texts_));
                schedule_.autoset_calendar_from_sequence(*e, index);
                break;
            }
            case CalendarContext::placement_template:
                break;
        }
    }
    return changed;
}

// Nothing is skipped, so if the given element itself sits in a break it is rewritten and counted
// too.
int CalendarSpread::spread_to_break_items(const playout_element& spot, const validity_rule& rule) {
    return give_calendar_to_break_items(schedule_, breaks_, writes_, texts_, spot, rule, true);
}

int CalendarSpread::spread_to_customers(const playout_element& item_ref, const validity_rule& rule) {
    const playout_element item = item_ref;
    const std::string shown = describe(item);
    const std::string key = calendar_match_key(shown);
    if (key.empty()) return 0;
    int changed = 0;
    for (std::size_t c = 1; c < breaks_.customer_table.size(); ++c) {
        customer_record& rec = breaks_.customer_table[c];
        for (int k = 1; k <= kLastSlot; ++k) {
            playout_element& spot = rec.slots[k];
            if (spot.kind == 0 || &spot == &item_ref) continue;
            // Stricter than the break spread: an item with id 7 does not match a spot with id 0,
            // though an item with id 0 or below matches a spot of any id.
            if (!(item.object_id <= 0 || item.object_id == spot.object_id)) continue;
            if (ansi_lower_case(describe(spot)) != key) continue;
            spot.validity_rule = rule;
            log("Set calendar at all " + std::string(trim_blanks(read_field(rec.name))) + " - " +
                std::to_string(k) + " - " + shown + " - " + validity_rule_text(rule, texts_));
            ++changed;
        }
    }
    // One notice after the loop, with -1 in place of an index because several customers may have
    // changed; none is sent when nothing matched.
    if (changed > 0) writes_.customers_written(-1);
    return changed;
}

}  // namespace vorna
