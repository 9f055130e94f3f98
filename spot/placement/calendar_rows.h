// What the validity calendar's OK does beyond the element it was opened on: the rule given to every
// row selected in the list the calendar was opened from (the break list, the break contents list, the
// customer card's object list, the banners list), and the rule spread from a customer's spot to its
// copies in the breaks and from a break item to the customers' spots it was copied from. Every change
// is logged and sets the modified flag of the table it changed.
//
// Items match the way the calendar has always matched them (rule M): the same description for today
// in any letter case, and an object id of 0 or less, or the target's, or a target id of 0.
//
// What differs from the studio's original program, for safety:
// - An opening without hours leaves each row's own hour mask as it was (see calendar_boxes.h).
// - Rows whose slot holds nothing are passed over: an empty element takes no rule.
// - Customers' spots changed from a break item set customers_modified, so the change is saved.
// - An empty description (an unnamed band, say) matches no other element: otherwise setting the
//   calendar of one unnamed break would change every unnamed break.
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/language_texts.h"
#include "spot/placement/calendar_boxes.h"
#include "spot/schedule/break_schedule.h"

namespace vorna {

// A selected row of the list the calendar was opened from.
struct CalendarRow {
    std::string tag;      // the break, customer or banner index
    int icon = 0;         // 17, 18 and 33 a break's own row; 100 and above a footer row
    std::string column0;  // the slot (break contents list, the card's object list)
};

// The key by which elements of the same description match: the description in lower case; "" when
// the description is empty (or only blanks), which matches nothing.
std::string calendar_match_key(std::string_view description);

// What the calendar edits, by current_break and current_customer at its opening.
enum class CalendarContext { banner, customer, placement_template, break_list, break_contents };
CalendarContext calendar_context(std::int32_t current_break, std::int32_t current_customer);

// The break items that match target (rule M) take the rule: each is logged ("Set calendar at all" lines
// when all_form, else the one row's "Set calendar at" line) and fitted to its break; the item at skip
// (the target itself when it is a break item) is left alone. Each changed break is written through
// writes; answers the number changed.
int give_calendar_to_break_items(BreakSchedule& schedule, BreakTables& breaks, BreakWrites& writes,
                                 const LanguageTexts& texts, const playout_element& target,
                                 const validity_rule& rule, bool all_form,
                                 const playout_element* skip = nullptr);

class CalendarSpread {
public:
    // writes: the program's schedule, which every write goes through (null: schedule itself).
    CalendarSpread(BreakSchedule& schedule, BreakTables& breaks, SpotDataTables& spot,
                   const LanguageTexts& texts, BreakWrites* writes = nullptr);

    // The element a row stands for, with its break or customer or banner index and its slot; nullptr
    // for a footer row, an index outside the tables or an empty element.
    playout_element* row_element(CalendarContext context, const CalendarRow& row, std::int32_t& index,
                                 int& slot);

    // Yes to "apply to the n selected rows?": in list order, each row's element takes the rule built
    // from the boxes, with its "Set calendar at" line; a customer's spot also gives it to its copies in
    // the breaks, and a break item is fitted to its break. Answers the number of rows changed.
    int apply_to_rows(CalendarContext context, const std::vector<CalendarRow>& rows,
                      const CalendarBoxes& boxes, bool hours_shown);

    // "Also every matching item" of a customer's spot: every break item that matches it takes the
    // rule ("Set calendar at all" lines) and is fitted to its break. Answers the number changed.
    int spread_to_break_items(const playout_element& spot, const validity_rule& rule);

    // "Also every matching item" of a break item in the break contents list: every customer's spot
    // with the same description (letter case ignored) whose object id is the item's, or any when the
    // item has none, takes the rule. Answers the number changed.
    int spread_to_customers(const playout_element& item, const validity_rule& rule);

private:
    std::string describe(const playout_element& e) const;
    void log(const std::string& line) const;

    BreakSchedule& schedule_;
    BreakWrites& writes_;
    BreakTables& breaks_;
    SpotDataTables& spot_;
    const LanguageTexts& texts_;
};

}  // namespace vorna
